// Portals from line specials and stacked-sector marker things.
#include <gtest/gtest.h>

#include <string>

#include "world/actor.h"
#include "support/line_action_setup_support.h"
#include "support/print_capture.h"

using namespace testsupport;

namespace
{

class PortalSetup : public setuptest::LoadedMap
{
protected:
	// Two rooms side by side.
	void TwoRooms()
	{
		MapBuilder map(MapBuilder::Hexen);
		map.room(0, 0, 128, 128);
		map.room(256, 0, 128, 128);
		LoadMap(map);
		level().ClearPortals();
	}

	AActor* Spawn(PClassActor* cls, double x, double y, int tid)
	{
		auto* thing = static_cast<AActor*>(cls->CreateNew());
		thing->Level = &level();
		thing->pos.X = x;
		thing->pos.Y = y;
		thing->tid = tid;
		thing->Sector = level().PointInSubsector(x, y)->sector;
		level().Thinkers.Link(thing, 100);
		return thing;
	}
};

TEST_F(PortalSetup, QuickPortalsAreLinkedOnlyWithoutAFirstArgument)
{
	for (int arg : { 0, 1 })
	{
		TwoRooms();
		line_t& from = level().lines[2];
		line_t& to = level().lines[4];
		for (line_t* line : { &from, &to })
		{
			line->special = 301;
			line->args[0] = arg;
			level().tagManager.AddLineID(line->Index(), 7);
		}
		loader().SpawnLinePortal(&from);
		ASSERT_EQ(level().linePortals.Size(), 1u);
		const FLinePortal& portal = level().linePortals[0];
		EXPECT_EQ(from.portalindex, 0);
		EXPECT_EQ(portal.mOrigin, &from);
		EXPECT_EQ(portal.mDestination, &to);
		EXPECT_EQ(portal.mType, arg == 0 ? 3 : 0);
		EXPECT_EQ(portal.mAlign, 0);
		EXPECT_EQ(portal.mDefFlags, arg == 0 ? 15 : 1);
	}
}

TEST_F(PortalSetup, InteractivePortalsWithAnOffsetBecomeTeleporters)
{
	TwoRooms();
	line_t& line = level().lines[2];
	line.special = 156;
	line.args[0] = 9;
	line.args[2] = 2;
	line.args[3] = 1;
	PrintCapture capture;
	loader().SpawnLinePortal(&line);
	EXPECT_EQ(capture.Take(),
		"\034GWarning: z-offsetting not allowed for interactive portals. Changing line 2 to teleport-portal!\n");
	ASSERT_EQ(level().linePortals.Size(), 1u);
	EXPECT_EQ(level().linePortals[0].mType, 1);
	EXPECT_EQ(level().linePortals[0].mDefFlags, 7);
	EXPECT_EQ(level().linePortals[0].mAlign, 1);
	EXPECT_EQ(level().linePortals[0].mDestination, nullptr);
}

TEST_F(PortalSetup, AFloorKeepsItsPortalButTakesTheAlphaWhileACeilingStaysUntouched)
{
	TwoRooms();
	sector_t& sector = level().sectors[0];
	const unsigned first = level().GetPortal(2, 2, &sector, &level().sectors[1], { 256, 0 });
	sector.Portals[sector_t::floor] = int(first);
	sector.Portals[sector_t::ceiling] = int(first);
	const unsigned second = level().GetPortal(2, 2, &level().sectors[1], &sector, { -256, 0 });
	loader().SetPortal(&sector, 2, second, 0.25);
	EXPECT_EQ(sector.Portals[sector_t::floor], int(first));
	EXPECT_EQ(sector.planes[sector_t::floor].alpha, 0.25);
	EXPECT_EQ(sector.Portals[sector_t::ceiling], int(first));
	EXPECT_EQ(sector.planes[sector_t::ceiling].alpha, 1.0);

	sector_t& plain = level().sectors[1];
	loader().SetPortal(&plain, 2, second, 0.25);
	EXPECT_EQ(plain.Portals[sector_t::floor], int(second));
	EXPECT_EQ(plain.Portals[sector_t::ceiling], int(second));
	EXPECT_EQ(plain.planes[sector_t::ceiling].alpha, 0.25);
}

TEST_F(PortalSetup, StackMarkersWithOneIdPairUpWithOppositeDisplacements)
{
	PClassActor* stackPoint = Derive("StackPoint");
	PClassActor* upper = Derive("UpperStackLookOnly", stackPoint);
	PClassActor* lower = Derive("LowerStackLookOnly", stackPoint);
	TwoRooms();
	AActor* top = Spawn(upper, 64, 64, 5);
	AActor* bottom = Spawn(lower, 320, 32, 5);
	top->args[0] = 128;
	AActor* lonely = Spawn(upper, 80, 80, 0);
	loader().SetupPortals();

	const sector_t& room0 = level().sectors[0];
	const sector_t& room1 = level().sectors[1];
	const unsigned floorPortal = unsigned(room0.Portals[sector_t::floor]);
	const unsigned ceilingPortal = unsigned(room1.Portals[sector_t::ceiling]);
	ASSERT_LT(floorPortal, level().sectorPortals.Size());
	ASSERT_LT(ceilingPortal, level().sectorPortals.Size());
	const FSectorPortal& down = level().sectorPortals[floorPortal];
	const FSectorPortal& up = level().sectorPortals[ceilingPortal];
	EXPECT_EQ(down.mType, 1);
	EXPECT_EQ(up.mType, 1);
	EXPECT_EQ(down.mPartner, ceilingPortal);
	EXPECT_EQ(up.mPartner, floorPortal);
	EXPECT_EQ(down.mDisplacement.X, 256);
	EXPECT_EQ(down.mDisplacement.Y, -32);
	EXPECT_EQ(up.mDisplacement.X, -256);
	EXPECT_EQ(up.mDisplacement.Y, 32);
	EXPECT_EQ(down.mSkybox, nullptr);
	EXPECT_DOUBLE_EQ(room0.planes[sector_t::floor].alpha, 128 / 255.);
	EXPECT_EQ(bottom->target, top);
	EXPECT_EQ(lonely->special1, 0);
	// Two markers, two portals; the marker without an id made none.
	EXPECT_EQ(level().sectorPortals.Size(), 4u);
}

TEST_F(PortalSetup, SectorPortalLinesPairAnchorsWithPartners)
{
	TwoRooms();
	// Room 0's line 1 is the anchor, room 1's line 5 its partner; the
	// portal goes on the sectors with the anchor's tag.
	level().tagManager.AddSectorTag(0, 3);
	line_t& anchor = level().lines[1];
	line_t& partner = level().lines[5];
	anchor.special = partner.special = 57;
	anchor.args[0] = partner.args[0] = 3;
	anchor.args[1] = partner.args[1] = 0;
	anchor.args[2] = partner.args[2] = 0;
	partner.args[3] = 1;
	anchor.args[4] = 255;
	loader().SpawnSectorPortalLine(&anchor);
	const unsigned index = unsigned(level().sectors[0].Portals[sector_t::floor]);
	ASSERT_LT(index, level().sectorPortals.Size());
	const FSectorPortal& portal = level().sectorPortals[index];
	EXPECT_EQ(portal.mType, 2);
	EXPECT_EQ(portal.mOrigin, anchor.frontsector);
	EXPECT_EQ(portal.mDestination, partner.frontsector);
	EXPECT_EQ(portal.mDisplacement.X, 256);

	// A linked anchor for both planes makes nothing.
	const unsigned before = level().sectorPortals.Size();
	anchor.args[1] = partner.args[1] = 6;
	anchor.args[2] = partner.args[2] = 2;
	loader().SpawnSectorPortalLine(&anchor);
	EXPECT_EQ(level().sectorPortals.Size(), before);
}

TEST_F(PortalSetup, SkyCamerasGiveTheirPortalToTheSectorsTheirLineNames)
{
	PClassActor* skyCam = Derive("SkyCamCompat");
	TwoRooms();
	level().tagManager.AddSectorTag(1, 3);
	line_t& line = level().lines[1];
	line.special = 57;
	line.args[0] = 3;
	line.args[1] = 2;
	line.args[2] = 1;
	AActor* camera = Spawn(skyCam, 64, 64, 0);
	loader().SpawnSkybox(camera);
	const sector_t& room1 = level().sectors[1];
	const unsigned index = unsigned(room1.Portals[sector_t::ceiling]);
	ASSERT_LT(index, level().sectorPortals.Size());
	EXPECT_EQ(level().sectorPortals[index].mSkybox, camera);
	EXPECT_EQ(level().sectorPortals[index].mType, 0);
	EXPECT_EQ(room1.planes[sector_t::ceiling].alpha, 0.0);
	EXPECT_EQ(room1.Portals[sector_t::floor], 0);
	EXPECT_EQ(level().sectors[0].Portals[sector_t::ceiling], 0);
}

}
