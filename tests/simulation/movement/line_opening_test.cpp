// Line openings: the gap a line leaves at a point, across sloped floors and
// linked floor portals.

#include <gtest/gtest.h>

#include "level/terrain.h"
#include "support/level_builder.h"
#include "simulation/movement/world_links.h"

using testsupport::LevelBuilder;

namespace
{

constexpr double Sentinel = -12345;

FLineOpening SentinelOpening()
{
	FLineOpening open;
	open.top = open.bottom = open.range = open.lowerfloor = Sentinel;
	open.floorsector = open.ceilingsector = nullptr;
	open.floorterrain = 77;
	open.portalfloors = 0xEE;
	return open;
}

// Front sector 0 (floor 0, ceiling 128), back sector 1 (floor 16, ceiling 100)
// across a line along the y axis; sector 2 lies below a portal, 1000 units
// east, with its floor at -64.
struct PortalMap
{
	LevelBuilder map;
	PortalMap()
	{
		map.AddSector(0, 128);
		map.AddSector(16, 100);
		map.AddSector(-64, 16);
		map.AddLine(0, 0, 0, 128, 0, 1, ML_PORTALCONNECT);
		map.AddLine(1000, 0, 1000, 128, 2);
		map.SplitAtX(500, 1, 2);
		map.Finish();
	}
};

TEST(LineOpeningTest, OneSidedLineWritesOnlyTheRange)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 128, 0);
	map.Finish();
	FLineOpening open = SentinelOpening();
	P_LineOpening(open, nullptr, map.Line(0), { 0, 64 });
	EXPECT_EQ(open.range, 0);
	EXPECT_EQ(open.top, Sentinel);
	EXPECT_EQ(open.bottom, Sentinel);
	EXPECT_EQ(open.lowerfloor, Sentinel);
	EXPECT_EQ(open.floorterrain, 77);
	EXPECT_EQ(open.portalfloors, 0xEE);
}

TEST(LineOpeningTest, PlainTwoSidedLine)
{
	PortalMap fixture;
	FLineOpening open = SentinelOpening();
	P_LineOpening(open, nullptr, fixture.map.Line(0), { 0, 64 });
	EXPECT_EQ(open.top, 100);
	EXPECT_EQ(open.bottom, 16);
	EXPECT_EQ(open.range, 84);
	EXPECT_EQ(open.lowerfloor, 0);
	EXPECT_EQ(open.floorsector, fixture.map.Sector(1));
	EXPECT_EQ(open.ceilingsector, fixture.map.Sector(1));
	EXPECT_EQ(open.portalfloors, 0);
	EXPECT_FALSE(open.touchmidtex);
}

// The floor's terrain: the plane's own when set, else its flat's, else the
// default terrain.
TEST(LineOpeningTest, FloorTerrainComesFromThePlaneOrItsFlat)
{
	PortalMap fixture;
	sector_t* back = fixture.map.Sector(1);
	constexpr unsigned flat = 3;
	back->SetTexture(sector_t::floor, FTextureID(int(flat)));
	const TArray<uint16_t> savedTable = FlatTerrainTable;
	const int savedDefault = DefaultTerrain;
	FlatTerrainTable.Clear();
	for (unsigned i = 0; i <= flat; i++) FlatTerrainTable.Push(0xFFFF);
	DefaultTerrain = 5;

	const struct
	{
		uint16_t flatTerrain;
		int planeTerrain;
		int expected;
	} cases[] = { { 0xFFFF, -1, 5 }, { 3, -1, 3 }, { 3, 9, 9 } };
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.expected);
		FlatTerrainTable[flat] = c.flatTerrain;
		back->terrainnum[sector_t::floor] = c.planeTerrain;
		FLineOpening open = SentinelOpening();
		P_LineOpening(open, nullptr, fixture.map.Line(0), { 0, 64 });
		EXPECT_EQ(open.floorterrain, c.expected);
	}
	FlatTerrainTable = savedTable;
	DefaultTerrain = savedDefault;
}

TEST(LineOpeningTest, LinkedFloorPortals)
{
	struct Case
	{
		const char* name;
		bool frontPortal, backPortal;
		int flags;
		int portalfloors;
		double bottom, lowerfloor;
		bool bottomFromFront;
	};
	const Case cases[] = {
		// The back floor is open below: the front gives the bottom and the
		// drop-off is the floor found under the portal.
		{ "back portal", false, true, 0, 2, 0, -64, true },
		{ "back portal, no drop-off search", false, true, FFCF_NODROPOFF, 2, 0, Sentinel, true },
		// Both open: the back wins the tie and the front's drop-off is found
		// below the front portal.
		{ "both portals", true, true, 0, 3, -3.4028234663852886e38, -64, false },
		{ "portals ignored", false, true, FFCF_NOPORTALS, 0, 16, 0, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		PortalMap fixture;
		if (c.frontPortal) fixture.map.LinkedPortal(0, 0, 0, 1000, 0);
		if (c.backPortal) fixture.map.LinkedPortal(1, 0, 16, 1000, 0);
		FLineOpening open = SentinelOpening();
		P_LineOpening(open, nullptr, fixture.map.Line(0), { 0, 64 }, nullptr, c.flags);
		EXPECT_EQ(open.portalfloors, c.portalfloors);
		EXPECT_EQ(open.bottom, c.bottom);
		EXPECT_EQ(open.lowerfloor, c.lowerfloor);
		EXPECT_EQ(open.floorsector, fixture.map.Sector(c.bottomFromFront ? 0 : 1));
	}
}

TEST(LineOpeningTest, NearTieBetweenLevelAndSlopedFloor)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 128, 0, 1);
	map.Finish();
	// The back floor rises gently eastward: 1/512 above the front at x = 0.
	secplane_t& back = map.Sector(1)->floorplane;
	back.normal = { -1. / 1024, 0, 1 };
	back.D = -1. / 512;
	back.negiC = -1;
	const DVector2 ref { 1, 64 };

	FLineOpening withRef = SentinelOpening();
	P_LineOpening(withRef, nullptr, map.Line(0), { 0, 64 }, &ref);
	EXPECT_EQ(withRef.floorsector, map.Sector(0));
	EXPECT_EQ(withRef.bottom, 0);

	FLineOpening withoutRef = SentinelOpening();
	P_LineOpening(withoutRef, nullptr, map.Line(0), { 0, 64 });
	EXPECT_EQ(withoutRef.floorsector, map.Sector(1));
	EXPECT_DOUBLE_EQ(withoutRef.bottom, 1. / 512);
}

TEST(LineOpeningTest, OnlyThreeDeeFloorsLeavesThePlanesOpen)
{
	PortalMap fixture;
	FLineOpening open = SentinelOpening();
	P_LineOpening(open, nullptr, fixture.map.Line(0), { 0, 64 }, nullptr, FFCF_ONLY3DFLOORS);
	EXPECT_EQ(open.top, LINEOPEN_MAX);
	EXPECT_EQ(open.bottom, -LINEOPEN_MAX);
	EXPECT_EQ(open.range, LINEOPEN_MAX);
	EXPECT_EQ(open.floorterrain, -1);
	EXPECT_EQ(open.frontfloor.D, LINEOPEN_MAX);
}

TEST(LineOpeningTest, ReferencePointIsTheClosestPointOfASlopedLine)
{
	LevelBuilder map;
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddLine(0, 0, 0, 128, 0, 1);
	map.Finish();
	const DVector2 flat = P_LineOpeningReferencePoint(map.Line(0), { 30, 200 });
	EXPECT_EQ(flat.X, 30);
	EXPECT_EQ(flat.Y, 200);
	map.Sector(1)->floorplane.normal.X = 0.01;
	const DVector2 clamped = P_LineOpeningReferencePoint(map.Line(0), { 30, 200 });
	EXPECT_EQ(clamped.X, 0);
	EXPECT_EQ(clamped.Y, 128);
	const DVector2 inside = P_LineOpeningReferencePoint(map.Line(0), { -30, 40 });
	EXPECT_EQ(inside.X, 0);
	EXPECT_EQ(inside.Y, 40);
}

} // namespace
