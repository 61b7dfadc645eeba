// Portal groups and their offsets, the portal cell grid, the groups a box
// reaches and moves carried through portal lines.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "console/dispatch.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/movement_actors.h"
#include "simulation/movement/portal_groups.h"
#include "support/print_capture.h"

using testsupport::LevelBuilder;

namespace
{

bool Contains(const PrintCapture& printed, const std::string& text)
{
	return printed.Text().find(text) != std::string::npos;
}

// Room A (sector 0, x -512..256) and room B (sector 2, x 1000..1256) joined
// by linked portals on A's east wall (line 0) and B's west wall (line 1);
// each wall has a closet behind it (sectors 1 and 3).
struct LinkedRooms
{
	LevelBuilder map;

	LinkedRooms()
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(256, 256, 256, 0, 0, 1);
		map.AddLine(1000, 0, 1000, 256, 2, 3);
		map.AddLine(-512, 0, -512, 256, 0);
		map.AddLine(-512, 256, 256, 256, 0);
		map.AddLine(256, 0, -512, 0, 0);
		map.AddLine(1256, 256, 1256, 0, 2);
		map.Finish();
		map.LinePortal(0, 1, LinePortalType::Linked);
		map.LinePortal(1, 0, LinePortalType::Linked);
		map.level.FinalizePortals();
	}
};

TEST(PortalGroupTest, AMapWithoutLinkedPortalsIsOneGroup)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 256, 0, 1);
	map.AddLine(0, 256, 256, 256, 0);
	map.Finish();
	FLevelLocals& level = map.level;
	level.ClearPortals();
	level.rejectmatrix.Resize(1);
	level.rejectmatrix[0] = 0x5;
	level.FinalizePortals();
	for (const sector_t& sector : level.sectors) EXPECT_EQ(sector.PortalGroup, 0);
	EXPECT_EQ(level.portalOffsets.groupCount, 1);
	EXPECT_EQ(level.portalOffsets.entries.Size(), 1u);
	EXPECT_EQ(level.rejectmatrix.Size(), 1u);
	EXPECT_FALSE(level.portalCells.hasPortalLines);

	FPortalGroupArray out(1);
	EXPECT_FALSE(level.CollectConnectedGroups(0, TVector3<double>(10, 10, 0), 56, 16, out));
	EXPECT_TRUE(out.inited);
	EXPECT_EQ(out.Size(), 0u);
	ASSERT_EQ(level.groupVisitMask.Size(), 1u);
	EXPECT_EQ(level.groupVisitMask[0], 1u);
}

TEST(PortalGroupTest, LinkedLinePortalsJoinTwoGroups)
{
	LinkedRooms rooms;
	FLevelLocals& level = rooms.map.level;
	EXPECT_EQ(rooms.map.Sector(0)->PortalGroup, 1);
	EXPECT_EQ(rooms.map.Sector(1)->PortalGroup, 1);
	EXPECT_EQ(rooms.map.Sector(2)->PortalGroup, 2);
	EXPECT_EQ(rooms.map.Sector(3)->PortalGroup, 2);
	ASSERT_EQ(level.portalOffsets.groupCount, 3);
	EXPECT_EQ(level.linkedLinePortals.Size(), 2u);
	const FPortalOffset& there = level.portalOffsets.Entry(1, 2);
	EXPECT_TRUE(there.valid);
	EXPECT_EQ(there.delta.X, 744);
	EXPECT_EQ(there.derivedInPass, 0);
	EXPECT_EQ(level.Displacement(2, 1).X, -744);
	EXPECT_EQ(level.Displacement(1, 1).X, 0);
	EXPECT_EQ(level.Displacement(1, 7).X, 0);
	EXPECT_TRUE(level.portalCells.hasPortalLines);

	// A box across A's portal reaches B.
	FPortalGroupArray out;
	EXPECT_TRUE(level.CollectConnectedGroups(1, TVector3<double>(240, 128, 0), 56, 32, out));
	ASSERT_EQ(out.Size(), 1u);
	EXPECT_EQ(out[0], 2);
	FPortalGroupArray far;
	EXPECT_FALSE(level.CollectConnectedGroups(1, TVector3<double>(0, 128, 0), 56, 32, far));
}

TEST(PortalGroupTest, OffsetPositionsThroughLinkedLines)
{
	LinkedRooms rooms;
	FLevelLocals& level = rooms.map.level;
	// No portal line near the start cell: no traversal at all.
	const int before = validcount;
	DVector2 moved = level.GetPortalOffsetPosition(-450, 40, 100, 0);
	EXPECT_EQ(moved.X, -350);
	EXPECT_EQ(moved.Y, 40);
	EXPECT_EQ(validcount, before);
	// A long move walks the blockmap even so.
	moved = level.GetPortalOffsetPosition(-450, 40, -300, 0);
	EXPECT_EQ(moved.X, -750);
	EXPECT_NE(validcount, before);
	// Across the portal: shifted by its displacement.
	moved = level.GetPortalOffsetPosition(200, 128, 100, 0);
	EXPECT_EQ(moved.X, 1044);
	EXPECT_EQ(moved.Y, 128);
}

TEST(PortalGroupTest, PortalsThatLeadIntoEachOtherEndTheMove)
{
	// Line 0's portal lands on line 2 and line 2's back on line 0, each time
	// heading through the other.
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 256, 0);
	map.AddLine(512, -256, 512, 0, 0);
	map.AddLine(512, 0, 512, 256, 0);
	map.AddLine(0, -256, 0, 0, 0);
	map.Finish();
	for (auto [from, to, dx] : { std::tuple { 0, 1, 512. }, std::tuple { 2, 3, -512. } })
	{
		FLinePortal* portal = map.LinePortal(from, to, LinePortalType::Linked);
		portal->mFlags = PORTF_TYPEINTERACTIVE;
		portal->mDisplacement = { dx, 0 };
	}
	map.level.BuildPortalBlockmap();
	const DVector2 moved = map.level.GetPortalOffsetPosition(50, 100, -100, 0);
	EXPECT_EQ(moved.X, -50);
	EXPECT_EQ(moved.Y, 100);
}

// Three separate rooms stacked through linked sector portals, 0 below 1
// below 2, each 1000 units east of the last.
struct StackedRooms
{
	LevelBuilder map;

	StackedRooms()
	{
		for (int i = 0; i < 3; i++)
		{
			map.AddSector(0, 128);
			map.Box(i * 1000, 0, i * 1000 + 256, 256, i);
		}
		map.Finish();
		FLevelLocals& level = map.level;
		// Two partitions, at x = 600 and x = 1600, tell the rooms apart.
		const auto leaf = [&level](unsigned i) { return reinterpret_cast<void*>(uintptr_t(&level.subsectors[i]) | 1); };
		level.nodes.Resize(2);
		for (unsigned n = 0; n < 2; n++)
		{
			node_t& node = level.nodes[n];
			node.x = (n == 0 ? 600 : 1600) << 16;
			node.dy = 64 << 16;
			node.len = 64;
		}
		level.nodes[0].children[0] = leaf(1);
		level.nodes[0].children[1] = leaf(0);
		level.nodes[1].children[0] = leaf(2);
		level.nodes[1].children[1] = &level.nodes[0];
		level.headgamenode = &level.nodes[1];
		level.ClearPortals();
		Link(0, sector_t::ceiling, 1, 1000);
		Link(1, sector_t::floor, 0, -1000);
		Link(1, sector_t::ceiling, 2, 1000);
		Link(2, sector_t::floor, 1, -1000);
	}

	void Link(int from, int plane, int to, double dx)
	{
		map.Sector(from)->Portals[plane] = int(map.level.GetPortal(SectorPortalType::Linked, plane, map.Sector(from),
			map.Sector(to), { dx, 0 }));
	}
};

TEST(PortalGroupTest, GroupsReachedThroughAnotherAreClosed)
{
	StackedRooms rooms;
	FLevelLocals& level = rooms.map.level;
	level.rejectmatrix.Resize(2);
	level.FinalizePortals();
	ASSERT_EQ(level.portalOffsets.groupCount, 4);
	EXPECT_EQ(level.rejectmatrix.Size(), 0u);
	const FPortalOffset& across = level.portalOffsets.Entry(1, 3);
	EXPECT_TRUE(across.valid);
	EXPECT_EQ(across.delta.X, 2000);
	EXPECT_EQ(across.derivedInPass, 1);
	EXPECT_EQ(level.portalOffsets.Entry(3, 1).delta.X, -2000);
	EXPECT_EQ(level.portalOffsets.Entry(3, 1).derivedInPass, 1);
	EXPECT_EQ(level.portalOffsets.Entry(1, 2).derivedInPass, 0);
	// Linked planes are marked, and so are their sectors' lines.
	EXPECT_EQ(rooms.map.Sector(1)->planes[sector_t::floor].Flags & 0x100, 0x100);
	EXPECT_EQ(rooms.map.Sector(1)->planes[sector_t::ceiling].Flags & 0x100, 0x100);
	EXPECT_NE(rooms.map.Line(4)->flags & ML_PORTALCONNECT, 0u);

	// Upward from the bottom room through both ceilings.
	FPortalGroupArray out(1);
	EXPECT_TRUE(level.CollectConnectedGroups(1, TVector3<double>(128, 128, 0), 1000, 16, out));
	ASSERT_EQ(out.Size(), 2u);
	EXPECT_EQ(out[0], 2 | FPortalGroupArray::UPPER);
	EXPECT_EQ(out[1], 3 | FPortalGroupArray::UPPER);

	::Level = &level;
	level.MapName = "MAP07";
	PrintCapture printed;
	FConsoleCommand* dump = FConsoleCommand::FindByName("dumplinktable");
	ASSERT_NE(dump, nullptr);
	FCommandLine argv("dumplinktable");
	dump->Run(argv, 0);
	::Level = nullptr;
	const std::string row1 = "\x1c" "D(     0,      0)\x1c" "C(  1000,      0)\x1c" "D(  2000,      0)\n";
	EXPECT_TRUE(Contains(printed, "Portal displacements for MAP07:\n"));
	EXPECT_TRUE(Contains(printed, row1)) << printed.Text();
}

TEST(PortalGroupTest, MapFaultsDowngradeTheirPortals)
{
	{
		// A second portal between the same groups with another offset.
		StackedRooms rooms;
		rooms.Link(0, sector_t::floor, 1, 500);
		PrintCapture printed;
		rooms.map.level.FinalizePortals();
		EXPECT_TRUE(Contains(printed, "Portal between sectors 0 and 1 has displacement mismatch and will be disabled\n"));
		EXPECT_EQ(rooms.map.level.sectorPortals[unsigned(rooms.map.Sector(0)->Portals[sector_t::floor])].mType,
			SectorPortalType::Portal);
		EXPECT_EQ(rooms.map.level.portalOffsets.Entry(1, 2).delta.X, 1000);
	}
	{
		StackedRooms rooms;
		rooms.map.Sector(1)->floorplane.normal.X = 0.1;
		PrintCapture printed;
		rooms.map.level.FinalizePortals();
		EXPECT_TRUE(Contains(printed, "Portal on floor of sector 1 is sloped and will be disabled\n"));
		EXPECT_EQ(rooms.map.Sector(1)->Portals[sector_t::floor], 0);
	}
	{
		LevelBuilder map;
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(0, 0, 0, 256, 0, 1);
		map.Finish();
		map.LinePortal(0, -1, LinePortalType::Linked);
		PrintCapture printed;
		map.level.FinalizePortals();
		EXPECT_TRUE(Contains(printed, "Linked portal on line 0 is unconnected and will be disabled\n"));
		EXPECT_EQ(map.Line(0)->portalindex, -1);
		EXPECT_EQ(map.level.linePortals[0].mType, LinePortalType::Visual);
		EXPECT_EQ(map.level.portalOffsets.groupCount, 1);
	}
}

TEST(PortalGroupTest, TooManyGroupsDisableTheLinks)
{
	LevelBuilder map;
	for (int i = 0; i < 1100; i++) map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 256, 0);
	map.Finish();
	FLevelLocals& level = map.level;
	level.ClearPortals();
	for (int i = 0; i < 1100; i += 2)
	{
		map.Sector(i)->Portals[sector_t::ceiling] = int(level.GetPortal(SectorPortalType::Linked, sector_t::ceiling,
			map.Sector(i), map.Sector(i + 1), { 1000, 0 }));
	}
	PrintCapture printed;
	level.FinalizePortals();
	EXPECT_TRUE(Contains(printed, "This map has 1100 portal groups, more than the limit of 1024; its linked portals are disabled\n"));
	EXPECT_EQ(level.portalOffsets.groupCount, 1);
	EXPECT_EQ(level.portalOffsets.entries.Size(), 1u);
	for (const sector_t& sector : level.sectors)
	{
		EXPECT_EQ(sector.PortalGroup, 0);
		EXPECT_EQ(sector.planes[sector_t::ceiling].Flags & 0x100, 0);
	}
	for (unsigned i = 2; i < level.sectorPortals.Size(); i++) EXPECT_EQ(level.sectorPortals[i].mType, SectorPortalType::Portal);
}

TEST(PortalGroupTest, ScriptsReadTheTableAndThePlaneDisplacements)
{
	LinkedRooms rooms;
	FLevelLocals& level = rooms.map.level;
	const auto call = [](const char* cls, const char* name, std::initializer_list<VMValue> args, void* result) {
		const NativeFunctionRecord* record = actortest::FindNativeRecord(cls, name);
		EXPECT_NE(record, nullptr) << name;
		std::vector<VMValue> params(args);
		VMReturn ret(static_cast<void**>(result));
		return record != nullptr ? record->Entry(params.data(), int(params.size()), &ret, 1) : 0;
	};
	double delta[2] = { -1, -1 };
	EXPECT_EQ(call("FLevelLocals", "GetDisplacement", { VMValue(static_cast<void*>(&level)), 1, 2 }, delta), 1);
	EXPECT_EQ(delta[0], 744);
	EXPECT_EQ(delta[1], 0);
	call("FLevelLocals", "GetDisplacement", { VMValue(static_cast<void*>(&level)), 2, 9 }, delta);
	EXPECT_EQ(delta[0], 0);
	int count = 0;
	EXPECT_EQ(call("FLevelLocals", "GetPortalGroupCount", { VMValue(static_cast<void*>(&level)) }, &count), 1);
	EXPECT_EQ(count, 3);

	sector_t* sector = rooms.map.Sector(2);
	sector->Portals[sector_t::ceiling] =
		int(level.GetPortal(SectorPortalType::Portal, sector_t::ceiling, sector, rooms.map.Sector(0), { 12, 34 }));
	call("_Sector", "GetPortalDisplacement", { VMValue(static_cast<void*>(sector)), 1 }, delta);
	EXPECT_EQ(delta[0], 12);
	EXPECT_EQ(delta[1], 34);
	int index = -1;
	EXPECT_EQ(call("FLevelLocals", "GetSkyboxPortal", { VMValue(static_cast<void*>(&level)), VMValue(static_cast<void*>(nullptr)) }, &index), 1);
	EXPECT_EQ(index, 1);
}

} // namespace
