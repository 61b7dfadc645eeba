#include "render/scene/scene_entry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "draw2d/canvas.h"
#include "draw2d/frame_buffer.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "render/postprocess/framework.h"
#include "utility/clock.h"
#include "draw2d/bone_buffer.h"
#include "render/scene/draw_2d.h"
#include "render/scene/draw_info.h"
#include "render/scene/fake_flat.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "render/scene/renderer_setup.h"
#include "render/scene/screen_blend.h"
#include "render/scene/shadow_map.h"
#include "render/scene/software_entry.h"
#include "render/scene/stereo_modes.h"
#include "render/scene/view_queries.h"
#include "render/scene/view_setup.h"
#include "render/scene/viewpoint_buffer.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/light_defaults.h"
#include "world/player.h"
#include "world/viewpoint.h"
#include "world/world_state.h"
#include "draw2d/video.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/scene/hardware_settings.h"

namespace
{

// The render mode of the hardware scene; every other value is the software
// renderer's.
constexpr int HardwareRenderMode = 4;
// The frame buffer's capability bit for shader storage buffers, which the
// shadow map needs.
constexpr int CapabilityShaderStorage = 0x4;
constexpr int ViewPositionOrthographic = 16;

std::unique_ptr<ISceneDrawer> swDrawer;

// A camera being destroyed counts as none; the player forgets it.
AActor* LiveCamera(player_t* player)
{
	if (IsBeingDestroyed(player->camera))
	{
		player->camera = nullptr;
	}
	return player->camera;
}

// Rewinds the frame's part of the shared vertex buffer and draws from it.
void BindFlatVertices(DFrameBuffer* screen, FRenderState& state)
{
	FFlatVertexBuffer* vertices = screen->flatVertices;
	if (vertices == nullptr)
	{
		return;
	}
	// First: a rewind may give the buffers a new store.
	vertices->ResetStream();
	IIndexBuffer* indices = nullptr;
	IVertexBuffer* buffer = vertices->GetBufferObjects(&indices);
	state.SetVertexBuffer(buffer, 0, 0, indices);
}

void ClearFrameBuffers(DFrameBuffer* screen)
{
	if (screen->lights != nullptr) screen->lights->Clear();
	if (screen->bones != nullptr) screen->bones->Clear();
	if (screen->viewpoints != nullptr) screen->viewpoints->Clear();
}

void UpdateShaderTimer(FRenderState& state, DFrameBuffer* screen, AActor* camera)
{
	const uint64_t first = state.GetFirstFrame();
	const uint64_t now = uint64_t(screen->frameTime);
	const uint64_t levelStart = camera->Level != nullptr ? camera->Level->ShaderStartTime : 0;
	if (first == 0 || levelStart >= first || now - first >= (uint64_t(1) << 24))
	{
		state.SetFirstFrame(now - 1);
	}
}

void RenderCanvases(DFrameBuffer* screen, FRenderState& state)
{
	for (FCanvas* canvas : canvasList)
	{
		FCanvasTexture* texture = canvas != nullptr ? canvas->canvasTexture : nullptr;
		if (texture == nullptr || !texture->needsUpdate)
		{
			continue;
		}
		screen->RenderTextureView(texture, [&](IntRect& bounds) {
			screen->SetViewportRects(&bounds);
			Draw2D(&canvas->drawer, state, 0, 0, texture->GetTexelWidth(), texture->GetTexelHeight());
			canvas->drawer.Clear();
		});
		texture->needsUpdate = false;
		texture->firstUpdate = false;
		texture->lastUpdateType = true;
	}
}

void RenderCameraTextures(DFrameBuffer* screen)
{
	if (::Level == nullptr)
	{
		return;
	}
	const float stretch = ::Level->pixelstretch;
	::Level->canvasTextureInfo.UpdateAll([&](AActor* camera, FCanvasTexture* texture, double fov) {
		screen->RenderTextureView(texture, [&](IntRect& bounds) {
			FRenderViewpoint view;
			const float aspect = texture->aspectRatio / stretch;
			RenderViewpoint(view, camera, &bounds, float(fov), aspect, aspect, false, false);
		});
		texture->needsUpdate = false;
		texture->firstUpdate = false;
		texture->lastUpdateType = false;
	});
}

// The orthographic camera's view position, or null; a destroyed one is
// dropped from the camera.
DViewPosition* OrthographicPosition(AActor* camera)
{
	if (camera == nullptr)
	{
		return nullptr;
	}
	DViewPosition* position = camera->ViewPos.ForceGet();
	if (position != nullptr && IsBeingDestroyed(position))
	{
		camera->ViewPos = nullptr;
		return nullptr;
	}
	return position != nullptr && (position->Flags & ViewPositionOrthographic) ? position : nullptr;
}

// The shape of the 3D view's window (its width over its height) against
// the screen's. A view above the status bar, or inside a reduced view's
// border, keeps the screen's field across and its pixel shape and shows
// fewer rows of the same picture, as the software renderer's view does,
// instead of the whole picture pressed into fewer rows.
float WindowShape(const DFrameBuffer* screen)
{
	const IntRect& scene = screen->sceneViewport;
	const IntRect& whole = screen->screenViewport;
	if (scene.width <= 0 || scene.height <= 0 || whole.width <= 0 || whole.height <= 0)
	{
		return 1.f;
	}
	return float(scene.width) * float(whole.height) / (float(scene.height) * float(whole.width));
}

void SetUpShadowMap(DFrameBuffer* screen, FRenderViewpoint& view, bool playerViewToScreen)
{
	IShadowMap* shadowMap = screen->shadowMap;
	if (shadowMap == nullptr)
	{
		return;
	}
	FLevelLocals* level = view.Level;
	AActor* camera = view.camera;
	if (playerViewToScreen && level != nullptr && !(level->flags3 & LEVEL3_NOSHADOWMAP) && level->lights != nullptr &&
		gl_light_shadowmap && (screen->capabilityFlags & CapabilityShaderStorage))
	{
		if (shadowMap->aabbTree != level->aabbTree)
		{
			shadowMap->aabbTree = level->aabbTree;
			shadowMap->newTree = true;
		}
		shadowMap->collectLights = [camera] { CollectLights(camera->Level); };
		screen->UpdateShadowMap();
		return;
	}
	if (shadowMap->aabbTree != nullptr)
	{
		shadowMap->aabbTree = nullptr;
		shadowMap->newTree = true;
	}
	shadowMap->collectLights = nullptr;
}

// Nearest-sample resampling of the picture read back at the render size.
std::vector<uint8_t> ResamplePicture(const std::vector<uint8_t>& source, int width, int height)
{
	std::vector<uint8_t> target(size_t(width) * size_t(height) * 3);
	for (int y = 0; y < height; y++)
	{
		const int sourceY = int((y + 0.5) * SavePicRenderHeight / height);
		for (int x = 0; x < width; x++)
		{
			const int sourceX = int((x + 0.5) * SavePicRenderWidth / width);
			const uint8_t* from = &source[(size_t(sourceY) * SavePicRenderWidth + size_t(sourceX)) * 3];
			uint8_t* to = &target[(size_t(y) * size_t(width) + size_t(x)) * 3];
			to[0] = from[0];
			to[1] = from[1];
			to[2] = from[2];
		}
	}
	return target;
}

} // namespace

ISceneDrawer* CurrentSWDrawer()
{
	return swDrawer.get();
}

void CleanSWDrawer()
{
	swDrawer.reset();
}

sector_t* RenderView(player_t* player)
{
	DFrameBuffer* screen = activeFrameBuffer;
	FRenderState* state = screen != nullptr ? screen->RenderState() : nullptr;
	if (state != nullptr)
	{
		BindFlatVertices(screen, *state);
	}

	sector_t* viewSector = nullptr;
	if (vid_rendermode != HardwareRenderMode)
	{
		if (screen != nullptr)
		{
			screen->SetActiveRenderTarget();
		}
		if (swDrawer == nullptr && SoftwareRendererMakers.CreateSceneDrawer != nullptr)
		{
			swDrawer.reset(SoftwareRendererMakers.CreateSceneDrawer());
		}
		// The frame's timer only runs for the hardware scene.
		return swDrawer != nullptr ? swDrawer->RenderView(player) : nullptr;
	}

	hw_ClearFakeFlat();
	wallLightsProcessed = wallLightsRendered = flatLightsProcessed = flatLightsRendered = 0;
	checkBenchActive();
	ResetProfilingData();

	MainViewpoint.TicFrac = cl_capfps || InterpolationSuspended ? 1.0 : I_GetTimeFrac(35);

	// A device without the hardware scene (the stand-in before video
	// starts) still gets the view set up: the blends and the HUD read it.
	if (state == nullptr)
	{
		if (AActor* camera = LiveCamera(player))
		{
			R_SetupFrame(MainViewpoint, MainViewWindow, camera);
			viewSector = MainViewpoint.ViewSector;
		}
		allTime.Unclock();
		return viewSector;
	}

	ClearFrameBuffers(screen);

	// Canvases and camera textures draw with interpolation allowed; a
	// pending request to skip it still applies to the main view.
	const bool skipInterpolation = SkipViewInterpolation;
	SkipViewInterpolation = false;
	if (AActor* camera = LiveCamera(player))
	{
		UpdateShaderTimer(*state, screen, camera);
	}
	RenderCanvases(screen, *state);
	RenderCameraTextures(screen);
	SkipViewInterpolation = skipInterpolation;

	const float aspect = MainViewWindow.AspectRatio;
	// The single-precision value, not exactly 4/3: projections have always
	// been built with it.
	const float fovAspect = aspect >= 1.3f ? 1.333333f : aspect;
	screen->ImageTransitionScene(true);

	viewSector = RenderViewpoint(MainViewpoint, LiveCamera(player), nullptr, float(MainViewpoint.FieldOfView), aspect,
		fovAspect, true, true);
	allTime.Unclock();
	return viewSector;
}

sector_t* RenderViewpoint(FRenderViewpoint& view, AActor* cameraActor, IntRect* targetRect, float fieldOfView,
	float aspect, float fovAspect, bool isPlayerView, bool drawsToScreen)
{
	DFrameBuffer* screen = activeFrameBuffer;
	FRenderState& state = *screen->RenderState();
	R_SetupFrame(view, MainViewWindow, cameraActor);

	SetUpShadowMap(screen, view, isPlayerView && drawsToScreen);
	FLevelLocals* level = view.Level;
	screen->SetLevelMesh(level != nullptr ? level->levelMesh : nullptr);
	FLightDefaults::SetAttenuationForLevel(level != nullptr && (level->flags3 & LEVEL3_ATTENUATE));
	// The level's tonemap overrides the player's while it asks for one.
	postprocessEffects.tonemap.LevelTonemap =
		level != nullptr && level->info != nullptr ? uint8_t(level->info->ToneMap) : uint8_t(0);

	const VRMode* mode = VRMode::GetVRMode(isPlayerView && drawsToScreen);
	const int eyeCount = mode->eyeCount;
	screen->FirstEye();
	for (int i = 0; i < eyeCount; i++)
	{
		const VREyeInfo& eye = mode->eyes[i];
		screen->SetViewportRects(targetRect);
		if (isPlayerView)
		{
			const bool useSSAO = gl_ssao != 0;
			screen->SetSceneRenderTarget(useSSAO);
			state.SetPassType(useSSAO ? GBUFFER_PASS : NORMAL_PASS);
			state.EnableDrawBuffers(useSSAO ? 3 : 1, true);
		}

		HWDrawInfo* drawInfo = HWDrawInfo::StartDrawInfo(level, nullptr, view, nullptr);
		drawInfo->Set3DViewport(state);
		drawInfo->SetViewArea();
		AActor* camera = drawInfo->view.camera;
		const int colormap = drawInfo->SetFullbrightFlags(isPlayerView && camera != nullptr ? camera->player : nullptr);
		drawInfo->view.FieldOfView = fieldOfView;

		const DViewPosition* ortho = OrthographicPosition(camera);
		double inverseDistance = 1.0;
		if (ortho != nullptr)
		{
			const TVector3<double>& o = ortho->Offset;
			const double length = std::sqrt(o.X * o.X + o.Y * o.Y + o.Z * o.Z);
			if (length > 0)
			{
				inverseDistance = 1 / length;
			}
		}
		// The projection's aspect is the window's; its field across stays
		// the one that aspect and fovAspect give the whole screen.
		const float shape = WindowShape(screen);
		drawInfo->viewUniforms.ProjectionMatrix = eye.GetProjection(fieldOfView, aspect * shape,
			float(fovAspect * shape * inverseDistance), ortho != nullptr);
		drawInfo->perspectiveProjection = eye.GetProjection(fieldOfView, aspect * shape, fovAspect * shape, false);

		double shift[3];
		eye.GetViewShift(drawInfo->view.HWAngles.Yaw.Degrees(), shift);
		drawInfo->view.Pos.X += shift[0];
		drawInfo->view.Pos.Y += shift[1];
		drawInfo->view.Pos.Z += shift[2];
		drawInfo->SetupView(state, float(drawInfo->view.Pos.X), float(drawInfo->view.Pos.Y),
			float(drawInfo->view.Pos.Z), false, false);

		drawInfo->ProcessScene(drawsToScreen);

		if (isPlayerView)
		{
			postprocessTime.Clock();
			if (drawsToScreen)
			{
				drawInfo->EndDrawScene(view.ViewSector, state);
			}
			if (state.GetPassType() == GBUFFER_PASS)
			{
				state.SetPassType(NORMAL_PASS);
				state.EnableDrawBuffers(1, false);
			}
			screen->PostProcessScene(false, colormap, 1.f,
				[&] { drawInfo->DrawEndScene2D(view.ViewSector, state); });
			postprocessTime.Unclock();
		}
		drawInfo->EndDrawInfo();
		if (i < eyeCount - 1)
		{
			screen->NextEye(eyeCount);
		}
	}
	return view.ViewSector;
}

void CollectLights(FLevelLocals* level)
{
	IShadowMap* shadowMap = activeFrameBuffer != nullptr ? activeFrameBuffer->shadowMap : nullptr;
	if (shadowMap == nullptr)
	{
		return;
	}
	shadowMap->lights.Resize(IShadowMap::LightCount * 4);
	float* table = &shadowMap->lights[0];
	int index = 0;
	for (FDynamicLight* light = level != nullptr ? level->lights : nullptr; light != nullptr; light = light->nextLight)
	{
		IShadowMap::lightsProcessed++;
		if (light->castsShadows && light->active && index < IShadowMap::LightCount)
		{
			IShadowMap::lightsShadowmapped++;
			light->shadowIndex = index;
			float* entry = &table[index * 4];
			entry[0] = float(light->Pos.X);
			entry[1] = float(light->Pos.Y);
			entry[2] = float(light->Pos.Z);
			entry[3] = float(light->intensity * 2);
			index++;
		}
		else
		{
			light->shadowIndex = IShadowMap::LightCount;
		}
	}
	for (int i = index * 4; i < IShadowMap::LightCount * 4; i++)
	{
		table[i] = 0;
	}
}

bool WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height)
{
	if (file == nullptr || width <= 0 || height <= 0)
	{
		return false;
	}
	if (vid_rendermode != HardwareRenderMode)
	{
		if (SWRenderer == nullptr)
		{
			return false;
		}
		SWRenderer->WriteSavePic(player, file, width, height);
		return true;
	}
	DFrameBuffer* screen = activeFrameBuffer;
	FRenderState* state = screen != nullptr ? screen->RenderState() : nullptr;
	if (state == nullptr)
	{
		return false;
	}

	// The save buffers have one size: the picture is always rendered and
	// read back at it, whatever the caller asks for.
	IntRect bounds = {0, 0, SavePicRenderWidth, SavePicRenderHeight};
	screen->WaitForCommands(false);
	screen->SetSaveBuffers(true);
	screen->ImageTransitionScene(true);

	hw_ClearFakeFlat();
	BindFlatVertices(screen, *state);
	ClearFrameBuffers(screen);

	FRenderViewpoint view;
	AActor* camera = LiveCamera(&players[consoleplayer]);
	sector_t* viewSector = nullptr;
	if (camera != nullptr)
	{
		viewSector = RenderViewpoint(view, camera, &bounds, float(MainViewpoint.FieldOfView), 1.6f, 1.6f, true, false);
	}
	state->EnableStencil(false);
	state->SetLightLevel(-1);

	std::vector<uint8_t> pixels(size_t(SavePicRenderWidth) * SavePicRenderHeight * 3);
	screen->CopyScreenToBuffer(SavePicRenderWidth, SavePicRenderHeight, pixels.data());
	const bool flipped = screen->SavePicIsFlipped();
	if (width != SavePicRenderWidth || height != SavePicRenderHeight)
	{
		if (flipped)
		{
			// Resample in picture order: rows top to bottom.
			std::vector<uint8_t> upright(pixels.size());
			const size_t row = size_t(SavePicRenderWidth) * 3;
			for (int y = 0; y < SavePicRenderHeight; y++)
			{
				std::copy_n(&pixels[size_t(SavePicRenderHeight - 1 - y) * row], row, &upright[size_t(y) * row]);
			}
			pixels = std::move(upright);
		}
		pixels = ResamplePicture(pixels, width, height);
		DoWriteSavePic(file, SST_RGB, pixels.data(), width, height, viewSector, false);
	}
	else
	{
		DoWriteSavePic(file, SST_RGB, pixels.data(), width, height, viewSector, flipped);
	}

	screen->SetViewportRects(nullptr);
	screen->SetSaveBuffers(false);
	return camera != nullptr;
}

void DoWriteSavePic(FileSys::FileWriter* file, ESSType format, uint8_t* pixels, int width, int height,
	sector_t* blendSector, bool flipped)
{
	uint32_t modulate = 0xFFFFFFFF;
	const std::array<float, 4> blend = V_CalcBlend(blendSector, &modulate);
	const float alpha = blend[3];
	PalEntry palette[256];
	int pixelSize = 1;
	if (format == SST_RGB)
	{
		const size_t count = size_t(width) * size_t(height) * 3;
		if (modulate != 0xFFFFFFFF)
		{
			const float scale[3] = {float((modulate >> 16) & 255) / 255.f, float((modulate >> 8) & 255) / 255.f,
				float(modulate & 255) / 255.f};
			for (size_t i = 0; i < count; i++)
			{
				pixels[i] = uint8_t(float(pixels[i]) * scale[i % 3]);
			}
		}
		for (size_t i = 0; i < count; i++)
		{
			pixels[i] = uint8_t(blend[i % 3] * alpha + (1 - alpha) * float(pixels[i]));
		}
		pixelSize = 3;
	}
	else
	{
		DoBlending(GPalette.GameColors, palette, 256, int(blend[0]), int(blend[1]), int(blend[2]), int(alpha * 255));
	}

	const int pitch = width * pixelSize;
	const uint8_t* first = flipped ? pixels + size_t(height - 1) * size_t(pitch) : pixels;
	M_CreatePNG(file, first, format == SST_RGB ? nullptr : palette, format, width, height, flipped ? -pitch : pitch,
		vid_gamma);
}
