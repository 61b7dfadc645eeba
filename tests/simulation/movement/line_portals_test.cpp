// Line portal records: completion after loading, re-targeting, the
// translations through them, clipping for the renderers, and the sector
// portal records the map loader asks for.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <string>

#include "objects/registration_sections.h"
#include "scripting/vm/natives.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/movement_actors.h"
#include "level/sector_portals.h"
#include "textures/palette.h"
#include "support/print_capture.h"

using movementtest::MovementTest;
using testsupport::LevelBuilder;

namespace
{

// Two rooms side by side, each with a two-sided wall into a closet behind
// it, so that a portal on the wall has a back sector: line 0 faces east at
// x = 0, line 1 faces west at x = 1024.
struct TwoRooms
{
	LevelBuilder map;

	TwoRooms()
	{
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.AddLine(0, 0, 0, 256, 0, 1);
		map.AddLine(1024, 256, 1024, 0, 2, 1);
		map.AddLine(256, 0, 256, 256, 0);
		map.Finish();
	}
};

TEST(LinePortalTest, ALinkedPairGetsItsDisplacementAndNoRotation)
{
	TwoRooms rooms;
	FLevelLocals& level = rooms.map.level;
	FLinePortal* there = rooms.map.LinePortal(0, 1, LinePortalType::Linked);
	rooms.map.LinePortal(1, 0, LinePortalType::Linked);
	there = &level.linePortals[0];
	level.UpdatePortal(there);
	EXPECT_EQ(there->mType, LinePortalType::Linked);
	EXPECT_EQ(there->mFlags, PORTF_TYPEINTERACTIVE);
	// Destination v2 (1024, 0) minus origin v1 (0, 0).
	EXPECT_EQ(there->mDisplacement.X, 1024);
	EXPECT_EQ(there->mDisplacement.Y, 0);
	EXPECT_EQ(there->mSinRot, 0);
	EXPECT_EQ(there->mCosRot, 1);
	EXPECT_EQ(there->mAngleDiff, 0);

	double x = 10, y = 20;
	P_TranslatePortalXY(rooms.map.Line(0), x, y);
	EXPECT_EQ(x, 1034);
	EXPECT_EQ(y, 20);
	// Only normalised.
	DAngle angle = DAngle::fromDeg(-90);
	P_TranslatePortalAngle(rooms.map.Line(0), angle);
	EXPECT_EQ(angle.Degrees(), 270);
}

TEST(LinePortalTest, UpdateDowngradesWhatTheMapCannotCarry)
{
	PrintCapture printed;
	TwoRooms rooms;
	FLevelLocals& level = rooms.map.level;
	// One-sided line 2 with a teleport portal.
	rooms.map.LinePortal(2, 1, LinePortalType::Teleport);
	// Linked from 0 to 1, but 1's portal leads back to 2.
	rooms.map.LinePortal(0, 1, LinePortalType::Linked);
	rooms.map.LinePortal(1, 2, LinePortalType::Linked);

	level.UpdatePortal(&level.linePortals[0]);
	EXPECT_EQ(level.linePortals[0].mType, LinePortalType::Visual);
	EXPECT_EQ(level.linePortals[0].mDefFlags, PORTF_VISIBLE);
	EXPECT_NE(printed.Text().find("\034GWarning: Traversable portals must have a back-sector and empty space behind "
								  "them (or be on a polyobject)! Changing line 2 to visual-portal!\n"),
		std::string::npos);

	level.UpdatePortal(&level.linePortals[1]);
	EXPECT_EQ(level.linePortals[1].mType, LinePortalType::Teleport);
	EXPECT_EQ(level.linePortals[1].mFlags & PORTF_INTERACTIVE, 0);
	EXPECT_EQ(level.linePortals[1].mDefFlags & PORTF_INTERACTIVE, 0);
	EXPECT_NE(printed.Text().find("\034GWarning: linked portal did not have matching reverse portal. Changing line 0 to "
								  "teleport-portal!\n"),
		std::string::npos);

	// A portal without a destination shows nothing.
	FLinePortal lonely;
	lonely.mOrigin = rooms.map.Line(0);
	lonely.mType = LinePortalType::Teleport;
	lonely.mDefFlags = PORTF_TYPETELEPORT;
	lonely.mFlags = 0xFF;
	level.UpdatePortal(&lonely);
	EXPECT_EQ(lonely.mFlags, 0);
}

TEST(LinePortalTest, ATeleportPortalTurnsPositionsVelocitiesAndAngles)
{
	TwoRooms rooms;
	FLevelLocals& level = rooms.map.level;
	rooms.map.LinePortal(0, 1, LinePortalType::Teleport);
	rooms.map.LinePortal(1, 0, LinePortalType::Teleport);
	level.UpdatePortal(&level.linePortals[0]);
	const FLinePortal& portal = level.linePortals[0];
	// Line 0 points north (90), line 1 south (-90): -90 - 90 + 180.
	EXPECT_EQ(portal.mAngleDiff, 0);
	EXPECT_NEAR(portal.mCosRot, 1, 1e-15);
	EXPECT_NEAR(portal.mSinRot, 0, 1e-15);

	const struct
	{
		double diff, in, out;
	} angles[] = { { 180, 270, 90 }, { 180, 90, 270 }, { 90, 300, 30 }, { 0, 359.9999999, 359.99999996 } };
	for (const auto& c : angles)
	{
		level.linePortals[0].mAngleDiff = c.diff;
		DAngle angle = DAngle::fromDeg(c.in);
		P_TranslatePortalAngle(rooms.map.Line(0), angle);
		EXPECT_NEAR(angle.Degrees(), c.out, 1e-7) << c.diff << " " << c.in;
		EXPECT_GE(angle.Degrees(), 0);
		EXPECT_LT(angle.Degrees(), 360);
	}

	// A quarter turn: the velocity turns with it.
	level.linePortals[0].mSinRot = 1;
	level.linePortals[0].mCosRot = 0;
	double vx = 3, vy = 4;
	P_TranslatePortalVXVY(rooms.map.Line(0), vx, vy);
	EXPECT_EQ(vx, -4);
	EXPECT_EQ(vy, 3);
	// Lines without a portal are left alone.
	double x = 5, y = 6;
	P_TranslatePortalXY(rooms.map.Line(2), x, y);
	P_TranslatePortalXY(nullptr, x, y);
	EXPECT_EQ(x, 5);
	EXPECT_EQ(y, 6);
}

// A portal on a polyobject's line turns as the line does: the polyobject
// code brings the rotation up to date once it has turned its lines, and a
// translation only reads it (render threads translate at once).
TEST(LinePortalTest, APolyobjectPortalTurnsWhenItsLinesAreUpdatedNotWhenTranslating)
{
	TwoRooms rooms;
	FLevelLocals& level = rooms.map.level;
	rooms.map.LinePortal(0, 1, LinePortalType::Teleport);
	rooms.map.LinePortal(1, 0, LinePortalType::Teleport);
	line_t* origin = rooms.map.Line(0);
	// The side of a polyobject's line.
	side_t side {};
	side.Flags = WALLF_POLYOBJ;
	side_t* savedSide = origin->sidedef[0];
	origin->sidedef[0] = &side;
	level.UpdatePortal(&level.linePortals[0]);
	const FLinePortal& portal = level.linePortals[0];
	ASSERT_NE(portal.mFlags & PORTF_POLYOBJ, 0);
	EXPECT_NEAR(portal.mCosRot, 1, 1e-15);

	// The line turned a quarter, as a polyobject turns it.
	origin->v2->set(origin->v1->fX() - 256, origin->v1->fY());
	origin->AdjustLine();
	double x = 10, y = 20;
	P_TranslatePortalXY(origin, x, y);
	EXPECT_NEAR(portal.mCosRot, 1, 1e-15) << "a translation leaves the record as it is";

	P_UpdatePolyobjectPortals(&level);
	EXPECT_NEAR(portal.mCosRot, 0, 1e-12);
	EXPECT_NEAR(std::fabs(portal.mSinRot), 1, 1e-12);
	EXPECT_EQ(std::fabs(portal.mAngleDiff), 90);
	// A portal on no polyobject keeps its rotation.
	EXPECT_NEAR(level.linePortals[1].mCosRot, 1, 1e-15);
	origin->sidedef[0] = savedSide;
}

TEST(LinePortalTest, HeightsFollowTheAlignedPlanes)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddSector(64, 256);
	map.AddLine(0, 0, 0, 256, 0, 1);
	map.AddLine(1024, 256, 1024, 0, 2, 1);
	map.Finish();
	map.LinePortal(0, 1, LinePortalType::Teleport);
	const struct
	{
		uint8_t align;
		double out;
	} cases[] = { { 0, 40 }, { 1, 104 }, { 2, 168 } };
	for (const auto& c : cases)
	{
		map.level.linePortals[0].mAlign = c.align;
		double z = 40;
		P_TranslatePortalZ(map.Line(0), z);
		EXPECT_EQ(z, c.out) << int(c.align);
	}
}

TEST(LinePortalTest, FindingAndChangingDestinations)
{
	TwoRooms rooms;
	FLevelLocals& level = rooms.map.level;
	level.tagManager.AddLineID(0, 5);
	level.tagManager.AddLineID(1, 5);
	level.tagManager.AddLineID(2, 7);
	level.tagManager.HashTags();
	rooms.map.Line(2)->special = 301;

	EXPECT_EQ(level.FindPortalDestination(rooms.map.Line(0), 0), nullptr);
	EXPECT_EQ(level.FindPortalDestination(rooms.map.Line(0), 5), rooms.map.Line(1));
	EXPECT_EQ(level.FindPortalDestination(rooms.map.Line(1), 5), rooms.map.Line(0));
	EXPECT_EQ(level.FindPortalDestination(rooms.map.Line(0), 5, 301), nullptr);
	EXPECT_EQ(level.FindPortalDestination(rooms.map.Line(0), 7, 301), rooms.map.Line(2));

	// Linked portals are never re-targeted.
	rooms.map.LinePortal(0, 1, LinePortalType::Linked);
	rooms.map.LinePortal(1, 0, LinePortalType::Linked);
	level.UpdatePortal(&level.linePortals[0]);
	ASSERT_EQ(level.linePortals[0].mType, LinePortalType::Linked);
	const FLinePortal before = level.linePortals[0];
	EXPECT_FALSE(level.ChangePortal(rooms.map.Line(0), 0, 7));
	EXPECT_EQ(level.linePortals[0].mDestination, before.mDestination);
	EXPECT_EQ(level.linePortals[0].mFlags, before.mFlags);
	// A line without a portal.
	EXPECT_FALSE(level.ChangePortalLine(rooms.map.Line(2), 5));

	// An interactive portal pointed at one that points back: both interactive.
	level.linePortals[0].mType = LinePortalType::Interactive;
	level.linePortals[1].mType = LinePortalType::Interactive;
	EXPECT_TRUE(level.ChangePortal(rooms.map.Line(0), 0, 5));
	EXPECT_EQ(level.linePortals[0].mDestination, rooms.map.Line(1));
	EXPECT_EQ(level.linePortals[0].mFlags, PORTF_TYPEINTERACTIVE);
	EXPECT_EQ(level.linePortals[1].mFlags, PORTF_TYPEINTERACTIVE);
	// Through the ids: line 1 (id 5) to id 0 loses its destination.
	EXPECT_TRUE(level.ChangePortal(rooms.map.Line(0), 5, 0));
	EXPECT_EQ(level.linePortals[0].mDestination, nullptr);
	EXPECT_EQ(level.linePortals[0].mFlags, 0);
}

TEST(LinePortalTest, ClippingAgainstAPortalLine)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	// The portal runs north along x = 0; points west of it lie on its
	// positive side.
	map.AddLine(0, 0, 0, 256, 0);
	map.AddLine(-64, 0, -64, 256, 0);   // wholly on the positive side
	map.AddLine(64, 0, 64, 256, 0);     // wholly on the negative side
	map.AddLine(0, 300, 0, 400, 0);     // on the portal's line
	map.AddLine(-64, 128, 64, 128, 0);  // crossing it in the middle
	map.AddLine(-64, 0, 64, 0, 0);      // crossing it at its first end
	map.Finish();
	const line_t* portal = map.Line(0);
	EXPECT_TRUE(P_ClipLineToPortal(map.Line(1), portal, { -500, 0 }));
	EXPECT_FALSE(P_ClipLineToPortal(map.Line(2), portal, { -500, 0 }));
	EXPECT_TRUE(P_ClipLineToPortal(map.Line(3), portal, { -500, 0 }));
	// The portal's ends lie on both sides of the crossing line: hidden from
	// either side.
	EXPECT_FALSE(P_ClipLineToPortal(map.Line(4), portal, { 0, -500 }));
	EXPECT_FALSE(P_ClipLineToPortal(map.Line(4), portal, { 0, 500 }));
	// One end on the crossing line: hidden only from the side the other end
	// lies on.
	EXPECT_TRUE(P_ClipLineToPortal(map.Line(5), portal, { 0, -500 }));
	EXPECT_FALSE(P_ClipLineToPortal(map.Line(5), portal, { 0, 500 }));
}

class SectorPortalRecordTest : public MovementTest
{
};

TEST_F(SectorPortalRecordTest, RecordsTheMapLoaderAsksFor)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.Box(0, 0, 256, 256, 0);
	map.Finish();
	FLevelLocals& level = map.level;
	level.ClearPortals();
	ASSERT_EQ(level.sectorPortals.Size(), 2u);

	EXPECT_EQ(level.GetSkyboxPortal(nullptr), 1u);
	EXPECT_EQ(level.sectorPortals.Size(), 2u);

	AActor* camera = Place(map, 64, 64, 8);
	const unsigned first = level.GetSkyboxPortal(camera);
	EXPECT_EQ(first, 2u);
	EXPECT_EQ(level.GetSkyboxPortal(camera), first);
	EXPECT_EQ(level.sectorPortals.Size(), 3u);
	EXPECT_EQ(level.sectorPortals[first].mType, SectorPortalType::SkyViewpoint);
	EXPECT_EQ(level.sectorPortals[first].mFlags, PORTSF_SKYFLATONLY);
	EXPECT_EQ(level.sectorPortals[first].mDestination, camera->Sector);
	PClassActor* compat = Derive("SkyCamCompat");
	AActor* old = static_cast<AActor*>(compat->CreateNew());
	EXPECT_EQ(level.sectorPortals[level.GetSkyboxPortal(old)].mFlags, 0);

	map.Sector(0)->SetPlaneTexZ(sector_t::ceiling, 96);
	const unsigned linked = level.GetPortal(SectorPortalType::Linked, sector_t::ceiling, map.Sector(0), map.Sector(1), { 512, 0 });
	EXPECT_EQ(level.sectorPortals[linked].mPlaneZ, 96);
	EXPECT_EQ(level.sectorPortals[linked].mDisplacement.X, 512);
	EXPECT_EQ(level.sectorPortals[linked].mOrigin, map.Sector(0));
	const unsigned plain = level.GetPortal(SectorPortalType::Portal, sector_t::floor, map.Sector(0), map.Sector(1), { 0, 0 });
	EXPECT_EQ(level.sectorPortals[plain].mPlaneZ, 3.4028234663852886e38);

	AActor* anchor = Place(map, 32, 32, 8);
	AActor* point = Place(map, 200, 200, 8);
	point->target = anchor;
	const unsigned stacked = level.GetStackPortal(point, sector_t::floor);
	EXPECT_EQ(level.sectorPortals[stacked].mType, SectorPortalType::StackedSector);
	EXPECT_EQ(level.sectorPortals[stacked].mOrigin, anchor->Sector);
	EXPECT_EQ(level.sectorPortals[stacked].mSkybox, point);
	EXPECT_EQ(level.sectorPortals[stacked].mPlaneZ, 3.4028234663852886e38);

	// A destroyed viewpoint is dropped: asking again makes a new record.
	camera->Flags |= FlagDestroyed;
	EXPECT_NE(level.GetSkyboxPortal(camera), first);
	EXPECT_EQ(level.sectorPortals[first].mSkybox, nullptr);
	camera->Flags &= ~FlagDestroyed;
}

TEST_F(SectorPortalRecordTest, UsablePortalsAndObstructedPlanes)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.Box(0, 0, 256, 256, 0);
	map.Finish();
	FLevelLocals& level = map.level;
	level.ClearPortals();
	sector_t* sector = map.Sector(0);

	// The default sky shows nothing without a viewpoint.
	EXPECT_EQ(sector->ValidatePortal(sector_t::ceiling), nullptr);
	AActor* camera = Place(map, 64, 64, 8);
	sector->Portals[sector_t::ceiling] = int(level.GetSkyboxPortal(camera));
	// Only where the plane shows the sky flat.
	const FTextureID savedSky = skyflatnum;
	skyflatnum = FTextureID(77);
	sector->SetTexture(sector_t::ceiling, FTextureID(5));
	EXPECT_EQ(sector->ValidatePortal(sector_t::ceiling), nullptr);
	sector->SetTexture(sector_t::ceiling, skyflatnum);
	EXPECT_EQ(sector->ValidatePortal(sector_t::ceiling), &level.sectorPortals[unsigned(sector->Portals[sector_t::ceiling])]);
	skyflatnum = savedSky;
	sector->SetTexture(sector_t::ceiling, skyflatnum);
	camera->Flags |= FlagDestroyed;
	EXPECT_EQ(sector->ValidatePortal(sector_t::ceiling), nullptr);
	EXPECT_EQ(level.sectorPortals[unsigned(sector->Portals[sector_t::ceiling])].mSkybox, nullptr);
	camera->Flags &= ~FlagDestroyed;

	sector->Portals[sector_t::floor] =
		int(level.GetPortal(SectorPortalType::Linked, sector_t::floor, sector, map.Sector(1), { 512, 0 }));
	EXPECT_NE(sector->ValidatePortal(sector_t::floor), nullptr);
	// A floor risen above its portal closes it, and opens it again when
	// it goes back down.
	sector->SetPlaneTexZ(sector_t::floor, 8);
	CheckPortalPlane(sector, sector_t::floor);
	EXPECT_EQ(sector->planes[sector_t::floor].Flags & PLANEF_OBSTRUCTED, PLANEF_OBSTRUCTED);
	EXPECT_EQ(sector->ValidatePortal(sector_t::floor), nullptr);
	sector->SetPlaneTexZ(sector_t::floor, 0);
	CheckPortalPlane(sector, sector_t::floor);
	EXPECT_EQ(sector->planes[sector_t::floor].Flags & PLANEF_OBSTRUCTED, 0);
	EXPECT_NE(sector->ValidatePortal(sector_t::floor), nullptr);
}

TEST(LinePortalTest, ScriptsSeeTheRecordsFields)
{
	std::map<std::string, std::pair<uintptr_t, uint32_t>> line, sector;
	AutoSegs::ClassFields.ForEach<NativeFieldRecord>([&](NativeFieldRecord* record) {
		if (std::string(record->ClassName) == "FLinePortal") line[record->FieldName] = { record->FieldOffset, record->FieldSize };
		if (std::string(record->ClassName) == "FSectorPortal") sector[record->FieldName] = { record->FieldOffset, record->FieldSize };
	});
	EXPECT_EQ(line.size(), 10u);
	EXPECT_EQ(sector.size(), 9u);
	EXPECT_EQ(line["mType"], std::make_pair(uintptr_t(offsetof(FLinePortal, mType)), uint32_t(1)));
	EXPECT_EQ(line["mCosRot"].first, offsetof(FLinePortal, mCosRot));
	EXPECT_EQ(line.count("mSpan"), 0u);
	EXPECT_EQ(sector["mPlaneZ"].first, offsetof(FSectorPortal, mPlaneZ));
	EXPECT_EQ(sector["mSkybox"].second, sizeof(AActor*));
}

} // namespace
