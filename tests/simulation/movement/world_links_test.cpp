// Linking actors into the sector thing lists, the blockmap and the touching
// lists, and the render lists behind sector portals.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "level/sector_portals.h"
#include "simulation/movement/movement_actors.h"
#include "utility/engine_errors.h"

using testsupport::LevelBuilder;
using movementtest::MovementTest;

namespace
{

std::vector<sector_t*> Sectors(msecnode_t* list)
{
	std::vector<sector_t*> result;
	for (msecnode_t* node = list; node != nullptr; node = node->thingnext) result.push_back(node->sector);
	return result;
}

std::vector<msecnode_t*> Nodes(msecnode_t* list)
{
	std::vector<msecnode_t*> result;
	for (msecnode_t* node = list; node != nullptr; node = node->thingnext) result.push_back(node);
	return result;
}

std::vector<AActor*> ThingList(sector_t* sector)
{
	std::vector<AActor*> result;
	for (AActor* mobj = sector->thinglist; mobj != nullptr; mobj = mobj->snext) result.push_back(mobj);
	return result;
}

// Sector 0 west of x = 512, sector 1 east of it; the dividing line runs the
// whole height of the map, through several blockmap rows.
class WorldLinkTest : public MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		map.AddSector(0, 128);
		map.AddSector(8, 128);
		map.AddLine(0, 0, 0, 1024, 0);
		map.AddLine(0, 1024, 1024, 1024, 0);
		map.AddLine(1024, 1024, 1024, 0, 1);
		map.AddLine(1024, 0, 0, 0, 0);
		map.AddLine(512, 1024, 512, 0, 0, 1);
		map.SplitAtX(512, 0, 1);
		map.Finish();
	}

	LevelBuilder map;
};

TEST_F(WorldLinkTest, AnActorStraddlingALineTouchesBothSectorsOnce)
{
	// Box 400..624 x 100..324: the dividing line lies in three cell rows.
	AActor* mobj = Place(map, 500, 212, 112);
	EXPECT_EQ(mobj->Sector, map.Sector(0));
	std::vector<sector_t*> touched = Sectors(mobj->SectorNodes);
	ASSERT_EQ(touched.size(), 2u);
	EXPECT_NE(touched[0], touched[1]);
	for (int i = 0; i < 2; i++)
	{
		msecnode_t* head = static_cast<msecnode_t*>(map.Sector(i)->touching_thinglist);
		ASSERT_NE(head, nullptr);
		EXPECT_EQ(head->thing, mobj);
		EXPECT_EQ(head->listnext, nullptr);
	}
	EXPECT_EQ(ThingList(map.Sector(0)), std::vector<AActor*> { mobj });
	EXPECT_TRUE(ThingList(map.Sector(1)).empty());
}

TEST_F(WorldLinkTest, AnActorInsideOneSectorTouchesOnlyIt)
{
	AActor* mobj = Place(map, 700, 700, 20);
	EXPECT_EQ(mobj->Sector, map.Sector(1));
	EXPECT_EQ(Sectors(mobj->SectorNodes), std::vector<sector_t*> { map.Sector(1) });
}

TEST_F(WorldLinkTest, RelinkingAnUnmovedActorKeepsItsNodes)
{
	AActor* mobj = Place(map, 500, 212, 112);
	mobj->renderradius = 0;
	FLinkContext first;
	mobj->UnlinkFromWorld(&first);
	mobj->LinkToWorld(&first);
	const std::vector<msecnode_t*> nodes = Nodes(mobj->SectorNodes);
	const std::vector<msecnode_t*> renderNodes = Nodes(mobj->RenderSectorNodes);
	ASSERT_EQ(nodes.size(), 2u);
	ASSERT_EQ(renderNodes.size(), 2u);
	const size_t arenaNodes = P_SecnodeArenaCount();
	for (int i = 0; i < 3; i++)
	{
		FLinkContext context;
		mobj->UnlinkFromWorld(&context);
		EXPECT_EQ(mobj->SectorNodes, nullptr);
		mobj->LinkToWorld(&context);
		EXPECT_EQ(Nodes(mobj->SectorNodes), nodes);
		EXPECT_EQ(Nodes(mobj->RenderSectorNodes), renderNodes);
	}
	EXPECT_EQ(P_SecnodeArenaCount(), arenaNodes);
}

TEST_F(WorldLinkTest, MovingOffTheLineDropsTheOtherSector)
{
	AActor* mobj = Place(map, 500, 212, 112);
	FLinkContext context;
	mobj->UnlinkFromWorld(&context);
	mobj->pos.X = 200;
	mobj->LinkToWorld(&context);
	EXPECT_EQ(Sectors(mobj->SectorNodes), std::vector<sector_t*> { map.Sector(0) });
	EXPECT_EQ(map.Sector(1)->touching_thinglist, nullptr);
}

TEST_F(WorldLinkTest, NoSectorNoBlockmapGetsOnlyItsLocation)
{
	AActor* mobj = Make(map, 700, 300, 20);
	mobj->flags |= MF_NOSECTOR | MF_NOBLOCKMAP;
	mobj->LinkToWorld(nullptr);
	EXPECT_EQ(mobj->Sector, map.Sector(1));
	EXPECT_EQ(mobj->subsector, &map.level.subsectors[1]);
	EXPECT_EQ(mobj->SectorNodes, nullptr);
	EXPECT_EQ(mobj->BlockNodeList, nullptr);
	EXPECT_EQ(mobj->snext, nullptr);
	EXPECT_TRUE(ThingList(map.Sector(1)).empty());
	EXPECT_EQ(mobj->PortalSectorNodes, nullptr);
}

TEST_F(WorldLinkTest, UnlinkingTwiceLeavesTheThingListIntact)
{
	AActor* first = Place(map, 100, 100, 16);
	AActor* second = Place(map, 200, 100, 16);
	AActor* third = Place(map, 300, 100, 16);
	ASSERT_EQ(ThingList(map.Sector(0)), (std::vector<AActor*> { third, second, first }));
	second->UnlinkFromWorld(nullptr);
	second->UnlinkFromWorld(nullptr);
	EXPECT_EQ(ThingList(map.Sector(0)), (std::vector<AActor*> { third, first }));
	EXPECT_EQ(first->sectorLinkPrev, &third->snext);
	EXPECT_EQ(second->SectorNodes, nullptr);
	EXPECT_EQ(second->BlockNodeList, nullptr);
	// And the twice-unlinked actor links back in normally.
	second->LinkToWorld(nullptr);
	EXPECT_EQ(ThingList(map.Sector(0)), (std::vector<AActor*> { second, third, first }));
}

TEST_F(WorldLinkTest, BlockmapChainCoversTheBoxInsideTheGrid)
{
	// Reaching past the west edge: only the cells inside are linked.
	AActor* mobj = Place(map, 10, 64, 60);
	std::vector<int> cells;
	for (FBlockNode* node = mobj->BlockNodeList; node != nullptr; node = node->chainnext)
	{
		EXPECT_EQ(node->actor, mobj);
		cells.push_back(node->cell);
	}
	EXPECT_EQ(cells, std::vector<int> { 0 });
	mobj->UnlinkFromWorld(nullptr);
	EXPECT_EQ(BlockmapCellHead(&map.level, 0), nullptr);
}

TEST_F(WorldLinkTest, SetOriginMovingKeepsTheInterpolationStart)
{
	AActor* mobj = Place(map, 100, 100, 16);
	mobj->Prev = TVector3<double>(1, 2, 3);
	mobj->SetOrigin(700, 100, 8, true);
	EXPECT_EQ(mobj->Sector, map.Sector(1));
	EXPECT_EQ(mobj->Prev.X, 1);
	EXPECT_EQ(mobj->floorz, 8);
	mobj->SetOrigin(200, 100, 0, false);
	EXPECT_EQ(mobj->Sector, map.Sector(0));
	EXPECT_EQ(mobj->Prev.X, 200);
	EXPECT_EQ(mobj->Prev.Y, 100);
	EXPECT_EQ(ThingList(map.Sector(1)).size(), 0u);
}

TEST_F(WorldLinkTest, FixMapthingPosPushesAThingOffAWall)
{
	// 10 units from the dividing line, in the east sector.
	AActor* mobj = Make(map, 522, 300, 20);
	mobj->flags4 |= MF4_FIXMAPTHINGPOS;
	mobj->LinkToWorld(nullptr, true);
	EXPECT_NEAR(mobj->pos.X, 532, 1e-3);
	EXPECT_NEAR(mobj->pos.Y, 300, 1e-3);
	EXPECT_EQ(mobj->Sector, map.Sector(1));
	EXPECT_EQ(mobj->Prev.X, mobj->pos.X);
}

TEST_F(WorldLinkTest, ALineWithoutAFrontSectorIsFatal)
{
	map.Line(4)->frontsector = nullptr;
	AActor* mobj = Make(map, 500, 212, 112);
	EXPECT_DEATH(
		{
			try
			{
				mobj->LinkToWorld(nullptr);
			}
			catch (const CFatalError& error)
			{
				fprintf(stderr, "%s", error.what());
			}
			std::abort();
		},
		"AddSecnode of 0 for MovementThing");
}

// Sector 0 is the room; its ceiling at 128 is a passable portal to sector 1
// (displaced 2000 east), whose ceiling at 256 leads on to sector 2 (a further
// 2000 east).
class RenderListTest : public MovementTest
{
protected:
	void Build(double secondPlane)
	{
		map.AddSector(0, 128);
		map.AddSector(128, secondPlane);
		map.AddSector(secondPlane, 512);
		map.Box(0, 0, 256, 256, 0);
		map.Box(2000, 0, 2256, 256, 1);
		map.Box(4000, 0, 4256, 256, 2);
		map.Finish();
		// Three leaves along x: the map gets a small tree of its own.
		map.level.nodes.Resize(2);
		node_t& west = map.level.nodes[0];
		west.x = 1000 << 16;
		west.dy = 64 << 16;
		west.children[0] = Leaf(1);
		west.children[1] = Leaf(0);
		node_t& root = map.level.nodes[1];
		root.x = 3000 << 16;
		root.dy = 64 << 16;
		root.children[0] = Leaf(2);
		root.children[1] = &map.level.nodes[0];
		map.LinkedPortal(0, 1, 128, 2000, 0);
		// Displacements count from the actor's own area.
		map.LinkedPortal(1, 1, secondPlane, 4000, 0);
	}

	void* Leaf(int index) { return reinterpret_cast<void*>(uintptr_t(&map.level.subsectors[unsigned(index)]) | 1); }

	LevelBuilder map;
};

TEST_F(RenderListTest, StackedCeilingPortalsWithinReach)
{
	Build(160);
	// Top at 100: the lower plane is 28 above, the upper one 60.
	AActor* mobj = Place(map, 128, 128, 16, 44, 56);
	ASSERT_EQ(mobj->Sector, map.Sector(0));
	EXPECT_EQ(Sectors(mobj->PortalSectorNodes), (std::vector<sector_t*> { map.Sector(2), map.Sector(1) }));
	mobj->ClearRenderSectorList();
	EXPECT_EQ(mobj->PortalSectorNodes, nullptr);
	EXPECT_EQ(FSectorPortalList::Head(map.Sector(1)), nullptr);
}

TEST_F(RenderListTest, ASecondPlaneOutOfReachIsLeftOut)
{
	Build(200);
	AActor* mobj = Place(map, 128, 128, 16, 44, 56);
	EXPECT_EQ(Sectors(mobj->PortalSectorNodes), std::vector<sector_t*> { map.Sector(1) });
	mobj->UnlinkFromWorld(nullptr);
	EXPECT_EQ(mobj->PortalSectorNodes, nullptr);
	EXPECT_EQ(FSectorPortalList::Head(map.Sector(1)), nullptr);
}

// The lists an actor holds are rebuilt, here emptied, when its sector's
// portal closes, though nothing is left to add.
TEST_F(RenderListTest, ListsLeftFromAnOpenPortalAreEmptiedWhenItCloses)
{
	Build(160);
	AActor* mobj = Place(map, 128, 128, 16, 44, 56);
	ASSERT_NE(mobj->PortalSectorNodes, nullptr);
	map.Sector(0)->planes[sector_t::ceiling].Flags &= ~PLANEF_LINKED;
	mobj->UpdateRenderSectorList();
	EXPECT_EQ(mobj->PortalSectorNodes, nullptr);
	EXPECT_EQ(FSectorPortalList::Head(map.Sector(1)), nullptr);
	EXPECT_EQ(FSectorPortalList::Head(map.Sector(2)), nullptr);
	// Opened again, the next update finds both planes.
	map.Sector(0)->planes[sector_t::ceiling].Flags |= PLANEF_LINKED;
	mobj->UpdateRenderSectorList();
	EXPECT_EQ(Sectors(mobj->PortalSectorNodes), (std::vector<sector_t*> { map.Sector(2), map.Sector(1) }));
}

} // namespace

TEST_F(WorldLinkTest, LevelTearDownForgetsThePortalTouchingLists)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.Box(0, 0, 256, 256, 0);
	map.Finish();
	map.level.linePortals.Push(FLinePortal());
	const FLinePortal* portal = &map.level.linePortals[0];
	AActor* mobj = Make(map, 64, 64, 16);
	portnode_t* node = P_AddPortalnode(&map.level.linePortals[0], mobj, nullptr);
	ASSERT_EQ(FPortalLineList::Head(portal), node);
	// The level's tear-down clears the records, then the lists keyed by them.
	map.level.ClearLevelData(false);
	P_ClearTouchingSideTables();
	// A record of the next level may sit at the same address.
	EXPECT_EQ(FPortalLineList::Head(portal), nullptr);
}

TEST_F(WorldLinkTest, ActorsNearAPortalLineJoinItsRenderList)
{
	// Room 0 west of line 0 (x = 256), whose linked portal leads to line 1.
	LevelBuilder rooms;
	rooms.AddSector(0, 128);
	rooms.AddSector(0, 128);
	rooms.AddSector(0, 128);
	rooms.AddSector(0, 128);
	rooms.AddLine(256, 256, 256, 0, 0, 1);
	rooms.AddLine(1000, 0, 1000, 256, 2, 3);
	rooms.AddLine(-512, 0, -512, 256, 0);
	rooms.Finish();
	rooms.LinePortal(0, 1, LinePortalType::Linked);
	rooms.LinePortal(1, 0, LinePortalType::Linked);
	rooms.level.FinalizePortals();

	AActor* near = Make(rooms, 240, 128, 16);
	near->Sector = rooms.Sector(0);
	near->UpdateRenderSectorList();
	ASSERT_NE(near->PortalLineNodes, nullptr);
	EXPECT_EQ(near->PortalLineNodes->portal, &rooms.level.linePortals[0]);
	EXPECT_EQ(FPortalLineList::Head(&rooms.level.linePortals[0])->thing, near);
	EXPECT_EQ(FPortalLineList::Head(&rooms.level.linePortals[1]), nullptr);

	// 24 units of reach do not make it to the line from 40 units away.
	AActor* far = Make(rooms, 216, 128, 16);
	far->Sector = rooms.Sector(0);
	far->UpdateRenderSectorList();
	EXPECT_EQ(far->PortalLineNodes, nullptr);
	near->ClearRenderLineList();
	EXPECT_EQ(FPortalLineList::Head(&rooms.level.linePortals[0]), nullptr);
}
