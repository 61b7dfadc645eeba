#pragma once
// A map of the fixture writer loaded as the level set-up loads it (nodes
// built from its lines, render sectors, sections and map sections), the
// console player standing in it, the scene's device active and a call log
// installed: what the traversal, passes and entry tests share.

#include "render/scene/view_fixture.h"

#include <memory>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/level_render_data.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/scene_frame_buffer.h"
#include "render/scene/view_queries.h"
#include "simulation/movement/world_links.h"
#include "support/map_fixture.h"
#include "support/map_load_support.h"
#include "support/tempdir.h"

namespace scenetest
{

class SceneFixture : public viewtest::ViewFixture
{
protected:
	void SetUp() override
	{
		ViewFixture::SetUp();
		previousDevice = activeFrameBuffer;
		activeFrameBuffer = &device;
		previousLevel = ::Level;
		MainViewWindow.AspectRatio = 1.6f;
		MainViewWindow.FocalTangent = 1;
		savedMultithread = gl_multithread;
		cl_capfps = true;
		SceneCallLog = &log;
	}

	void TearDown() override
	{
		SceneCallLog = nullptr;
		while (CurrentDrawInfo != nullptr)
		{
			CurrentDrawInfo->EndDrawInfo();
		}
		gl_multithread = savedMultithread;
		::Level = previousLevel;
		activeFrameBuffer = previousDevice;
		if (pawn != nullptr)
		{
			pawn->Level = &builder.level;
			pawn->Sector = nullptr;
			pawn->subsector = nullptr;
		}
		load.reset();
		ViewFixture::TearDown();
	}

	// Loads the map and puts the pawn at (x, y) on the floor, looking along
	// the yaw in degrees.
	void LoadMap(const testsupport::MapBuilder& map, double x, double y, double yaw)
	{
		maptest::MountWad(dir, map.wad("MAP01"));
		load = std::make_unique<maptest::Load>("MAP01");
		ASSERT_NE(load->map, nullptr);
		load->Geometry();
		TArray<int> oldVertices;
		load->loader->BuildNodes(load->map.get(), &oldVertices);
		load->Structures();
		load->loader->SetRenderSector();
		load->loader->FixMinisegReferences();
		load->loader->CalcIndices();
		level = load->level.get();
		CreateSections(level);
		load->loader->InitRenderInfo();
		::Level = level;
		PlacePawn(x, y, yaw);
	}

	void PlacePawn(double x, double y, double yaw)
	{
		pawn->Level = level;
		pawn->pos = TVector3<double>(x, y, 0);
		pawn->Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(yaw), DAngle::fromDeg(0));
		pawn->ViewAngles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0));
		subsector_t* sub = PointInRenderSubsector(level, DoubleToFixed(x), DoubleToFixed(y));
		pawn->subsector = sub;
		pawn->Sector = sub != nullptr ? sub->sector : nullptr;
	}

	// A draw info of the pawn's view, set up as a view of the scene entry
	// sets it up before its passes.
	HWDrawInfo* StartView()
	{
		R_SetupFrame(MainViewpoint, MainViewWindow, pawn);
		HWDrawInfo* drawInfo = HWDrawInfo::StartDrawInfo(level, nullptr, MainViewpoint, nullptr);
		drawInfo->SetViewArea();
		drawInfo->view.FieldOfView = 90;
		drawInfo->SetupView(device.state, float(drawInfo->view.Pos.X), float(drawInfo->view.Pos.Y),
			float(drawInfo->view.Pos.Z), false, false);
		drawInfo->UpdateCurrentMapSection();
		return drawInfo;
	}

	// One traversal of the pawn's view; what the processors were handed.
	std::vector<FSceneCall> Traverse(bool multithread, const std::function<void(HWDrawInfo*)>& prepare = nullptr)
	{
		gl_multithread = multithread;
		log.Clear();
		HWDrawInfo* drawInfo = StartView();
		if (prepare) prepare(drawInfo);
		drawInfo->CreateScene(false);
		drawInfo->EndDrawInfo();
		return log.Calls();
	}

	static std::vector<FSceneCall> Of(const std::vector<FSceneCall>& calls, ESceneCall kind)
	{
		std::vector<FSceneCall> found;
		for (const FSceneCall& call : calls)
		{
			if (call.kind == kind) found.push_back(call);
		}
		return found;
	}

	// The walls handed over for segs of the line.
	int WallsOfLine(const std::vector<FSceneCall>& calls, int line) const
	{
		int count = 0;
		for (const FSceneCall& call : Of(calls, ESceneCall::Wall))
		{
			const seg_t& seg = level->segs[unsigned(call.index)];
			count += seg.linedef != nullptr && seg.linedef->Index() == line;
		}
		return count;
	}

	int CallsForSector(const std::vector<FSceneCall>& calls, ESceneCall kind, int sector) const
	{
		int count = 0;
		for (const FSceneCall& call : Of(calls, kind)) count += call.frontSector == sector;
		return count;
	}

	SceneFrameBuffer device;
	FSceneCallLog log;
	testsupport::TempDir dir;
	std::unique_ptr<maptest::Load> load;
	FLevelLocals* level = nullptr;

private:
	DFrameBuffer* previousDevice = nullptr;
	FLevelLocals* previousLevel = nullptr;
	bool savedMultithread = true;
};


// One sector whose halves are split by a two-sided line (line 6) with the
// sector on both sides and no middle texture.
inline testsupport::MapBuilder SplitSector()
{
	testsupport::MapBuilder map;
	const int sector = map.sector();
	const int a = map.vertex(0, 0), b = map.vertex(0, 256), c = map.vertex(256, 256), d = map.vertex(256, 0);
	const int e = map.vertex(512, 256), f = map.vertex(512, 0);
	auto wall = [&](int v1, int v2, bool twoSided) {
		testsupport::MapLineDef def;
		def.v1 = uint16_t(v1);
		def.v2 = uint16_t(v2);
		def.flags = twoSided ? 4 : 1;
		def.front = uint16_t(map.side({0, 0, "-", "-", twoSided ? "-" : "STARTAN2", int16_t(sector)}));
		if (twoSided) def.back = uint16_t(map.side({0, 0, "-", "-", "-", int16_t(sector)}));
		map.line(def);
	};
	wall(a, b, false);
	wall(b, c, false);
	wall(c, e, false);
	wall(e, f, false);
	wall(f, d, false);
	wall(d, a, false);
	wall(c, d, true);
	return map;
}

}
