#include "freedoom_map.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "game/flow/level_setup.h"
#include "objects/class_registry.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat_vertex_buffer.h"
#include "utility/arguments.h"
#include "world/actor.h"

LoadedMap* LoadRenderBenchMap(const char* name)
{
	static std::string home;
	if (home.empty())
	{
		home = (std::filesystem::temp_directory_path() / ("velmor-render-bench-" + std::to_string(getpid()))).string();
		std::filesystem::create_directories(home);
		setenv("VELMOR_HOME", home.c_str(), 1);
		if (PClass::AllClasses.Size() == 0) PClass::StaticInit();
		const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
		std::vector<std::string> files{wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt"};
		if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files)) return nullptr;
		static FArgs args;
		Args = &args;
	}
	static std::map<std::string, std::unique_ptr<LoadedMap>> maps;
	if (auto found = maps.find(name); found != maps.end()) return found->second.get();
	auto map = std::make_unique<LoadedMap>();
	Level = &map->level;
	{
		PrintSilence quiet;
		map->level.MapName = name;
		P_SetupLevel(&map->level, 0, true);
	}
	map->loaded = map->level.nodes.Size() > 0 && map->level.subsectors.Size() > 0;
	LoadedMap* loaded = map.get();
	maps[name] = std::move(map);
	return loaded;
}

DVector2 SubsectorCentre(const subsector_t& sub)
{
	double x = 0, y = 0;
	for (uint32_t k = 0; k < sub.numlines; k++)
	{
		x += sub.firstline[k].v1->fX();
		y += sub.firstline[k].v1->fY();
	}
	return DVector2(x / sub.numlines, y / sub.numlines);
}

FTextureID BenchPicture(const char* name, int width, int height, ETextureType use)
{
	auto* base = new FTexture(width, height);
	base->Translucency = 0;
	auto texture = std::make_unique<FGameTexture>(base, name, use);
	if (use == TexUse_Sprite) texture->SetOffsets(int16_t(width / 2), int16_t(height - 4));
	return TexMan.AddGameTexture(std::move(texture));
}

void PaintBenchMap(FLevelLocals& level)
{
	static const FTextureID wall = BenchPicture("BENCHWAL", 64, 128, ETextureType::Wall);
	static const FTextureID flat = BenchPicture("BENCHFLA", 64, 64, ETextureType::Flat);
	for (line_t& line : level.lines)
	{
		const bool twoSided = line.sidedef[1] != nullptr;
		for (side_t* side : line.sidedef)
		{
			if (side == nullptr) continue;
			for (int part : {side_t::top, side_t::mid, side_t::bottom})
			{
				if ((part == side_t::mid) != twoSided) side->SetTexture(part, wall);
			}
		}
	}
	for (sector_t& sector : level.sectors)
	{
		sector.SetTexture(sector_t::floor, flat);
		sector.SetTexture(sector_t::ceiling, flat);
	}
}

AActor* SpawnBenchThing(FLevelLocals& level, subsector_t& sub, const DVector2& at, FTextureID picture,
	ERenderStyle style, double alpha)
{
	auto* thing = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	thing->Level = &level;
	thing->pos = TVector3<double>(at.X, at.Y, sub.sector->floorplane.ZatPoint(at.X, at.Y));
	thing->Prev = thing->pos;
	thing->Scale = TVector2<double>(1, 1);
	thing->Alpha = alpha;
	thing->RenderStyle = LegacyRenderStyles[style];
	thing->picnum = picture;
	thing->radius = 16;
	thing->Height = 56;
	thing->LightLevel = -1;
	thing->subsector = &sub;
	thing->Sector = sub.sector;
	thing->floorz = thing->pos.Z;
	thing->ceilingz = sub.sector->ceilingplane.ZatPoint(at.X, at.Y);
	return thing;
}

void FirstSubsectorView(FLevelLocals& level, FRenderViewpoint& view)
{
	MainViewWindow.FocalTangent = 1;
	MainViewWindow.AspectRatio = 1.6f;
	const DVector2 eye = SubsectorCentre(level.subsectors[0]);
	view.Level = &level;
	view.Pos = TVector3<double>(eye.X, eye.Y, level.subsectors[0].sector->floorplane.ZatPoint(eye.X, eye.Y) + 41);
	view.Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(30), DAngle::fromDeg(0));
	view.FieldOfView = 90;
	view.ViewSector = level.subsectors[0].sector;
	view.SetViewAngle(MainViewWindow);
}

HWDrawInfo* StartBenchView(FLevelLocals& level, FRenderViewpoint& view)
{
	activeFrameBuffer->flatVertices->ResetStream();
	HWDrawInfo* drawInfo = HWDrawInfo::StartDrawInfo(&level, nullptr, view, nullptr);
	drawInfo->SetViewArea();
	drawInfo->UpdateCurrentMapSection();
	return drawInfo;
}
