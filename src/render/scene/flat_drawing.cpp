// A flat in a draw list turned into render-state settings and draws over
// the flat vertices built at map load: its section's triangles, the planes
// the render hacks fill in for other sectors, the stencilled flood planes,
// and the one quad of a skybox sector.
#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/light_level.h"
#include "render/scene/light_settings.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "render/scene/surface_lights.h"
#include "render/scene/surface_queries.h"
#include "render/scene/viewpoint_buffer.h"
#include "utility/render_style.h"
#include "world/viewpoint.h"

namespace
{

// Stencil operations and write masks of SetStencil.
constexpr int StencilKeep = 0;
constexpr int StencilIncrement = 1;
constexpr int StencilDecrement = 2;
constexpr int ColorWritesOff = 1;
constexpr int DepthWritesOff = 2;

// Draws the translucent plane a hair towards the side it faces, so that it
// wins the depth test against an opaque plane at the same height.
void NudgeView(HWDrawInfo* di, FRenderState& state, float amount)
{
	di->viewUniforms.ViewMatrix.translate(0, amount, 0);
	if (activeFrameBuffer != nullptr && activeFrameBuffer->viewpoints != nullptr)
	{
		activeFrameBuffer->viewpoints->SetViewpoint(state, &di->viewUniforms);
	}
}

} // namespace

bool hw_SetPlaneTextureRotation(const HWSectorPlane* secplane, FGameTexture* gltexture, VSMatrix& mat)
{
	const float width = gltexture->GetDisplayWidth();
	const float height = gltexture->GetDisplayHeight();
	if (secplane->OffsX == 0 && secplane->OffsY == 0 && secplane->ScaleX == 1 && secplane->ScaleY == 1
		&& secplane->Angle == 0 && width == 64 && height == 64)
	{
		return false;
	}
	const bool canvas = TextureIsCanvas(gltexture);
	mat.loadIdentity();
	mat.scale(secplane->ScaleX, canvas ? -secplane->ScaleY : secplane->ScaleY, 1);
	mat.translate(secplane->OffsX / width, secplane->OffsY / height, 0);
	// Flat coordinates are in 64-unit tiles.
	mat.scale(64.f / width, 64.f / height, 1);
	mat.rotate(-secplane->Angle, 0, 0, 1);
	return true;
}

void SetPlaneTextureRotation(FRenderState& state, HWSectorPlane* plane, FGameTexture* texture)
{
	if (hw_SetPlaneTextureRotation(plane, texture, state.mTextureMatrix))
	{
		state.EnableTextureMatrix(true);
	}
}

void HWFlat::DrawSubsectors(HWDrawInfo* di, FRenderState& state)
{
	if (BuffersArePersistent() && di->level != nullptr && di->level->lights != nullptr && !FullbrightScene(di))
	{
		SetupLights(di, section != nullptr ? section->lighthead : nullptr, lightdata, sector->PortalGroup);
	}
	state.SetLightIndex(dynLightIndex);
	if (section == nullptr) return;
	state.DrawIndexed(DT_Triangles, vertexIndex + section->vertexindex, section->vertexcount);
	flatVertexCount += section->vertexcount;
	flatPrimitiveCount++;
}

void HWFlat::DrawOtherPlanes(HWDrawInfo* di, FRenderState& state)
{
	if (texture != nullptr) state.SetMaterial(texture, 1, 0, 0, 0, -1);
	auto& planes = (renderFlags & SSRF_RENDERFLOOR) ? di->otherFloorPlanes : di->otherCeilingPlanes;
	gl_subsectorrendernode** head = planes.CheckKey(sector->sectornum);
	if (head == nullptr) return;
	for (gl_subsectorrendernode* node = *head; node != nullptr; node = node->next)
	{
		state.SetLightIndex(node->lightindex);
		state.Draw(DT_TriangleFan, node->vertexindex, int(node->sub->numlines));
		flatVertexCount += int(node->sub->numlines);
		flatPrimitiveCount++;
	}
}

void HWFlat::DrawFloodPlanes(HWDrawInfo* di, FRenderState& state)
{
	if (texture != nullptr) state.SetMaterial(texture, 1, 0, 0, 0, -1);
	auto& floods = (renderFlags & SSRF_RENDERFLOOR) ? di->floodFloorSegs : di->floodCeilingSegs;
	gl_floodrendernode** head = floods.CheckKey(sector->sectornum);
	if (head == nullptr) return;
	state.SetLightIndex(-1);
	for (gl_floodrendernode* node = *head; node != nullptr; node = node->next)
	{
		flatVertexCount += 12;
		flatPrimitiveCount += 3;
		// Mark the area behind the missing wall, fill it with the plane,
		// then take the mark away again.
		state.SetDepthBias(1, 128);
		state.SetEffect(EFF_STENCIL);
		state.EnableTexture(false);
		state.SetStencil(0, StencilIncrement, ColorWritesOff);
		state.Draw(DT_TriangleStrip, node->vertexindex, 4);

		state.EnableTexture(true);
		state.SetEffect(EFF_NONE);
		state.SetStencil(1, StencilKeep, DepthWritesOff);
		state.EnableDepthTest(false);
		state.Draw(DT_TriangleStrip, node->vertexindex + 4, 4);

		state.SetEffect(EFF_STENCIL);
		state.EnableTexture(false);
		state.SetStencil(1, StencilDecrement, ColorWritesOff | DepthWritesOff);
		state.Draw(DT_TriangleStrip, node->vertexindex, 4);

		state.EnableTexture(true);
		state.EnableDepthTest(true);
		state.SetEffect(EFF_NONE);
		state.SetDepthBias(0, 0);
		state.SetStencil(0, StencilKeep, 0);
	}
}

void HWFlat::DrawFlat(HWDrawInfo* di, FRenderState& state, bool translucent)
{
	const bool fullbright = FullbrightScene(di);
	const int rel = MainViewpoint.ExtraLight * gl_weaponlight;
	state.SetNormal(float(plane.plane.normal.X), float(plane.plane.normal.Z), float(plane.plane.normal.Y));
	SetColor(state, di->level, di->lightMode, lightLevel, rel, fullbright, colormap, alpha);
	SetFog(state, di->level, di->lightMode, lightLevel, rel, fullbright, &colormap, false);
	state.SetObjectColor(PalEntry(flatColor | 0xFF000000));
	state.SetAddColor(PalEntry(addColor | 0xFF000000));
	state.SetTextureColors(textureFx);
	const bool dither = plane.plane.dithertransflag;
	if (dither) state.SetEffect(EFF_DITHERTRANS);

	if (hackType & SSRF_PLANEHACK)
	{
		DrawOtherPlanes(di, state);
	}
	else if (hackType & SSRF_FLOODHACK)
	{
		DrawFloodPlanes(di, state);
	}
	else if (translucent)
	{
		state.SetRenderStyle(LegacyRenderStyles[renderStyle >= 0 && renderStyle < STYLE_Count ? renderStyle : 0]);
		if (texture != nullptr)
		{
			state.SetAlphaTest(Alpha_GEqual, TextureIsTranslucent(texture) ? 0.f : float(gl_mask_threshold));
			state.SetMaterial(texture, 1, 0, 0, 0, -1);
			SetPlaneTextureRotation(state, &plane, texture);
			const float nudge = plane.plane.normal.Z > 0 ? 0.01f : -0.01f;
			NudgeView(di, state, nudge);
			DrawSubsectors(di, state);
			NudgeView(di, state, -nudge);
			state.EnableTextureMatrix(false);
		}
		else
		{
			state.SetAlphaTest(Alpha_GEqual, 0);
			state.EnableTexture(false);
			DrawSubsectors(di, state);
			state.EnableTexture(true);
		}
		state.SetRenderStyle(STYLE_Normal);
	}
	else if (sector->special != 90)
	{
		if (texture != nullptr)
		{
			state.SetMaterial(texture, 1, 0, 0, 0, -1);
			SetPlaneTextureRotation(state, &plane, texture);
		}
		DrawSubsectors(di, state);
		state.EnableTextureMatrix(false);
	}
	else if (hackType == 0)
	{
		// A skybox sector shows one picture over its whole extent.
		if (vertexIndex >= 0)
		{
			if (texture != nullptr) state.SetMaterial(texture, 1, 0, 3, 0, -1);
			state.SetLightIndex(dynLightIndex);
			state.Draw(DT_TriangleStrip, vertexIndex, 4);
			flatVertexCount += 4;
			flatPrimitiveCount++;
		}
	}

	state.SetObjectColor(PalEntry(0xFFFFFFFF));
	state.SetAddColor(PalEntry(0));
	state.SetTextureColors(nullptr);
	if (dither) state.SetEffect(EFF_NONE);
}
