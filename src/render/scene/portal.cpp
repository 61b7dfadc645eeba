#include "render/scene/portal.h"

#include <cmath>
#include <cstring>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "render/scene/clipper.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"
#include "utility/printf.h"
#include "utility/fstring.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "render/scene/hardware_settings.h"

FPortalSceneState portalState;
bool gl_portalinfo = false;

CCMD(gl_portalinfo)
{
	gl_portalinfo = true;
}

namespace
{

// The indent of the traced portal tree: two spaces per level.
FString portalIndent;

// Depth functions and stencil operations of the render state.
constexpr int DepthLess = 0;
constexpr int DepthLessOrEqual = 1;
constexpr int DepthAlways = 2;
constexpr int StencilKeep = 0;
constexpr int StencilIncrement = 1;
constexpr int StencilDecrement = 2;

enum
{
	PassStencil = 0,
	PassDepthClear = 1,
	PassDepthRestore = 2,
	PassAllInOne = 3,
};

bool SameHorizon(const HWHorizonInfo& a, const HWHorizonInfo& b)
{
	const auto samePlane = [](const secplane_t& p, const secplane_t& q) {
		return p.normal.X == q.normal.X && p.normal.Y == q.normal.Y && p.normal.Z == q.normal.Z && p.D == q.D &&
			p.negiC == q.negiC;
	};
	const auto sameTransform = [](const FTransform& p, const FTransform& q) {
		return p.xOffs == q.xOffs && p.yOffs == q.yOffs && p.baseyOffs == q.baseyOffs && p.xScale == q.xScale &&
			p.yScale == q.yScale && p.Angle == q.Angle && p.baseAngle == q.baseAngle;
	};
	const auto sameColormap = [](const FColormap& p, const FColormap& q) {
		return p.LightColor == q.LightColor && p.FadeColor == q.FadeColor && p.Desaturation == q.Desaturation &&
			p.BlendFactor == q.BlendFactor && p.FogDensity == q.FogDensity;
	};
	return samePlane(a.plane, b.plane) && a.texture == b.texture && sameTransform(a.xform, b.xform) &&
		a.texheight == b.texheight && a.lightlevel == b.lightlevel && sameColormap(a.colormap, b.colormap) &&
		a.specialcolor == b.specialcolor;
}

AActor* Camera(HWDrawInfo* drawInfo)
{
	return drawInfo->view.camera;
}

} // namespace

HWSkyInfo* FPortalSceneState::UniqueSky(const HWSkyInfo* sky)
{
	for (HWSkyInfo* known : skyList)
	{
		if (*known == *sky) return known;
	}
	skyList.Push(new HWSkyInfo(*sky));
	return skyList.Last();
}

HWHorizonInfo* FPortalSceneState::UniqueHorizon(const HWHorizonInfo* horizon)
{
	for (HWHorizonInfo* known : horizonList)
	{
		if (SameHorizon(*known, *horizon)) return known;
	}
	horizonList.Push(new HWHorizonInfo(*horizon));
	return horizonList.Last();
}

secplane_t* FPortalSceneState::UniquePlaneMirror(const secplane_t* plane)
{
	for (secplane_t* known : planeMirrorList)
	{
		if (known->normal.X == plane->normal.X && known->normal.Y == plane->normal.Y &&
			known->normal.Z == plane->normal.Z && known->D == plane->D && known->negiC == plane->negiC)
			return known;
	}
	planeMirrorList.Push(new secplane_t(*plane));
	return planeMirrorList.Last();
}

void FPortalSceneState::BeginScene()
{
	LogSceneCall(ESceneCall::PortalScene, PortalStep_BeginScene, nullptr, nullptr);
	skyList.DeleteAndClear();
	horizonList.DeleteAndClear();
	planeMirrorList.DeleteAndClear();
}

void FPortalSceneState::StartFrame()
{
	LogSceneCall(ESceneCall::PortalScene, PortalStep_StartFrame, nullptr, nullptr);
	if (recursionDepth == 0)
	{
		inSkybox = false;
		if (activeFrameBuffer != nullptr) activeFrameBuffer->instack[0] = activeFrameBuffer->instack[1] = 0;
	}
	recursionDepth++;
}

void FPortalSceneState::RenderPortal(HWPortal* portal, FRenderState& state, bool useStencil, HWDrawInfo* outer)
{
	if (gl_portals) outer->RenderPortal(portal, state, useStencil);
}

void FPortalSceneState::EndFrame(HWDrawInfo* drawInfo, FRenderState& state)
{
	LogSceneCall(ESceneCall::PortalScene, PortalStep_EndFrame, nullptr, nullptr);
	if (gl_portalinfo)
	{
		Printf("%s%d portals, depth = %d\n%s{\n", portalIndent.GetChars(), int(drawInfo->portals.Size()), recursionDepth,
			portalIndent.GetChars());
		portalIndent += "  ";
	}
	while (drawInfo->portals.Size() > 0 && drawInfo->portals.Last() != nullptr)
	{
		HWPortal* portal = drawInfo->portals.Last();
		drawInfo->portals.Pop();
		if (gl_portalinfo) Printf("%sProcessing %s, depth = %d\n", portalIndent.GetChars(), portal->GetName(), recursionDepth);
		if (portal->lines.Size() > 0) RenderPortal(portal, state, true, drawInfo);
		delete portal;
	}
	recursionDepth--;
	if (gl_portalinfo)
	{
		portalIndent.Truncate(portalIndent.Len() >= 2 ? portalIndent.Len() - 2 : 0);
		Printf("%s}\n", portalIndent.GetChars());
		if (portalIndent.Len() == 0) gl_portalinfo = false;
	}
}

bool FPortalSceneState::RenderFirstSkyPortal(int recursion, HWDrawInfo* drawInfo, FRenderState& state)
{
	LogSceneCall(ESceneCall::PortalScene, PortalStep_FirstSkyPortal, nullptr, nullptr);
	const bool outOfBounds = drawInfo->view.IsAllowedOoB();
	TVector2<double> eye(drawInfo->view.Pos.X, drawInfo->view.Pos.Y);
	if (outOfBounds && drawInfo->view.camera != nullptr) eye = TVector2<double>(drawInfo->view.camera->pos.X, drawInfo->view.camera->pos.Y);

	HWPortal* best = nullptr;
	unsigned bestIndex = 0;
	unsigned bestCount = 0;
	for (unsigned i = drawInfo->portals.Size(); i-- > 0;)
	{
		HWPortal* portal = drawInfo->portals[i];
		if (portal == nullptr || portal->lines.Size() == 0 || !portal->IsSky()) continue;
		if (recursion > 0 && portal->NeedDepthBuffer()) continue;
		const double* box = portal->boundingBox;
		if (eye.X >= box[0] && eye.X <= box[2] && eye.Y >= box[1] && eye.Y <= box[3])
		{
			// The portal around the viewer covers most of the view.
			best = portal;
			bestIndex = i;
			break;
		}
		if (portal->lines.Size() > bestCount)
		{
			best = portal;
			bestIndex = i;
			bestCount = portal->lines.Size();
		}
	}
	if (best == nullptr) return false;

	drawInfo->portals.Delete(bestIndex);
	if (gl_portals)
	{
		if (outOfBounds)
		{
			const bool skyLike = strcmp(best->GetName(), "Sky") == 0 || strcmp(best->GetName(), "Skybox") == 0;
			if (skyLike)
			{
				savedProjection = drawInfo->viewUniforms.ProjectionMatrix;
				drawInfo->viewUniforms.ProjectionMatrix = drawInfo->perspectiveProjection;
			}
			RenderPortal(best, state, true, drawInfo);
			if (skyLike) drawInfo->viewUniforms.ProjectionMatrix = savedProjection;
		}
		else
		{
			RenderPortal(best, state, false, drawInfo);
		}
	}
	delete best;
	return true;
}

void HWPortal::AddLine(const HWWall* wall)
{
	lines.Push(*wall);
	const double ends[2][2] = {{wall->glseg.x1, wall->glseg.y1}, {wall->glseg.x2, wall->glseg.y2}};
	for (const auto& end : ends)
	{
		boundingBox[0] = std::min(boundingBox[0], end[0]);
		boundingBox[1] = std::min(boundingBox[1], end[1]);
		boundingBox[2] = std::max(boundingBox[2], end[0]);
		boundingBox[3] = std::max(boundingBox[3], end[1]);
	}
}

void HWPortal::SetupStencil(HWDrawInfo* drawInfo, FRenderState& state, bool useStencil)
{
	++portalCount;
	portalTime.Clock();
	if (useStencil)
	{
		state.SetStencil(0, StencilIncrement, -1);
		state.SetColorMask(false, false, false, false);
		state.SetEffect(EFF_STENCIL);
		state.EnableTexture(false);
		state.SetColor(1, 1, 1, 1);
		state.SetDesaturation(0);
		state.SetDepthFunc(DepthLess);
		if (NeedDepthBuffer())
		{
			state.SetDepthMask(false);
			DrawPortalStencil(state, PassStencil);
			state.SetStencil(1, StencilKeep, -1);
			state.SetDepthMask(true);
			// The far depth goes into the portal's area: what lies behind
			// the portal's surface may be drawn there.
			state.SetDepthRange(1, 1);
			state.SetDepthFunc(DepthAlways);
			DrawPortalStencil(state, PassDepthClear);
			state.EnableTexture(true);
			state.SetDepthRange(0, 1);
			state.SetDepthFunc(DepthLess);
			state.SetColorMask(true, true, true, true);
			state.SetEffect(EFF_NONE);
		}
		else
		{
			state.SetDepthMask(true);
			DrawPortalStencil(state, PassAllInOne);
			state.SetStencil(1, StencilKeep, -1);
			state.EnableTexture(true);
			state.SetColorMask(true, true, true, true);
			state.SetEffect(EFF_NONE);
			state.EnableDepthTest(false);
			state.SetDepthMask(false);
		}
		if (activeFrameBuffer != nullptr) activeFrameBuffer->stencilValue++;
	}
	else if (!NeedDepthBuffer())
	{
		state.SetDepthMask(false);
		state.EnableDepthTest(false);
	}
	AActor* camera = Camera(drawInfo);
	savedCameraFlag = camera != nullptr && (camera->renderflags & RF_MAYBEINVISIBLE) != 0;
	portalTime.Unclock();
}

void HWPortal::RemoveStencil(HWDrawInfo* drawInfo, FRenderState& state, bool useStencil)
{
	portalTime.Clock();
	if (AActor* camera = Camera(drawInfo))
	{
		if (savedCameraFlag)
			camera->renderflags |= RF_MAYBEINVISIBLE;
		else
			camera->renderflags &= ~RF_MAYBEINVISIBLE;
	}
	if (useStencil)
	{
		state.SetColorMask(false, false, false, false);
		state.SetEffect(EFF_NONE);
		state.SetColor(1, 1, 1, 1);
		state.SetDesaturation(0);
		state.EnableTexture(false);
		if (NeedDepthBuffer())
		{
			state.SetDepthRange(1, 1);
			state.SetDepthFunc(DepthAlways);
			DrawPortalStencil(state, PassDepthClear);
		}
		else
		{
			state.EnableDepthTest(true);
		}
		state.SetDepthFunc(DepthLessOrEqual);
		state.SetDepthRange(0, 1);
		state.SetStencil(0, StencilDecrement, -1);
		DrawPortalStencil(state, PassDepthRestore);
		state.SetDepthFunc(DepthLess);
		state.EnableTexture(true);
		state.SetEffect(EFF_NONE);
		state.SetColorMask(true, true, true, true);
		if (activeFrameBuffer != nullptr) activeFrameBuffer->stencilValue--;
		state.SetStencil(0, StencilKeep, -1);
	}
	else
	{
		if (NeedDepthBuffer())
		{
			state.Clear(CT_Depth);
		}
		else
		{
			state.EnableDepthTest(true);
			state.SetDepthMask(true);
		}
		state.SetColor(1, 1, 1, 1);
		state.SetDesaturation(0);
		state.SetDepthFunc(DepthLessOrEqual);
		state.SetDepthRange(0, 1);
		// The portal's area is marked in the alpha channel; the colour stays.
		state.SetColorMask(false, false, false, true);
		state.SetEffect(EFF_STENCIL);
		state.EnableTexture(false);
		state.SetRenderStyle(STYLE_Source);
		DrawPortalStencil(state, PassDepthRestore);
		state.SetEffect(EFF_NONE);
		state.EnableTexture(true);
		state.SetColorMask(true, true, true, true);
		state.SetDepthFunc(DepthLess);
	}
	portalTime.Unclock();
}

void HWPortal::DrawPortalStencil(FRenderState& state, int pass)
{
	const bool caps = NeedCap() && lines.Size() > 1;
	if (stencilPrims.Size() == 0)
	{
		for (const HWWall& wall : lines)
		{
			stencilPrims.Push(wall.vertexIndex);
			stencilPrims.Push(wall.vertexCount);
		}
		FFlatVertexBuffer* vertices = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
		if (caps && planesUsed != 0 && vertices != nullptr)
		{
			vertices->Map();
			const auto makeCap = [&](float height) {
				auto [memory, first] = vertices->AllocVertices(4);
				// No room in this frame's buffer: no cap, rather than one
				// drawn from past the buffer's end.
				if (memory == nullptr) return 0xFFFFFFFFu;
				memory[0].Set(float(boundingBox[0]), height, float(boundingBox[1]), 0, 0);
				memory[1].Set(float(boundingBox[2]), height, float(boundingBox[1]), 0, 0);
				memory[2].Set(float(boundingBox[0]), height, float(boundingBox[3]), 0, 0);
				memory[3].Set(float(boundingBox[2]), height, float(boundingBox[3]), 0, 0);
				return first;
			};
			if (planesUsed & 1) bottomCapIndex = makeCap(-32767.f);
			if (planesUsed & 2) topCapIndex = makeCap(32767.f);
			vertices->Unmap();
		}
	}
	for (unsigned i = 0; i + 1 < stencilPrims.Size(); i += 2)
	{
		state.Draw(DT_TriangleFan, int(stencilPrims[i]), int(stencilPrims[i + 1]), i == 0);
	}
	if (caps)
	{
		if (pass == PassDepthRestore) state.SetDepthRange(1, 1);
		if (bottomCapIndex != 0xFFFFFFFF) state.Draw(DT_TriangleStrip, int(bottomCapIndex), 4, false);
		if (topCapIndex != 0xFFFFFFFF) state.Draw(DT_TriangleStrip, int(topCapIndex), 4, false);
		if (pass == PassDepthRestore) state.SetDepthRange(0, 1);
	}
}
