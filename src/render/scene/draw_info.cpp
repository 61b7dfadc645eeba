#include "render/scene/draw_info.h"

#include <cmath>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/screen_geometry.h"
#include "level/level_locals.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/light_settings.h"
#include "render/scene/portal.h"
#include "render/scene/render_data_arena.h"
#include "render/scene/render_state.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/view_queries.h"
#include "render/scene/view_settings.h"
#include "render/scene/view_setup.h"
#include "simulation/movement/world_links.h"
#include "world/actor.h"
#include "world/player.h"

FDrawInfoList DrawInfoPool;
HWDrawInfo* CurrentDrawInfo = nullptr;

namespace
{

subsector_t* SubsectorAt(const FLevelLocals* level, double x, double y)
{
	return level != nullptr ? PointInRenderSubsector(level, DoubleToFixed(x), DoubleToFixed(y)) : nullptr;
}

template<class Map>
void EmptyMap(Map& map)
{
	map.Clear();
}

template<class T>
void SizeAndZero(TArray<T>& array, unsigned count)
{
	array.Resize(count);
	for (unsigned i = 0; i < count; i++)
	{
		array[i] = 0;
	}
}

} // namespace

HWDrawInfo::HWDrawInfo()
{
	viewUniforms.uGlobVis = 1.f;
	viewUniforms.uShadowmapFilter = 1;
}

HWDrawInfo::~HWDrawInfo()
{
	// A view that never reached its portal pass still owns its portals.
	for (HWPortal* portal : portals) delete portal;
}

FDrawInfoList::~FDrawInfoList()
{
	for (HWDrawInfo* drawInfo : pool)
	{
		delete drawInfo;
	}
	pool.Clear();
}

HWDrawInfo* FDrawInfoList::GetNew()
{
	if (pool.Size() == 0)
	{
		return new HWDrawInfo();
	}
	HWDrawInfo* drawInfo = pool.Last();
	pool.Pop();
	return drawInfo;
}

void FDrawInfoList::Release(HWDrawInfo* drawInfo)
{
	pool.Push(drawInfo);
}

HWDrawInfo* HWDrawInfo::StartDrawInfo(FLevelLocals* level, HWDrawInfo*, FRenderViewpoint& viewpoint,
	HWViewpointUniforms* uniforms)
{
	HWDrawInfo* drawInfo = DrawInfoPool.GetNew();
	drawInfo->level = level;
	drawInfo->StartScene(viewpoint, uniforms);
	return drawInfo;
}

void HWDrawInfo::StartScene(FRenderViewpoint& viewpoint, HWViewpointUniforms* uniforms)
{
	clipper = &SceneClipper();
	pitchClipper = &ScenePitchClipper();
	outOfBoundsClipper = &SceneOutOfBoundsClipper();
	clipper->Clear();
	pitchClipper->Clear();
	outOfBoundsClipper->Clear();
	outOfBoundsClipper->SetOutOfBounds(true);

	view = viewpoint;
	lightMode = ELightMode(getRealLightmode(level, true));

	if (uniforms != nullptr)
	{
		viewUniforms = *uniforms;
		viewUniforms.uClipLine.X = -1000001.0f;
		viewUniforms.uClipHeight = 0;
		// A record reused from the pool would otherwise keep the projection
		// of its previous view: the sky portals of out-of-bounds views
		// inside this one would draw with it.
		perspectiveProjection = CurrentDrawInfo != nullptr ? CurrentDrawInfo->perspectiveProjection : VSMatrix();
	}
	else
	{
		viewUniforms.ProjectionMatrix.loadIdentity();
		viewUniforms.ViewMatrix.loadIdentity();
		viewUniforms.NormalViewMatrix.loadIdentity();
		perspectiveProjection.loadIdentity();
		viewUniforms.uViewHeight = ViewHeight;
		if (lightMode == LightModeShadeSteps)
		{
			viewUniforms.uGlobVis = 1 / 64.f;
			viewUniforms.uPalLightLevels = (int(gl_fogmode) << 8) | 0x50020;
		}
		else
		{
			viewUniforms.uGlobVis = float(R_GetGlobVis(MainViewWindow, r_visibility)) * 0.03125f;
			viewUniforms.uPalLightLevels = int(bool(gl_bandedswlight)) | (int(gl_fogmode) << 8) | (int(lightMode) << 16);
		}
		viewUniforms.uClipLine.X = HWViewpointUniforms::NoClipLine;
		viewUniforms.uShadowmapFilter = gl_shadowmap_filter;
		viewUniforms.uLightBlendMode = ::Level != nullptr && ::Level->info != nullptr ? ::Level->info->LightBlendMode : 0;
	}

	clipper->SetViewpoint(view);
	pitchClipper->SetViewpoint(view);
	outOfBoundsClipper->SetViewpoint(view);

	ClearBuffers();
	for (HWDrawList& list : drawLists)
	{
		list.Reset();
	}
	hudSprites.Clear();
	viewpointIndex = 0;

	fullbrightFlags = CurrentDrawInfo != nullptr ? CurrentDrawInfo->fullbrightFlags : 0;
	outerDrawInfo = CurrentDrawInfo;
	CurrentDrawInfo = this;
}

HWDrawInfo* HWDrawInfo::EndDrawInfo()
{
	for (HWDrawList& list : drawLists)
	{
		list.Reset();
	}
	CurrentDrawInfo = outerDrawInfo;
	ClearBuffers();
	level = nullptr;
	DrawInfoPool.Release(this);
	if (CurrentDrawInfo == nullptr)
	{
		ResetRenderDataAllocator();
	}
	return CurrentDrawInfo;
}

void HWDrawInfo::ClearBuffers()
{
	EmptyMap(otherFloorPlanes);
	EmptyMap(otherCeilingPlanes);
	EmptyMap(floodFloorSegs);
	EmptyMap(floodCeilingSegs);
	upperMissingTextures.Clear();
	lowerMissingTextures.Clear();
	upperMissingSegs.Clear();
	lowerMissingSegs.Clear();
	hackedSubsectors.Clear();
	hackWorkList.Clear();
	if (level != nullptr)
	{
		// Map sections are numbered from 1: the last one needs a bit of its
		// own past the count.
		currentMapSectionCount = level->NumMapSections + 1;
		SizeAndZero(currentMapSections, unsigned(currentMapSectionCount + 7) / 8);
		SizeAndZero(sectionRenderFlags, level->sections.Size());
		SizeAndZero(subsectorRenderFlags, level->subsectors.Size());
		SizeAndZero(nodeRenderFlags, level->subsectors.Size());
	}
	decals[0].Clear();
	decals[1].Clear();
	// The view owns the portals it collected; whatever the portal pass did
	// not draw goes with the view.
	for (HWPortal* portal : portals)
	{
		delete portal;
	}
	portals.Clear();
	clipPortal = nullptr;
	currentPortal = nullptr;
}

void HWDrawInfo::SetViewArea()
{
	TVector3<double> eye = view.Pos;
	if (view.IsAllowedOoB() && view.camera != nullptr)
	{
		eye = view.camera->pos;
	}
	subsector_t* subsector = SubsectorAt(level, eye.X, eye.Y);
	if (subsector == nullptr)
	{
		return;
	}
	sector_t* sector = subsector->render_sector != nullptr ? subsector->render_sector : subsector->sector;
	view.ViewSector = sector;
	const sector_t* heights = sector->heightsec;
	if (heights != nullptr && !(sector->MoreFlags & SECMF_IGNOREHEIGHTSEC))
	{
		const double floorZ = heights->floorplane.ZatPoint(view.Pos.X, view.Pos.Y);
		const double ceilingZ = heights->ceilingplane.ZatPoint(view.Pos.X, view.Pos.Y);
		if (view.Pos.Z <= floorZ)
		{
			viewArea = area_below;
		}
		else if (view.Pos.Z > ceilingZ && !(heights->MoreFlags & SECMF_FAKEFLOORONLY))
		{
			viewArea = area_above;
		}
		else
		{
			viewArea = area_normal;
		}
		return;
	}
	viewArea = level->hasheightsecs ? area_default : area_normal;
}

void HWDrawInfo::UpdateCurrentMapSection()
{
	const TVector3<double>& at = (view.IsAllowedOoB() || view.IsOrtho()) ? view.OrbitCenter : view.Pos;
	const subsector_t* subsector = SubsectorAt(level, at.X, at.Y);
	if (subsector == nullptr)
	{
		return;
	}
	const int section = subsector->mapsection;
	if (section >= 0 && section < currentMapSectionCount)
	{
		currentMapSections[unsigned(section) >> 3] |= uint8_t(1 << (section & 7));
	}
}

int HWDrawInfo::SetFullbrightFlags(player_t* player)
{
	fullbrightFlags = 0;
	if (player == nullptr || player->camera == nullptr || player->camera->player == nullptr)
	{
		return 0;
	}
	player_t* viewed = player->camera->player;
	if (viewed->extralight == INT32_MIN)
	{
		view.ExtraLight = 0;
		fullbrightFlags = 1;
		return 6;
	}
	if (viewed->fixedcolormap != -1)
	{
		fullbrightFlags = gl_enhanced_nv_stealth > 2 ? 5 : 1;
		return viewed->fixedcolormap + 1;
	}
	if (viewed->fixedlightlevel != -1 && viewed->mo != nullptr)
	{
		for (AActor* item = viewed->mo->Inv.ForceGet(); item != nullptr; item = item->Inv.ForceGet())
		{
			if (IsOfClassNamed(item, NAME_PowerTorch))
			{
				fullbrightFlags = gl_enhanced_nv_stealth > 1 ? 5 : 1;
			}
			else if (IsOfClassNamed(item, NAME_PowerLightAmp))
			{
				fullbrightFlags = gl_enhanced_nightvision ? 3 : 1;
				if (gl_enhanced_nv_stealth >= 1)
				{
					fullbrightFlags += 4;
				}
			}
		}
	}
	return 0;
}

uint32_t HWDrawInfo::FrustumAngle()
{
	const double tilt = std::fabs(view.HWAngles.Pitch.Degrees());
	const double multiplier = AspectMultiplier(MainViewWindow.AspectRatio);
	if (!view.IsAllowedOoB())
	{
		if (tilt > 46)
		{
			return 0xFFFFFFFFu;
		}
		const uint32_t angle =
			DM_RoundToLow32((tilt * 3348902.375048733 + 286331153.0666667) * view.FieldOfView / multiplier) + 23860929u;
		return angle >= 0x80000000u ? 0xFFFFFFFFu : angle;
	}
	if (tilt > 89)
	{
		return 0xFFFFFFFFu;
	}
	if ((multiplier >= 37 && tilt > 30) || (multiplier >= 41 && tilt > 25) || (multiplier >= 46 && tilt > 20) ||
		(multiplier >= 48 && tilt > 10))
	{
		return 0xFFFFFFFFu;
	}
	const uint32_t angle =
		DM_RoundToLow32(std::atan(MainViewWindow.FocalTangent / view.PitchCos) * 32811133227.66872 / multiplier) + 34178264u;
	return angle >= 0x40000000u ? 0xFFFFFFFFu : angle;
}

void HWDrawInfo::SetViewMatrix(const TRotator<float>& angles, float x, float y, float z, bool mirror, bool planeMirror)
{
	float stretch = 1.2f;
	if (level != nullptr)
	{
		stretch = level->info != nullptr ? level->info->pixelstretch : level->pixelstretch;
	}
	if (planeMirror)
	{
		stretch = -stretch;
	}
	const float m = mirror ? -1.f : 1.f;
	VSMatrix& matrix = viewUniforms.ViewMatrix;
	matrix.loadIdentity();
	matrix.rotate(angles.Roll.Degrees(), 0.0f, 0.0f, 1.0f);
	matrix.rotate(angles.Pitch.Degrees(), 1.0f, 0.0f, 0.0f);
	matrix.rotate(angles.Yaw.Degrees(), 0.0f, m, 0.0f);
	matrix.translate(x * m, -(z * stretch), -y);
	matrix.scale(-m, stretch, 1);
}

void HWDrawInfo::SetupView(FRenderState& state, float x, float y, float z, bool mirror, bool planeMirror)
{
	view.SetViewAngle(MainViewWindow);
	SetViewMatrix(view.HWAngles, x, y, z, mirror, planeMirror);
	viewUniforms.uCameraPos = FVector4(float(view.Pos.X), float(view.Pos.Z), float(view.Pos.Y), 0.f);
	viewUniforms.NormalViewMatrix.computeNormalMatrix(viewUniforms.ViewMatrix);
	if (activeFrameBuffer != nullptr && activeFrameBuffer->viewpoints != nullptr)
	{
		viewpointIndex = activeFrameBuffer->viewpoints->SetViewpoint(state, &viewUniforms);
	}
}

void HWDrawInfo::Set3DViewport(FRenderState& state)
{
	state.SetScissor(0, 0, -1, -1);
	state.Clear(7);
	if (activeFrameBuffer != nullptr)
	{
		const IntRect& bounds = activeFrameBuffer->sceneViewport;
		state.SetViewport(bounds.left, bounds.top, bounds.width, bounds.height);
		state.SetScissor(bounds.left, bounds.top, bounds.width, bounds.height);
	}
	state.EnableMultisampling(true);
	state.EnableDepthTest(true);
	state.EnableStencil(true);
	state.SetStencil(0, 0, 0);
}

HWPortal* HWDrawInfo::FindPortal(const void* source)
{
	for (unsigned i = portals.Size(); i-- > 0;)
	{
		if (portals[i] != nullptr && portals[i]->GetSource() == source)
		{
			return portals[i];
		}
	}
	return nullptr;
}

HWDecal* HWDrawInfo::AddDecal(bool onMirror)
{
	auto* decal = static_cast<HWDecal*>(RenderDataAllocator.Alloc(sizeof(HWDecal)));
	decals[onMirror ? 1 : 0].Push(decal);
	return decal;
}

void HWDrawInfo::AddSubsectorToPortal(FSectorPortalGroup* group, subsector_t* subsector)
{
	LogSceneCall(ESceneCall::PortalGroup, subsector != nullptr ? subsector->subsectornum : -1,
		subsector != nullptr ? subsector->sector : nullptr, nullptr);
	HWSectorStackPortal* portal = nullptr;
	for (unsigned i = portals.Size(); i-- > 0;)
	{
		if (portals[i] == nullptr)
		{
			break;
		}
		if (portals[i]->GetSource() == group)
		{
			portal = static_cast<HWSectorStackPortal*>(portals[i]);
			break;
		}
	}
	if (portal == nullptr)
	{
		portal = new HWSectorStackPortal(&portalState, group);
		portals.Push(portal);
	}
	portal->AddSubsector(subsector);
}
