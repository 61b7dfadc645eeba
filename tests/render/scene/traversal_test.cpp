// The BSP traversal on fixture maps, single-threaded and through the
// worker: which segs, flats and things it hands to the processors, with the
// clipper, node flags, line portals, clip portals and out-of-bounds views;
// and the worker's queue, its unknown jobs and its absence.

#include "render/scene/scene_fixture.h"

#include <algorithm>

#include "render/scene/job_queue.h"
#include "render/scene/portal.h"
#include "render/scene/view_settings.h"
#include "simulation/movement/touching_lists.h"
#include "world/actor.h"

namespace
{

using scenetest::SceneFixture;

// Two closed rooms side by side with a gap: A (sector 0, lines 0-3) from
// x 0 to 256 and B (sector 1, lines 4-7) from 512 to 768. Line 2 is A's
// east wall, line 4 B's west wall. Unconnected, they are map sections of
// their own: views that show both mark both (ShowAllSections).
testsupport::MapBuilder TwoRooms()
{
	testsupport::MapBuilder map;
	map.room(0, 0, 256, 256);
	map.room(512, 0, 256, 256);
	return map;
}

std::vector<FSceneCall> Sorted(std::vector<FSceneCall> calls)
{
	std::sort(calls.begin(), calls.end(), [](const FSceneCall& x, const FSceneCall& y) {
		return std::tie(x.kind, x.index, x.frontSector, x.backSector) <
			std::tie(y.kind, y.index, y.frontSector, y.backSector);
	});
	return calls;
}

bool Same(const std::vector<FSceneCall>& a, const std::vector<FSceneCall>& b)
{
	if (a.size() != b.size()) return false;
	for (size_t i = 0; i < a.size(); i++)
	{
		if (a[i].kind != b[i].kind || a[i].index != b[i].index || a[i].frontSector != b[i].frontSector ||
			a[i].backSector != b[i].backSector)
			return false;
	}
	return true;
}

// A portal through which nothing of the map is seen but its own line.
class LineOnlyPortal : public HWPortal
{
public:
	explicit LineOnlyPortal(line_t* line) : HWPortal(&portalState), line(line) {}
	const void* GetSource() const override { return line; }
	const char* GetName() override { return "Line only"; }
	void DrawContents(HWDrawInfo*, FRenderState&) override {}
	bool ClipSubsector(subsector_t*) override { return false; }
	line_t* ClipLine() override { return line; }

	line_t* line;
};

void ShowAllSections(HWDrawInfo* drawInfo)
{
	for (uint8_t& bits : drawInfo->currentMapSections) bits = 0xFF;
}

class TraversalTest : public SceneFixture, public ::testing::WithParamInterface<bool>
{
protected:
	bool Multithread() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Modes, TraversalTest, ::testing::Values(false, true),
	[](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Worker" : "MainThread"; });

TEST_P(TraversalTest, OneSidedWallBlocksUnlessItsMiddleIsDithered)
{
	LoadMap(TwoRooms(), 128, 128, 0);
	const std::vector<FSceneCall> blocked = Traverse(Multithread(), ShowAllSections);
	EXPECT_GT(WallsOfLine(blocked, 2), 0) << "the east wall faces the eye";
	for (int line = 4; line < 8; line++) EXPECT_EQ(WallsOfLine(blocked, line), 0) << line;

	level->lines[2].sidedef[0]->Flags |= WALLF_DITHERTRANS_MID;
	const std::vector<FSceneCall> open = Traverse(Multithread(), ShowAllSections);
	EXPECT_GT(WallsOfLine(open, 2), 0);
	EXPECT_GT(WallsOfLine(open, 6), 0) << "B's east wall behind the dithered wall is reached";
	EXPECT_EQ(WallsOfLine(open, 4), 0) << "B's west wall faces away";
}

TEST_P(TraversalTest, LevelWithoutNodesShowsItsFirstSubsectorOnly)
{
	LoadMap(TwoRooms(), 128, 128, 0);
	level->nodes.Clear();
	const std::vector<FSceneCall> calls = Traverse(Multithread());
	const std::vector<FSceneCall> walls = Of(calls, ESceneCall::Wall);
	ASSERT_FALSE(walls.empty());
	for (const FSceneCall& call : walls)
	{
		EXPECT_EQ(level->segs[unsigned(call.index)].Subsector, &level->subsectors[0]) << call.index;
	}
	for (const FSceneCall& call : Of(calls, ESceneCall::Flat))
	{
		EXPECT_EQ(call.frontSector, level->subsectors[0].sector->sectornum);
	}
}

TEST_P(TraversalTest, RejectedNodeIsEnteredWhenThePortalCodeAsks)
{
	// Looking west: room B lies behind the eye.
	LoadMap(TwoRooms(), 128, 128, 180);
	EXPECT_EQ(CallsForSector(Traverse(Multithread(), ShowAllSections), ESceneCall::Flat, 1), 0);
	const std::vector<FSceneCall> forced = Traverse(Multithread(), [](HWDrawInfo* drawInfo) {
		ShowAllSections(drawInfo);
		for (uint8_t& flags : drawInfo->nodeRenderFlags) flags |= 0x10;
	});
	EXPECT_GT(CallsForSector(forced, ESceneCall::Flat, 1), 0);
}

TEST_P(TraversalTest, LineInsideOneSectorIsSkippedUnlessItIsAVisiblePortal)
{
	LoadMap(scenetest::SplitSector(), 64, 128, 0);
	// The render hacks after the walk count validcount on: the stamp is
	// one of this traversal's.
	const int before = validcount;
	const std::vector<FSceneCall> plain = Traverse(Multithread());
	EXPECT_EQ(WallsOfLine(plain, 6), 0);
	EXPECT_GT(level->lines[6].validcount, before) << "the skipped line is stamped";
	EXPECT_GT(WallsOfLine(plain, 3), 0) << "the far wall is seen through it";

	FLinePortal portal;
	portal.mOrigin = &level->lines[6];
	portal.mDestination = &level->lines[0];
	portal.mFlags = PORTF_VISIBLE;
	level->lines[6].portalindex = int(level->linePortals.Push(portal));
	const std::vector<FSceneCall> withPortal = Traverse(Multithread());
	ASSERT_GT(WallsOfLine(withPortal, 6), 0);
	for (const FSceneCall& call : Of(withPortal, ESceneCall::Wall))
	{
		if (level->segs[unsigned(call.index)].linedef == &level->lines[6])
		{
			EXPECT_EQ(call.backSector, 0) << "its back sector is its own";
		}
	}
}

TEST_P(TraversalTest, RejectedSubsectorsStillGiveTheSegsOnTheClipLine)
{
	testsupport::MapBuilder map;
	map.chain(2, 256);
	LoadMap(map, 64, 128, 0);
	int joining = -1;
	for (line_t& line : level->lines)
	{
		if (line.backsector != nullptr) joining = line.Index();
	}
	ASSERT_GE(joining, 0);
	LineOnlyPortal portal(&level->lines[unsigned(joining)]);
	const std::vector<FSceneCall> calls =
		Traverse(Multithread(), [&](HWDrawInfo* drawInfo) { drawInfo->clipPortal = &portal; });
	const std::vector<FSceneCall> walls = Of(calls, ESceneCall::Wall);
	ASSERT_FALSE(walls.empty());
	for (const FSceneCall& call : walls)
	{
		EXPECT_EQ(level->segs[unsigned(call.index)].linedef, &level->lines[unsigned(joining)]) << call.index;
	}
	EXPECT_TRUE(Of(calls, ESceneCall::Flat).empty());
}

TEST_P(TraversalTest, OutOfBoundsViewLeavesSecretSectorsAndTheirThingsOut)
{
	testsupport::MapBuilder map;
	map.chain(2, 256);
	LoadMap(map, 128, 128, 0);
	level->sectors[1].Flags |= 0xC0000000u;
	auto* position = static_cast<DViewPosition*>(RUNTIME_CLASS(DViewPosition)->CreateNew());
	position->Offset = TVector3<double>(-256, 0, 256);
	position->Flags = 8;
	pawn->ViewPos = position;
	pawn->ViewAngles = DRotator(DAngle::fromDeg(30), DAngle::fromDeg(0), DAngle::fromDeg(0));

	// A thing in each room, in its sector's render list.
	AActor* things[2];
	for (int i = 0; i < 2; i++)
	{
		things[i] = Spawn();
		things[i]->Level = level;
		things[i]->pos = TVector3<double>(128 + 256 * i, 128, 0);
		things[i]->subsector = PointInRenderSubsector(level, DoubleToFixed(128 + 256 * i), DoubleToFixed(128));
		things[i]->Sector = &level->sectors[unsigned(i)];
		things[i]->RenderSectorNodes =
			P_AddSecnode<FRenderList>(&level->sectors[unsigned(i)], things[i], things[i]->RenderSectorNodes);
	}
	r_radarclipper = false;
	const std::vector<FSceneCall> calls = Traverse(Multithread());
	for (ESceneCall kind : {ESceneCall::Wall, ESceneCall::Flat, ESceneCall::Sprite})
	{
		EXPECT_EQ(CallsForSector(calls, kind, 1), 0) << int(kind);
	}
	EXPECT_GT(CallsForSector(calls, ESceneCall::Flat, 0), 0);
	EXPECT_EQ(Of(calls, ESceneCall::Sprite).size(), 1u) << "the thing of the ordinary room";

	for (AActor* thing : things)
	{
		P_DelSeclist<FRenderList>(thing->RenderSectorNodes);
		thing->RenderSectorNodes = nullptr;
		thing->Destroy();
	}
	pawn->ViewPos = nullptr;
}

// Both modes hand the processors the same work, a one-sided wall on a
// visible line portal included: its back sector is the destination's
// sector seen from behind, unless a plane of either is sloped.
class TraversalModesTest : public SceneFixture
{
};

TEST_F(TraversalModesTest, WorkerAndMainThreadHandOverTheSameWork)
{
	struct Case
	{
		const char* name;
		bool slope;
		int expectedBack;
	};
	const Case cases[] = {{"flat planes", false, 1}, {"sloped floor", true, -1}};
	for (const Case& c : cases)
	{
		LoadMap(TwoRooms(), 128, 128, 0);
		FLinePortal portal;
		portal.mOrigin = &level->lines[2];
		portal.mDestination = &level->lines[4];
		portal.mFlags = PORTF_VISIBLE;
		level->lines[2].portalindex = int(level->linePortals.Push(portal));
		if (c.slope) level->sectors[1].floorplane.normal = DVector3(0.1, 0, 0.995);

		const std::vector<FSceneCall> single = Sorted(Traverse(false));
		const std::vector<FSceneCall> worker = Sorted(Traverse(true));
		EXPECT_TRUE(Same(single, worker)) << c.name;
		bool found = false;
		for (const FSceneCall& call : Of(single, ESceneCall::Wall))
		{
			if (level->segs[unsigned(call.index)].linedef == &level->lines[2])
			{
				EXPECT_EQ(call.backSector, c.expectedBack) << c.name;
				found = true;
			}
		}
		EXPECT_TRUE(found) << c.name;
	}
}

class WorkerTest : public SceneFixture
{
protected:
	std::future<void> StartWorker(HWDrawInfo* drawInfo)
	{
		RenderJobs.Reset();
		return RenderThreadPool().push([drawInfo](int) { drawInfo->WorkerThread(); });
	}
};

TEST_F(WorkerTest, TerminateAloneEndsTheTask)
{
	LoadMap(TwoRooms(), 128, 128, 0);
	HWDrawInfo* drawInfo = StartView();
	std::future<void> task = StartWorker(drawInfo);
	RenderJobs.AddJob(RenderJob_Terminate, nullptr);
	task.wait();
	EXPECT_EQ(RenderJobs.ReadIndex(), 1);
	EXPECT_EQ(RenderJobs.WriteIndex(), 1);
	EXPECT_TRUE(log.Calls().empty());
}

TEST_F(WorkerTest, UnknownJobIsSkippedAndTheTaskStillEnds)
{
	LoadMap(TwoRooms(), 128, 128, 0);
	HWDrawInfo* drawInfo = StartView();
	FSectorPortalGroup group;
	std::future<void> task = StartWorker(drawInfo);
	RenderJobs.AddJob(9, &level->subsectors[0], &group);
	RenderJobs.AddJob(RenderJob_PortalGroup, &level->subsectors[1], &group);
	RenderJobs.AddJob(RenderJob_Terminate, nullptr);
	task.wait();
	const std::vector<FSceneCall> calls = log.Calls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].kind, ESceneCall::PortalGroup);
	EXPECT_EQ(calls[0].index, level->subsectors[1].subsectornum);
	EXPECT_EQ(RenderJobs.ReadIndex(), 3);
}

TEST_F(WorkerTest, SingleThreadedTraversalLeavesQueueAndPoolAlone)
{
	LoadMap(TwoRooms(), 128, 128, 0);
	Traverse(true);
	const int pushed = RenderThreadPool().PushedCount();
	const int read = RenderJobs.ReadIndex(), written = RenderJobs.WriteIndex();
	ASSERT_GT(written, 1) << "the worker's traversal queued its jobs";
	Traverse(false);
	EXPECT_EQ(RenderThreadPool().PushedCount(), pushed);
	EXPECT_EQ(RenderJobs.ReadIndex(), read);
	EXPECT_EQ(RenderJobs.WriteIndex(), written);
}

} // namespace
