// Which planes of a section a view sees: the sector's floor and ceiling and
// the planes of its 3D floors, each filled into an HWFlat with its light,
// colours, texture and vertex range and handed to the draw lists.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "draw2d/frame_buffer.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/surface_lights.h"
#include "render/scene/surface_queries.h"
#include "simulation/movement/extra_floors.h"
#include "textures/palette.h"
#include "utility/render_style.h"

namespace
{

int ClampLight(int light)
{
	return std::clamp(light, 0, 255);
}

// Flags of a section: its stacked-sector portal hides the plane.
constexpr uint8_t SectionNoCeiling = 1;
constexpr uint8_t SectionNoFloor = 2;

double Dot(const DVector3& normal, const TVector3<double>& direction)
{
	return normal.X * direction.X + normal.Y * direction.Y + normal.Z * direction.Z;
}

// The sector's own floor and ceiling: a plane is seen from its front.
bool FloorVisible(const HWDrawInfo* di, const secplane_t& plane)
{
	if (di->view.IsOrtho()) return Dot(plane.normal, di->view.ViewVector3D) < 0;
	return plane.ZatPoint(di->view.Pos.X, di->view.Pos.Y) <= di->view.Pos.Z;
}

bool CeilingVisible(const HWDrawInfo* di, const secplane_t& plane)
{
	if (di->view.IsOrtho()) return Dot(plane.normal, di->view.ViewVector3D) < 0;
	return plane.ZatPoint(di->view.Pos.X, di->view.Pos.Y) >= di->view.Pos.Z;
}

// The planes of 3D floors, whose normals face the slab's inside.
bool VisibleFromAbove(const HWDrawInfo* di, const secplane_t& plane)
{
	if (di->view.IsOrtho()) return Dot(plane.normal, di->view.ViewVector3D) > 0;
	return di->view.Pos.Z >= plane.ZatPoint(di->view.Pos.X, di->view.Pos.Y);
}

bool VisibleFromBelow(const HWDrawInfo* di, const secplane_t& plane)
{
	if (di->view.IsOrtho()) return Dot(plane.normal, di->view.ViewVector3D) > 0;
	return di->view.Pos.Z <= plane.ZatPoint(di->view.Pos.X, di->view.Pos.Y);
}

void CopyEntryColors(FColormap& colormap, const lightlist_t* light)
{
	colormap.LightColor = light->colormap.LightColor;
	colormap.Desaturation = light->colormap.Desaturation;
	colormap.BlendFactor = light->colormap.BlendFactor;
	if (light->lightSource != nullptr && (light->lightSource->flags & FF_NOSHADE_BLEND) && light->colormap.FadeColor != 0)
	{
		colormap.FadeColor = light->colormap.FadeColor;
		colormap.FogDensity = light->colormap.FogDensity;
	}
}

} // namespace

void HWSectorPlane::GetFromSector(sector_t* sector, int ceiling)
{
	const sector_t::splane& source = sector->planes[ceiling];
	OffsX = float(source.xform.xOffs);
	OffsY = float(source.xform.yOffs + source.xform.baseyOffs);
	ScaleX = float(source.xform.xScale);
	ScaleY = float(source.xform.yScale);
	Angle = float(source.xform.Angle + source.xform.baseAngle);
	texture = source.Texture;
	plane = ceiling ? sector->ceilingplane : sector->floorplane;
	Texheight = float(ceiling ? plane.D : -plane.D);
}

void HWFlat::SetFrom3DFloor(F3DFloor* rover, bool top, bool underside)
{
	F3DFloor::planeref& ref = top ? rover->top : rover->bottom;
	lightlist_t* light = P_GetPlaneLight(sector, ref.plane, underside);
	if (light != nullptr && light->lightLevelRef != nullptr) lightLevel = ClampLight(*light->lightLevelRef);
	if (rover->flags & FF_FOG)
	{
		if (light != nullptr) colormap.LightColor = light->colormap.FadeColor;
		flatColor = PalEntry(0xFFFFFFFF);
		addColor = PalEntry(0);
		textureFx = nullptr;
	}
	else
	{
		if (light != nullptr) CopyEntryColors(colormap, light);
		sector_t* model = ref.model;
		const int side = ref.isCeiling;
		flatColor = PalEntry(model->SpecialColors[side]);
		addColor = PalEntry(model->AdditiveColors[side]);
		textureFx = &model->planes[side].TextureFx;
	}
	alpha = float(rover->alpha) / 255.f;
	renderStyle = (rover->flags & FF_ADDITIVETRANS) ? STYLE_Add : STYLE_Translucent;
	vertexIndex = ref.vertexIndex;
}

void HWFlat::SetupLights(HWDrawInfo* di, FLightNode* node, FDynLightData& data, int portalgroup)
{
	data.Clear();
	if (renderStyle == STYLE_Add && (di->level == nullptr || !di->level->lightadditivesurfaces))
	{
		dynLightIndex = -1;
		return;
	}
	const float planeVector[4] = {float(plane.plane.normal.X), float(plane.plane.normal.Z), float(plane.plane.normal.Y),
		float(plane.plane.D)};
	for (; node != nullptr; node = node->nextLight)
	{
		if (node->lightsource == nullptr) continue;
		flatLightsProcessed++;
		if (GetLight(data, portalgroup, planeVector, node->lightsource, false)) flatLightsRendered++;
	}
	dynLightIndex = UploadSurfaceLights(data);
}

void HWFlat::CreateSkyboxVertices(FFlatVertex* vertices)
{
	float minX = FLT_MAX, minY = FLT_MAX;
	float maxX = -FLT_MAX, maxY = -FLT_MAX;
	for (int i = 0; i < sector->LinesCount; i++)
	{
		for (const vertex_t* v : {sector->Lines[i]->v1, sector->Lines[i]->v2})
		{
			const float x = float(v->fX());
			const float y = float(v->fY());
			minX = std::min(minX, x);
			minY = std::min(minY, y);
			maxX = std::max(maxX, x);
			maxY = std::max(maxY, y);
		}
	}
	// The picture turns in quarter turns with the plane's angle.
	const float product = plane.Angle * 0.011111111f;
	const int rotation = -int(std::nearbyint(product));
	static const float U[] = {0, 0, 1, 1};
	static const float V[] = {1, 0, 0, 1};
	const auto corner = [&](FFlatVertex& vertex, float x, float y, int entry) {
		const int index = ((entry % 4) + 4) % 4;
		vertex.Set(x, z, y, U[index], V[index]);
	};
	corner(vertices[0], minX, minY, rotation);
	corner(vertices[1], minX, maxY, rotation + 1);
	corner(vertices[2], maxX, minY, rotation + 3);
	corner(vertices[3], maxX, maxY, rotation + 2);
}

void HWFlat::Process(HWDrawInfo* di, sector_t* model, int whichplane, bool fog)
{
	plane.GetFromSector(model, whichplane);
	model->ceilingplane.dithertransflag = false;
	model->floorplane.dithertransflag = false;
	if (whichplane != int(ceiling))
	{
		// The source plane faces the other way from how it is drawn.
		plane.plane.normal.X = -plane.plane.normal.X;
		plane.plane.normal.Y = -plane.plane.normal.Y;
		plane.plane.normal.Z = -plane.plane.normal.Z;
		plane.plane.D = -plane.plane.D;
		plane.plane.negiC = -plane.plane.negiC;
	}

	if (fog)
	{
		texture = nullptr;
		lightLevel = std::abs(lightLevel);
	}
	else
	{
		if (!plane.texture.isValid() || plane.texture.GetIndex() >= TexMan.NumTextures()) return;
		texture = ValidWallTexture(plane.texture, true);
		if (texture == nullptr) return;
		if (texture->GetFlags() & GTex_Fullbright)
		{
			colormap.LightColor = 0xFFFFFF;
			lightLevel = 255;
		}
	}

	z = float(plane.plane.D * plane.plane.negiC);

	if (sector->special == 90 && activeFrameBuffer != nullptr && activeFrameBuffer->flatVertices != nullptr)
	{
		auto [memory, first] = activeFrameBuffer->flatVertices->AllocVertices(4);
		if (memory != nullptr) CreateSkyboxVertices(memory);
		// -1: no room in this frame's buffer, the picture is left out.
		vertexIndex = memory != nullptr ? int(first) : -1;
	}

	if (FullbrightScene(di))
	{
		colormap = FColormap();
	}
	else if (!BuffersArePersistent() && di->level != nullptr && di->level->lights != nullptr && texture != nullptr
		&& hackType == 0 && section != nullptr)
	{
		SetupLights(di, section->lighthead, lightdata, sector->PortalGroup);
	}

	di->AddFlat(this, fog);
	flatCount++;
}

void HWFlat::ProcessSectorPlane(HWDrawInfo* di, sector_t* frontsector, int plane, int which,
	std::atomic_ref<uint8_t> sectionFlags, uint8_t sectionBits, bool hasExtraFloors)
{
	const bool isCeiling = plane == sector_t::ceiling;
	const uint8_t renderFlag = isCeiling ? SSRF_RENDERCEILING : SSRF_RENDERFLOOR;
	if (!(which & renderFlag)) return;
	const bool visible =
		isCeiling ? CeilingVisible(di, frontsector->ceilingplane) : FloorVisible(di, frontsector->floorplane);
	if (!visible || (sectionBits & (isCeiling ? SectionNoCeiling : SectionNoFloor))) return;

	sectionFlags.fetch_or(renderFlag, std::memory_order_relaxed);
	lightLevel = ClampLight(isCeiling ? frontsector->GetCeilingLight() : frontsector->GetFloorLight());
	colormap = frontsector->Colormap;
	flatColor = PalEntry(frontsector->SpecialColors[plane]);
	addColor = PalEntry(frontsector->AdditiveColors[plane]);
	textureFx = &frontsector->planes[plane].TextureFx;
	stack = frontsector->ValidatePortal(plane) != nullptr;
	if (stack)
		alpha = float(frontsector->planes[plane].alpha);
	else
		alpha = planeReflectionEnabled ? 1.f - frontsector->reflect[plane] : 1.f;
	if (alpha == 0 || frontsector->GetTexture(plane) == skyflatnum) return;

	vertexIndex = frontsector->iboindex[plane];
	ceiling = isCeiling;
	renderFlags = renderFlag;
	if (hasExtraFloors)
	{
		// The floor takes the light at the front sector's plane, the ceiling
		// the light under the sector's own; only on the floor does a light
		// entry without a source override absolute lighting.
		lightlist_t* light = isCeiling ? P_GetPlaneLight(sector, &sector->ceilingplane, true)
									   : P_GetPlaneLight(sector, &frontsector->floorplane, false);
		if (light != nullptr)
		{
			const bool absolute = (sector->planes[plane].Flags & sector_t::PLANEF_ABSLIGHTING) != 0;
			const bool takesEntryLight = !absolute || (!isCeiling && light->lightSource == nullptr);
			if (takesEntryLight && light->lightLevelRef != &frontsector->lightlevel && light->lightLevelRef != nullptr)
			{
				lightLevel = ClampLight(*light->lightLevelRef);
			}
			CopyEntryColors(colormap, light);
		}
	}
	renderStyle = STYLE_Translucent;
	Process(di, frontsector, plane, false);
}

void HWFlat::ProcessSector(HWDrawInfo* di, sector_t* frontsector, int which)
{
	// The traversal's worker processes a flat while the main thread walks on,
	// moving the draw info's current subsector: a flat that knows its section
	// takes the subsector from there and reads nothing of the walk.
	subsector_t* current = nullptr;
	if (section == nullptr)
		current = di->currentSubsector;
	else if (section->subsectors.Size() > 0)
		current = section->subsectors[0];
	LogSceneCall(ESceneCall::Flat, current != nullptr ? current->subsectornum : -1, frontsector, nullptr);
	FLevelLocals* level = di->level;
	sector = &level->sectors[unsigned(frontsector->sectornum)];
	dynLightIndex = -1;
	hackType = uint8_t(which & (SSRF_PLANEHACK | SSRF_FLOODHACK));
	if (hackType != 0)
		section = nullptr;
	else if (section == nullptr && current != nullptr)
		section = static_cast<FSection*>(current->section);

	uint8_t scratch = 0;
	// The main thread's walk reads and marks the same byte of a section
	// (whether its flat is queued) while the worker processes it here: both
	// sides change it atomically.
	std::atomic_ref<uint8_t> sectionFlags(
		hackType == 0 && section != nullptr && unsigned(section->Index) < di->sectionRenderFlags.Size()
		? di->sectionRenderFlags[unsigned(section->Index)]
		: scratch);
	const uint8_t sectionBits = section != nullptr ? section->flags : 0;
	const bool hasExtraFloors = sector->e != nullptr && sector->e->extraFloors.Size() > 0;

	ProcessSectorPlane(di, frontsector, sector_t::floor, which, sectionFlags, sectionBits, hasExtraFloors);
	ProcessSectorPlane(di, frontsector, sector_t::ceiling, which, sectionFlags, sectionBits, hasExtraFloors);

	// The planes of the 3D floors.
	if ((which & SSRF_RENDER3DPLANES) && hasExtraFloors)
	{
		stack = false;
		renderFlags = SSRF_RENDER3DPLANES;
		sectionFlags.fetch_or(SSRF_RENDER3DPLANES, std::memory_order_relaxed);
		colormap = frontsector->Colormap;
		const uint32_t fadeColor = frontsector->Colormap.FadeColor;
		TArray<F3DFloor*>& floors = sector->e->extraFloors;
		const auto takesPart = [&](const F3DFloor* rover) {
			if (!(rover->flags & FF_EXISTS) || !(rover->flags & FF_RENDERPLANES) || (rover->flags & FF_THISINSIDE)) return false;
			return !((rover->flags & FF_FOG) && FullbrightScene(di));
		};

		ceiling = true;
		double last = sector->ceilingplane.ZatPoint(sector->centerspot.X, sector->centerspot.Y);
		for (unsigned k = 0; k < floors.Size(); k++)
		{
			F3DFloor* rover = floors[k];
			if (!takesPart(rover)) continue;
			const bool fogFloor = (rover->flags & FF_FOG) != 0;
			if ((rover->flags & (FF_INVERTPLANES | FF_BOTHPLANES)) && !rover->top.copied)
			{
				const double h = PlaneRefCenterZ(rover->top, sector);
				if (h < last)
				{
					if (VisibleFromBelow(di, *rover->top.plane))
					{
						SetFrom3DFloor(rover, true, fogFloor);
						colormap.FadeColor = fadeColor;
						Process(di, rover->top.model, rover->top.isCeiling, fogFloor);
					}
					last = h;
				}
			}
			if (!(rover->flags & FF_INVERTPLANES) && !rover->bottom.copied)
			{
				const double h = PlaneRefCenterZ(rover->bottom, sector);
				if (h < last)
				{
					if (VisibleFromBelow(di, *rover->bottom.plane))
					{
						SetFrom3DFloor(rover, false, !fogFloor);
						colormap.FadeColor = fadeColor;
						Process(di, rover->bottom.model, rover->bottom.isCeiling, fogFloor);
					}
					// Lets a translucent slab's other plane at the same height pass.
					last = h + (rover->alpha < 255 ? 1.0 / 65536 : 0);
				}
			}
		}

		ceiling = false;
		last = sector->floorplane.ZatPoint(sector->centerspot.X, sector->centerspot.Y);
		for (unsigned k = floors.Size(); k-- > 0;)
		{
			F3DFloor* rover = floors[k];
			if (!takesPart(rover)) continue;
			const bool fogFloor = (rover->flags & FF_FOG) != 0;
			if ((rover->flags & (FF_INVERTPLANES | FF_BOTHPLANES)) && !rover->bottom.copied)
			{
				const double h = PlaneRefCenterZ(rover->bottom, sector);
				if (h > last || (rover->flags & FF_FIX))
				{
					if (VisibleFromAbove(di, *rover->bottom.plane))
					{
						SetFrom3DFloor(rover, false, !fogFloor);
						colormap.FadeColor = fadeColor;
						if (rover->flags & FF_FIX)
						{
							lightLevel = ClampLight(rover->model->lightlevel);
							colormap = rover->GetColormap();
						}
						Process(di, rover->bottom.model, rover->bottom.isCeiling, fogFloor);
					}
					last = h;
				}
			}
			if (!(rover->flags & FF_INVERTPLANES) && !rover->top.copied)
			{
				const double h = PlaneRefCenterZ(rover->top, sector);
				if (h > last)
				{
					if (VisibleFromAbove(di, *rover->top.plane))
					{
						SetFrom3DFloor(rover, true, fogFloor);
						colormap.FadeColor = fadeColor;
						Process(di, rover->top.model, rover->top.isCeiling, fogFloor);
					}
					last = h - (rover->alpha < 255 ? 1.0 / 65536 : 0);
				}
			}
		}
	}
}
