#include "render/scene/draw_info.h"

#include <algorithm>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "render/scene/clipper.h"
#include "render/scene/flat_vertex_buffer.h"
#include "models/models.h"
#include "render/scene/model_drawing.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/stereo_modes.h"
#include "render/scene/view_queries.h"
#include "render/scene/viewpoint_buffer.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/view_settings.h"

CVAR(Bool, gl_sort_textures, false, Archived | GlobalSection)
CVAR(Bool, gl_texture, true, 0)
CVAR(Bool, gl_no_skyclear, false, Archived | GlobalSection)
CUSTOM_CVAR(Int, gl_ssao_portals, 1, Archived | GlobalSection)
{
	if (self < 0)
	{
		self = 0;
	}
}

// The depth of the portal views being drawn; the portal code reads it to
// tell whether a sky portal needs a depth buffer.
int portalRecursionLevel = 0;
// How many more portal views of this frame may apply ambient occlusion.
int ssaoPortalBudget = 0;

namespace
{

// Depth functions of the render state.
constexpr int DepthLess = 0;
constexpr int DepthLessOrEqual = 1;

FRenderState& ScreenState()
{
	return *activeFrameBuffer->RenderState();
}

// How a pass draws a list.
enum class EListDraw
{
	Walls,
	Flats,
	Items,
	TranslucentItems,
	Sorted,
};

void DrawList(HWDrawInfo* drawInfo, EDrawListKind kind, FRenderState& state, EListDraw how)
{
	LogSceneCall(ESceneCall::DrawList, int(kind), nullptr, nullptr);
	HWDrawList& list = drawInfo->drawLists[kind];
	switch (how)
	{
	case EListDraw::Walls:
		list.DrawWalls(drawInfo, state, false);
		break;
	case EListDraw::Flats:
		list.DrawFlats(drawInfo, state, false);
		break;
	case EListDraw::Items:
		list.Draw(drawInfo, state, false);
		break;
	case EListDraw::TranslucentItems:
		list.Draw(drawInfo, state, true);
		break;
	case EListDraw::Sorted:
		list.DrawSorted(drawInfo, state);
		break;
	}
}

// Grouping by texture saves texture switches in the opaque passes.
void SortDrawLists(HWDrawInfo* drawInfo)
{
	drawInfo->drawLists[DrawList_PlainWalls].SortWalls();
	drawInfo->drawLists[DrawList_PlainFlats].SortFlats();
	drawInfo->drawLists[DrawList_MaskedWalls].SortWalls();
	drawInfo->drawLists[DrawList_MaskedFlats].SortFlats();
	drawInfo->drawLists[DrawList_MaskedWallsOffset].SortWalls();
}

} // namespace

void HWDrawInfo::ProcessScene(bool toScreen)
{
	portalState.BeginScene();
	UpdateCurrentMapSection();
	DrawScene(toScreen ? 0 : 1);
}

void HWDrawInfo::DrawScene(int drawMode)
{
	bool applySSAO = false;
	if (drawMode == 0)
	{
		ssaoPortalBudget = gl_ssao_portals;
		applySSAO = true;
		if (r_dithertransparency && view.IsAllowedOoB() && view.camera != nullptr)
		{
			AActor* target = view.camera->tracer.Get();
			if (target != nullptr && IsBeingDestroyed(target))
			{
				view.camera->tracer = nullptr;
				target = nullptr;
			}
			if (target == nullptr)
			{
				target = players[consoleplayer].mo;
			}
			SetDitherTransFlags(target);
		}
	}
	else if (drawMode == 1)
	{
		ssaoPortalBudget = 0;
	}
	else if (drawMode == 2 && ssaoPortalBudget > 0)
	{
		applySSAO = (currentPortal != nullptr && currentPortal->AllowSSAO()) ||
			(level != nullptr && (level->flags3 & LEVEL3_SKYBOXAO));
		ssaoPortalBudget--;
	}

	if (view.camera != nullptr)
	{
		// The traversal may change what the camera shows of itself; the
		// next view must find it as it was.
		const uint32_t savedFlags = view.camera->renderflags;
		CreateScene(drawMode == 0);
		view.camera->renderflags = savedFlags;
	}
	else
	{
		CreateScene(false);
	}

	FRenderState& state = ScreenState();
	state.SetDepthMask(true);
	if (!gl_no_skyclear)
	{
		portalState.RenderFirstSkyPortal(portalRecursionLevel, this, state);
	}
	RenderScene(state);
	if (applySSAO && state.GetPassType() == GBUFFER_PASS)
	{
		activeFrameBuffer->AmbientOccludeScene(viewUniforms.ProjectionMatrix.get()[5]);
		activeFrameBuffer->viewpoints->Bind(state, unsigned(viewpointIndex));
	}
	portalRecursionLevel++;
	portalState.EndFrame(this, state);
	portalRecursionLevel--;
	RenderTranslucent(state);
}

void HWDrawInfo::CreateScene(bool drawPlayerSprites)
{
	const uint32_t halfAngle = FrustumAngle();
	const uint32_t yaw = view.Angles.Yaw.BAMs();
	const uint32_t first = Clipper::AngleToPseudo(yaw + halfAngle);
	const uint32_t second = Clipper::AngleToPseudo(yaw - halfAngle);
	if (first > second)
	{
		clipper->AddClipRange(first, 0xFFFFFFFFu);
		clipper->AddClipRange(0, second);
	}
	else
	{
		clipper->AddClipRange(first, second);
	}
	view.FrustumHalfAngle = halfAngle;

	if (view.IsAllowedOoB())
	{
		const double spread = std::min(0.5 * view.FieldOfView + 20, 179.);
		const double sign = (portalState.planeMirrorCount & 1) ? -1 : 1;
		const double pitch = sign * double(view.HWAngles.Pitch.Degrees());
		const uint32_t low = Clipper::PitchToPseudo(pitch - spread);
		const uint32_t high = Clipper::PitchToPseudo(pitch + spread);
		if (low > high)
		{
			pitchClipper->AddClipRange(low, 0xFFFFFFFFu);
			pitchClipper->AddClipRange(0, high);
		}
		else
		{
			pitchClipper->AddClipRange(low, high);
		}
		view.PitchSin *= sign;
	}

	portalState.StartFrame();

	setupTime.Clock();
	FFlatVertexBuffer* vertices = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
	if (vertices != nullptr)
	{
		vertices->Map();
	}

	void* head = level->nodes.Size() > 0 ? static_cast<void*>(&level->nodes.Last()) : nullptr;
	RenderBSP(head, drawPlayerSprites);

	HandleMissingTextures(viewArea);
	HandleHackedSubsectors();
	PrepareUnhandledMissingTextures();
	DispatchRenderHacks();

	if (vertices != nullptr)
	{
		vertices->Unmap();
	}
	setupTime.Unclock();
}

void HWDrawInfo::RenderScene(FRenderState& state)
{
	renderTime.Clock();
	state.SetDepthMask(true);
	state.EnableFog(1);
	state.SetRenderStyle(STYLE_Source);

	if (gl_sort_textures)
	{
		SortDrawLists(this);
	}

	state.SetDepthFunc(DepthLess);
	state.SetAlphaTest(Alpha_GEqual, 0.f);
	state.ClearDepthBias();
	state.EnableTexture(gl_texture);
	state.EnableBrightmap(true);
	DrawList(this, DrawList_PlainWalls, state, EListDraw::Walls);
	DrawList(this, DrawList_PlainFlats, state, EListDraw::Flats);

	state.SetAlphaTest(Alpha_GEqual, gl_mask_threshold);
	DrawList(this, DrawList_MaskedWalls, state, EListDraw::Walls);
	DrawList(this, DrawList_MaskedFlats, state, EListDraw::Flats);

	// Most views have no offset walls: no state change is made for them then.
	if (drawLists[DrawList_MaskedWallsOffset].Size() > 0)
	{
		state.SetDepthBias(-1, -128);
		DrawList(this, DrawList_MaskedWallsOffset, state, EListDraw::Walls);
		state.ClearDepthBias();
	}

	DrawList(this, DrawList_Models, state, EListDraw::Items);

	state.SetRenderStyle(STYLE_Translucent);
	state.SetDepthFunc(DepthLessOrEqual);
	DrawDecals(state, decals[0]);
	renderTime.Unclock();
}

void HWDrawInfo::RenderTranslucent(FRenderState& state)
{
	renderTime.Clock();
	state.SetAlphaTest(Alpha_GEqual, gl_mask_sprite_threshold);
	state.SetRenderStyle(STYLE_Translucent);
	state.EnableBrightmap(true);
	DrawList(this, DrawList_TranslucentBorder, state, EListDraw::TranslucentItems);
	state.SetDepthMask(false);
	DrawList(this, DrawList_Translucent, state, EListDraw::Sorted);
	state.EnableBrightmap(false);
	state.SetAlphaTest(Alpha_GEqual, 0.5f);
	state.SetDepthMask(true);
	renderTime.Unclock();
}

void HWDrawInfo::RenderPortal(HWPortal* portal, FRenderState& state, bool useStencil)
{
	portal->SetupStencil(this, state, useStencil);
	HWDrawInfo* inner = StartDrawInfo(level, this, view, &viewUniforms);
	inner->currentPortal = portal;
	state.SetLightIndex(-1);
	portal->DrawContents(inner, state);
	inner->EndDrawInfo();
	if (FFlatVertexBuffer* vertices = activeFrameBuffer->flatVertices)
	{
		IIndexBuffer* indices = nullptr;
		IVertexBuffer* buffer = vertices->GetBufferObjects(&indices);
		state.SetVertexBuffer(buffer, 0, 0, indices);
	}
	activeFrameBuffer->viewpoints->Bind(state, unsigned(viewpointIndex));
	portal->RemoveStencil(this, state, useStencil);
}

void HWDrawInfo::EndDrawScene(sector_t*, FRenderState& state)
{
	state.EnableFog(0);
	AActor* camera = players[consoleplayer].camera;
	if (camera != nullptr && IsHUDModelForPlayerAvailable(camera->player))
	{
		state.Clear(CT_Depth);
		DrawPlayerSprites(true, state);
	}
	state.EnableStencil(false);
	const IntRect& viewport = activeFrameBuffer->screenViewport;
	state.SetViewport(viewport.left, viewport.top, viewport.width, viewport.height);
	SetStandard2DState(state);
}

void HWDrawInfo::DrawEndScene2D(sector_t*, FRenderState& state)
{
	HWViewpointUniforms uniforms = viewUniforms;
	uniforms.ViewMatrix.loadIdentity();
	uniforms.ProjectionMatrix = VRMode::GetVRMode(true)->GetHUDSpriteProjection();
	activeFrameBuffer->viewpoints->SetViewpoint(state, &uniforms);
	state.EnableDepthTest(false);
	state.EnableMultisampling(false);
	DrawPlayerSprites(false, state);
	state.SetLightLevel(-1);
	SetStandard2DState(state);
}

void HWDrawInfo::SetStandard2DState(FRenderState& state)
{
	state.SetRenderStyle(STYLE_Translucent);
	state.SetColor(1, 1, 1, 1);
	state.SetDesaturation(0);
	state.EnableTexture(true);
	state.SetScissor(0, 0, -1, -1);
}
