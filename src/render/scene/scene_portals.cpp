// The portals that show the level from another viewpoint: mirrors, line
// portals, skybox viewpoints, stacked sectors and mirrored planes. Each
// moves the nested view's eye, limits what its traversal may draw and
// undoes its changes to the shared portal state afterwards.
#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "render/scene/clipper.h"
#include "render/scene/draw_info.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/line_sides.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

constexpr uint32_t Angle180 = 0x80000000u;
// Out-of-bounds clippers open a little more than the walls cover, so
// that the walls' own edges are not lost.
constexpr uint32_t OutOfBoundsMargin = 1u << 21;
constexpr int StackedSectorRecursionLimit = 100;
constexpr int SkyboxRecursionLimit = 3;
// A subsector the stacked sector's coverage reached.
constexpr uint8_t SubsectorSeen = 0x10;

void AddRange(Clipper* clipper, uint32_t start, uint32_t end)
{
	clipper->SafeAddClipRange(start, end);
}

void RemoveRange(Clipper* clipper, uint32_t start, uint32_t end)
{
	if (start > end)
	{
		clipper->RemoveClipRange(start, 0xFFFFFFFFu);
		clipper->RemoveClipRange(0, end);
	}
	else
	{
		clipper->RemoveClipRange(start, end);
	}
}

// Everything outside the view's frustum is blocked.
void BlockOutsideFrustum(HWDrawInfo* di, Clipper* clipper)
{
	const uint32_t halfAngle = di->FrustumAngle();
	if (halfAngle >= Angle180) return;
	const uint32_t yaw = di->view.Angles.Yaw.BAMs();
	AddRange(clipper, Clipper::AngleToPseudo(yaw + halfAngle), Clipper::AngleToPseudo(yaw - halfAngle));
}

void MarkMapSection(HWDrawInfo* di, int section)
{
	if (section < 0 || section >= di->currentMapSectionCount) return;
	di->currentMapSections[unsigned(section) >> 3] |= uint8_t(1 << (section & 7));
}

void SetClipLine(HWDrawInfo* di, const line_t* line)
{
	di->viewUniforms.uClipLine = FVector4(float(line->v1->fX()), float(line->v1->fY()), float(line->delta.X),
		float(line->delta.Y));
	di->viewUniforms.uClipHeight = 0;
}

void SetupPortalView(HWDrawInfo* di, FRenderState& state, FPortalSceneState* sceneState)
{
	di->SetupView(state, float(di->view.Pos.X), float(di->view.Pos.Y), float(di->view.Pos.Z),
		(sceneState->mirrorCount & 1) != 0, (sceneState->planeMirrorCount & 1) != 0);
}

// The OR of a node's children's seen bits, from the root down.
uint8_t MarkSeenNodes(HWDrawInfo* di, void* node)
{
	if ((reinterpret_cast<uintptr_t>(node) & 1) != 0)
	{
		auto* sub = reinterpret_cast<subsector_t*>(reinterpret_cast<uintptr_t>(node) & ~uintptr_t(1));
		return di->subsectorRenderFlags[unsigned(sub->subsectornum)] & SubsectorSeen;
	}
	auto* bsp = static_cast<node_t*>(node);
	const uint8_t seen = MarkSeenNodes(di, bsp->children[0]) | MarkSeenNodes(di, bsp->children[1]);
	di->nodeRenderFlags[unsigned(bsp->nodenum)] = seen;
	return seen;
}

} // namespace

void HWScenePortalBase::DrawContents(HWDrawInfo* di, FRenderState& state)
{
	Clipper* clipper = di->view.IsAllowedOoB() ? di->outOfBoundsClipper : di->clipper;
	if (Setup(di, state, clipper))
	{
		di->DrawScene(2);
		Shutdown(di, state);
	}
	else
	{
		state.ClearScreen();
	}
}

void HWScenePortalBase::ClearClipper(HWDrawInfo* di, Clipper* clipper)
{
	const FRenderViewpoint& outer = di->outerDrawInfo != nullptr ? di->outerDrawInfo->view : di->view;
	const bool outOfBounds = clipper == di->outOfBoundsClipper;
	const double offset = (di->view.Angles.Yaw - outer.Angles.Yaw).Normalized180().Degrees();

	clipper->Clear();
	clipper->AddClipRange(0, 0xFFFFFFFFu);

	double eyeX = outer.Pos.X;
	double eyeY = outer.Pos.Y;
	if (outOfBounds && outer.camera != nullptr)
	{
		eyeX = outer.camera->pos.X;
		eyeY = outer.camera->pos.Y;
	}
	for (const HWWall& wall : lines)
	{
		const double start = std::atan2(wall.glseg.y2 - eyeY, wall.glseg.x2 - eyeX) * (180.0 / M_PI);
		const double end = std::atan2(wall.glseg.y1 - eyeY, wall.glseg.x1 - eyeX) * (180.0 / M_PI);
		if (DAngle::fromDeg(start - end).Normalized180().Degrees() < 0)
		{
			uint32_t first = DAngle::fromDeg(start + offset).BAMs();
			uint32_t second = DAngle::fromDeg(end + offset).BAMs();
			if (outOfBounds)
			{
				first += OutOfBoundsMargin;
				second -= OutOfBoundsMargin;
			}
			RemoveRange(clipper, Clipper::AngleToPseudo(first), Clipper::AngleToPseudo(second));
		}
	}
	if (!outOfBounds) BlockOutsideFrustum(di, clipper);
	clipper->SetSilhouette();
}

HWLinePortal::HWLinePortal(FPortalSceneState* state, line_t* line) : HWScenePortalBase(state)
{
	v1 = line->v1;
	v2 = line->v2;
	delta = TVector2<double>(line->delta.X, line->delta.Y);
}

HWLinePortal::HWLinePortal(FPortalSceneState* state, FLinePortalSpan* span) : HWScenePortalBase(state)
{
	v1 = span->startVertex;
	v2 = span->endVertex;
	delta = v1 != nullptr && v2 != nullptr ? TVector2<double>(v2->fX() - v1->fX(), v2->fY() - v1->fY()) : TVector2<double>(0, 0);
}

bool HWLinePortal::PointBehind(double x, double y) const
{
	if (v1 == nullptr) return false;
	return (v1->fX() - x) * delta.Y + (y - v1->fY()) * delta.X > 1. / 65536.;
}

bool HWLinePortal::ClipPoint(const TVector2<double>& point)
{
	return !PointBehind(point.X, point.Y);
}

bool HWLinePortal::ClipSubsector(subsector_t* sub)
{
	for (uint32_t i = 0; i < sub->numlines; i++)
	{
		const vertex_t* vertex = sub->firstline[i].v1;
		if (!PointBehind(vertex->fX(), vertex->fY())) return true;
	}
	return false;
}

bool HWLinePortal::ClipSeg(seg_t* seg, const TVector3<double>& viewPosition)
{
	line_t* line = seg->linedef;
	line_t* portalLine = ClipLine();
	if (line == nullptr || portalLine == nullptr) return true;
	return !P_ClipLineToPortal(line, portalLine, DVector2(viewPosition.X, viewPosition.Y));
}

bool HWMirrorPortal::Setup(HWDrawInfo* di, FRenderState& state, Clipper* clipper)
{
	FRenderViewpoint& view = di->view;
	sceneState->oobView = view.IsAllowedOoB();
	if (sceneState->recursionDepth > r_mirror_recursions) return false;

	di->UpdateCurrentMapSection();
	di->clipPortal = this;
	view.ShowViewer = true;

	const double startX = view.Pos.X;
	const double startY = view.Pos.Y;
	const double x1 = linedef->v1->fX();
	const double y1 = linedef->v1->fY();
	const double dx = linedef->v2->fX() - x1;
	const double dy = linedef->v2->fY() - y1;
	if (dx == 0)
	{
		// A viewer on the line itself would see the mirror edge on.
		view.Pos.X = 2 * x1 - startX + (startX >= x1 ? 0.1 : -0.1);
	}
	else if (dy == 0)
	{
		view.Pos.Y = 2 * y1 - startY + (startY >= y1 ? 0.1 : -0.1);
	}
	else
	{
		const double r = ((startX - x1) * dx + (startY - y1) * dy) / (dx * dx + dy * dy);
		const double onLineX = x1 + r * dx;
		const double onLineY = y1 + r * dy;
		const double length = std::sqrt(dx * dx + dy * dy);
		const double push = sceneState->recursionDepth / 2.0;
		view.Pos.X = 2 * onLineX - startX + dy / length * push;
		view.Pos.Y = 2 * onLineY - startY - dx / length * push;
	}
	const double lineAngle = std::atan2(dy, dx) * (180.0 / M_PI);
	view.Angles.Yaw = DAngle::fromDeg(2 * lineAngle - view.Angles.Yaw.Degrees());
	view.HiddenActor = nullptr;

	sceneState->mirrorCount++;
	SetClipLine(di, linedef);
	SetupPortalView(di, state, sceneState);

	clipper->Clear();
	BlockOutsideFrustum(di, clipper);
	if (!view.IsAllowedOoB())
	{
		AddRange(clipper, clipper->PointToPseudoAngle(linedef->v2->fX(), linedef->v2->fY()),
			clipper->PointToPseudoAngle(linedef->v1->fX(), linedef->v1->fY()));
	}
	return true;
}

void HWMirrorPortal::Shutdown(HWDrawInfo*, FRenderState&)
{
	sceneState->mirrorCount--;
}

HWLineToLinePortal::HWLineToLinePortal(FPortalSceneState* state, FLinePortalSpan* span)
	: HWLinePortal(state, span), glport(span)
{
	FLinePortal* first = span->portals.Size() > 0 ? span->portals[0] : nullptr;
	line = first != nullptr ? first->mDestination : nullptr;
}

bool HWLineToLinePortal::Setup(HWDrawInfo* di, FRenderState& state, Clipper* clipper)
{
	FRenderViewpoint& view = di->view;
	sceneState->oobView = view.IsAllowedOoB();
	if (sceneState->recursionDepth > r_mirror_recursions) return false;
	FLinePortal* first = glport->portals.Size() > 0 ? glport->portals[0] : nullptr;
	if (first == nullptr || first->mOrigin == nullptr || line == nullptr) return false;
	const line_t* origin = first->mOrigin;

	di->clipPortal = this;
	P_TranslatePortalXY(origin, view.Pos.X, view.Pos.Y);
	P_TranslatePortalXY(origin, view.ActorPos.X, view.ActorPos.Y);
	P_TranslatePortalXY(origin, view.Path[0].X, view.Path[0].Y);
	P_TranslatePortalXY(origin, view.Path[1].X, view.Path[1].Y);
	P_TranslatePortalAngle(origin, view.Angles.Yaw);
	P_TranslatePortalZ(origin, view.Pos.Z);

	if (!view.ShowViewer && view.camera != nullptr &&
		P_PointOnLineSidePrecise(view.Path[0].X, view.Path[0].Y, line) !=
			P_PointOnLineSidePrecise(view.Path[1].X, view.Path[1].Y, line))
	{
		const auto distance = [](const TVector3<double>& a, const TVector3<double>& b) {
			return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
		};
		const double pathLength = distance(view.Path[0], view.Path[1]);
		if (pathLength > 1. / 65536. &&
			distance(view.Pos, view.Path[0]) + distance(view.Pos, view.Path[1]) < pathLength + 1)
		{
			// The eye passed the portal this frame: the camera's own sprite
			// would stand in its face.
			view.camera->renderflags |= RF_MAYBEINVISIBLE;
		}
	}

	for (unsigned i = 0; i < lines.Size(); i++)
	{
		sector_t* sector = line->frontsector;
		if (sector == nullptr || sector->subsectors.Size() == 0) continue;
		MarkMapSection(di, sector->subsectors[0]->mapsection);
	}

	view.HiddenActor = nullptr;
	SetClipLine(di, line);
	SetupPortalView(di, state, sceneState);
	ClearClipper(di, clipper);
	return true;
}

void HWLineToLinePortal::RenderAttached(HWDrawInfo* drawInfo)
{
	drawInfo->ProcessActorsInPortal(glport, drawInfo->viewArea);
}

bool HWSkyboxPortal::Setup(HWDrawInfo* di, FRenderState& state, Clipper* clipper)
{
	FRenderViewpoint& view = di->view;
	sceneState->oobView = view.IsAllowedOoB();
	savedPlaneMirrorSide = sceneState->planeMirrorSide;
	AActor* origin = portal->mSkybox;
	if (sceneState->skyboxRecursion >= SkyboxRecursionLimit || origin == nullptr) return false;

	sceneState->skyboxRecursion++;
	sceneState->planeMirrorSide = 0;
	sceneState->inSkybox = true;
	portal->mInSkybox = true;
	view.ExtraLight = 0;
	oldDepthClamp = state.SetDepthClamp(false);

	const double fraction = (origin->renderflags & RF_DONTINTERPOLATE) ? 1.0 : view.TicFrac;
	view.Pos = TVector3<double>(origin->Prev.X + (origin->pos.X - origin->Prev.X) * fraction,
		origin->Prev.Y + (origin->pos.Y - origin->Prev.Y) * fraction,
		origin->Prev.Z + (origin->pos.Z - origin->Prev.Z) * fraction);
	view.ActorPos = origin->pos;
	const double turn = (origin->Angles.Yaw - origin->PrevRotation.Yaw).Normalized180().Degrees();
	view.Angles.Yaw = DAngle::fromDeg(view.Angles.Yaw.Degrees() + origin->PrevRotation.Yaw.Degrees() + turn * view.TicFrac);

	if (sector_t* sector = origin->Sector)
	{
		const double floor = sector->floorplane.ZatPoint(origin->pos.X, origin->pos.Y) + 4;
		const double ceiling = sector->ceilingplane.ZatPoint(origin->pos.X, origin->pos.Y) - 4;
		view.Pos.Z = std::min(std::max(view.Pos.Z, floor), std::max(ceiling, floor));
	}
	view.HiddenActor = origin;

	SetupPortalView(di, state, sceneState);
	di->SetViewArea();
	ClearClipper(di, clipper);
	di->UpdateCurrentMapSection();
	return true;
}

void HWSkyboxPortal::Shutdown(HWDrawInfo*, FRenderState& state)
{
	state.SetDepthClamp(oldDepthClamp);
	portal->mInSkybox = false;
	sceneState->inSkybox = false;
	sceneState->skyboxRecursion--;
	sceneState->planeMirrorSide = savedPlaneMirrorSide;
}

bool HWSectorStackPortal::Setup(HWDrawInfo* di, FRenderState& state, Clipper* clipper)
{
	FRenderViewpoint& view = di->view;
	sceneState->oobView = view.IsAllowedOoB();
	if (sceneState->recursionDepth > StackedSectorRecursionLimit) return false;

	view.Pos.X += origin->mDisplacement.X;
	view.Pos.Y += origin->mDisplacement.Y;
	view.ActorPos.X += origin->mDisplacement.X;
	view.ActorPos.Y += origin->mDisplacement.Y;
	view.HiddenActor = nullptr;
	if (origin->mPlane != -1 && activeFrameBuffer != nullptr) activeFrameBuffer->instack[origin->mPlane & 1]++;

	SetupPortalView(di, state, sceneState);

	FLevelLocals* level = di->level;
	for (subsector_t* sub : subsectors)
	{
		const FPortalCoverage& coverage = sub->portalcoverage[origin->mPlane & 1];
		for (int i = 0; i < coverage.count && unsigned(i) < coverage.subsectorIndices.Size(); i++)
		{
			const unsigned index = coverage.subsectorIndices[unsigned(i)];
			if (index >= level->subsectors.Size()) continue;
			MarkMapSection(di, level->subsectors[index].mapsection);
			di->subsectorRenderFlags[index] |= SubsectorSeen;
		}
	}
	if (level->nodes.Size() > 0) MarkSeenNodes(di, &level->nodes.Last());

	ClearClipper(di, clipper);
	subsector_t* eyeSub = level->PointInSubsector(view.Pos.X, view.Pos.Y);
	if (eyeSub != nullptr && !(di->subsectorRenderFlags[unsigned(eyeSub->subsectornum)] & SubsectorSeen))
	{
		clipper->AddClipRange(0, 0xFFFFFFFFu);
		clipper->SetBlocked(true);
	}
	return true;
}

void HWSectorStackPortal::Shutdown(HWDrawInfo*, FRenderState&)
{
	if (origin->mPlane != -1 && activeFrameBuffer != nullptr) activeFrameBuffer->instack[origin->mPlane & 1]--;
}

void HWSectorStackPortal::DrawPortalStencil(FRenderState& state, int pass)
{
	HWPortal::DrawPortalStencil(state, pass);
}

const char* HWPlaneMirrorPortal::GetName()
{
	return origin->normal.Z >= 0 ? "Planemirror floor" : "Planemirror ceiling";
}

bool HWPlaneMirrorPortal::Setup(HWDrawInfo* di, FRenderState& state, Clipper* clipper)
{
	FRenderViewpoint& view = di->view;
	sceneState->oobView = view.IsAllowedOoB();
	if (sceneState->recursionDepth > r_mirror_recursions) return false;

	if (activeFrameBuffer != nullptr) std::swap(activeFrameBuffer->instack[0], activeFrameBuffer->instack[1]);
	savedPlaneMirrorSide = sceneState->planeMirrorSide;
	sceneState->planeMirrorSide = origin->normal.Z >= 0 ? 1 : -1;
	sceneState->planeMirrorCount++;
	view.ShowViewer = true;

	const double height = origin->ZatPoint(view.Pos.X, view.Pos.Y);
	view.Pos.Z = 2 * height - view.Pos.Z;
	view.HiddenActor = nullptr;
	di->viewUniforms.uClipHeight = float(height);
	di->viewUniforms.uClipHeightDirection = float(sceneState->planeMirrorSide);
	di->viewUniforms.uClipLine.X = -1000001.0f;

	SetupPortalView(di, state, sceneState);
	view.ViewVector3D.Z = -view.ViewVector3D.Z;
	ClearClipper(di, clipper);
	di->UpdateCurrentMapSection();
	return true;
}

void HWPlaneMirrorPortal::Shutdown(HWDrawInfo*, FRenderState&)
{
	sceneState->planeMirrorCount--;
	sceneState->planeMirrorSide = savedPlaneMirrorSide;
	if (activeFrameBuffer != nullptr) std::swap(activeFrameBuffer->instack[0], activeFrameBuffer->instack[1]);
}

void HWPlaneMirrorPortal::DrawPortalStencil(FRenderState& state, int pass)
{
	HWPortal::DrawPortalStencil(state, pass);
}
