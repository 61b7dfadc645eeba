// Sloped planes from slope things, angles and vertex heights.
#include <gtest/gtest.h>

#include <string>

#include "level/gamedefs/editor_numbers.h"
#include "support/line_action_setup_support.h"
#include "support/print_capture.h"

using namespace testsupport;

namespace
{

class Slopes : public setuptest::LoadedMap
{
protected:
	FMapThing SlopeThing(int kind, double x, double y, double z, int arg0)
	{
		FMapThing thing;
		entry.Special = int16_t(kind);
		thing.info = &entry;
		thing.EdNum = 9500;
		thing.pos = { x, y, z };
		thing.args[0] = arg0;
		return thing;
	}

	EditorNumberEntry entry;
	TArray<int> noTable;
};

TEST_F(Slopes, PointToLineSlopeRisesFromTheLineToTheThing)
{
	MapBuilder map(MapBuilder::Hexen);
	map.room(0, 0, 128, 128);
	LoadMap(map);
	level().tagManager.AddLineID(0, 5);
	TArray<FMapThing> things;
	things.Push(SlopeThing(SMT_SlopeFloorPointLine, 64, 64, 32, 5));
	loader().SpawnSlopeMakers(things, noTable);
	const secplane_t& floor = level().sectors[0].floorplane;
	EXPECT_NEAR(floor.ZatPoint(0, 10), 0, 1e-9);
	EXPECT_NEAR(floor.ZatPoint(64, 100), 32, 1e-9);
	EXPECT_NEAR(floor.ZatPoint(128, 0), 64, 1e-9);
	EXPECT_GT(floor.normal.Z, 0);
	EXPECT_EQ(things[0].EdNum, 0);
}

TEST_F(Slopes, AThingOnItsLineIsReportedOnceAndLaterLinesStayFlat)
{
	MapBuilder map(MapBuilder::Hexen);
	map.room(0, 0, 128, 128);
	map.room(256, 0, 128, 128);
	LoadMap(map);
	level().tagManager.AddLineID(0, 5);
	level().tagManager.AddLineID(4, 5);
	TArray<FMapThing> things;
	things.Push(SlopeThing(SMT_SlopeFloorPointLine, 0, 64, 0, 5));
	PrintCapture capture;
	loader().SpawnSlopeMakers(things, noTable);
	EXPECT_EQ(capture.Take(), "Slope thing at (0.000000,64.000000) lies directly on its target line.\n");
	EXPECT_FALSE(level().sectors[0].floorplane.isSlope());
	EXPECT_FALSE(level().sectors[1].floorplane.isSlope());
}

TEST_F(Slopes, AngleSlopesClampTheirPitch)
{
	MapBuilder map(MapBuilder::Hexen);
	map.room(0, 0, 128, 128);
	LoadMap(map);
	const DVector3 at { 64, 64, 0 };
	const auto normalFor = [&](int zAngle, bool ceiling) {
		secplane_t plane;
		loader().SetSlope(&plane, ceiling, 30, zAngle, at);
		return plane.normal;
	};
	for (bool ceiling : { false, true })
	{
		EXPECT_EQ(normalFor(0, ceiling).X, normalFor(1, ceiling).X);
		EXPECT_EQ(normalFor(0, ceiling).Z, normalFor(1, ceiling).Z);
		EXPECT_EQ(normalFor(200, ceiling).X, normalFor(179, ceiling).X);
		EXPECT_EQ(normalFor(200, ceiling).Z, normalFor(179, ceiling).Z);
	}
	EXPECT_GT(normalFor(45, false).Z, 0);
	EXPECT_LT(normalFor(45, true).Z, 0);
}

TEST_F(Slopes, TheOverflowOptionWrapsTheSixteenSixteenProducts)
{
	MapBuilder map(MapBuilder::Hexen);
	map.room(0, 0, 128, 128);
	LoadMap(map);
	secplane_t plain, wrapped;
	loader().SetSlope(&plain, false, 45, 30, { 0, 0, 0 });
	level().forcedbcompatflags |= BCOMPATF_SETSLOPEOVERFLOW;
	loader().SetSlope(&wrapped, false, 45, 30, { 0, 0, 0 });
	// cos 30 x cos 45 in 16.16 is 56756 x 46341, beyond 2^31: the wrapped
	// product turns negative.
	EXPECT_GT(plain.normal.X, 0);
	EXPECT_LT(wrapped.normal.X, 0);
}

TEST_F(Slopes, VertexHeightsSlopeTrianglesOnly)
{
	MapBuilder map(MapBuilder::Hexen);
	const int triangle = map.sector();
	const int a = map.vertex(0, 0), b = map.vertex(0, 128), c = map.vertex(128, 0);
	const int corners[4] = { a, b, c, a };
	for (int i = 0; i < 3; i++)
	{
		MapLineDef wall;
		wall.v1 = uint16_t(corners[i]);
		wall.v2 = uint16_t(corners[i + 1]);
		wall.flags = 1;
		wall.front = uint16_t(map.side({ 0, 0, "-", "-", "STARTAN2", int16_t(triangle) }));
		map.line(wall);
	}
	map.room(256, 0, 128, 128);
	LoadMap(map);

	// Vertex 0 is the triangle's corner at the origin, vertex 3 the
	// square's first corner.
	loader().vertexdatas.Resize(4);
	loader().vertexdatas[0].flags = 2;
	loader().vertexdatas[0].zFloor = 64;
	loader().vertexdatas[3].flags = 2;
	loader().vertexdatas[3].zFloor = 64;
	TArray<FMapThing> none;
	loader().SpawnSlopeMakers(none, noTable);

	const secplane_t& floor = level().sectors[0].floorplane;
	EXPECT_NEAR(floor.ZatPoint(0, 0), 64, 1e-9);
	EXPECT_NEAR(floor.ZatPoint(0, 128), 0, 1e-9);
	EXPECT_NEAR(floor.ZatPoint(128, 0), 0, 1e-9);
	EXPECT_FALSE(level().sectors[0].ceilingplane.isSlope());
	EXPECT_FALSE(level().sectors[1].floorplane.isSlope());
	EXPECT_EQ(loader().vertexdatas.Size(), 0u);
}

TEST_F(Slopes, PlaneAlignTakesTheCeilingPartFromTheFirstArgument)
{
	MapBuilder map(MapBuilder::Hexen);
	map.chain(2, 128, 0, {});
	map.sectors[1].ceiling = 64;
	LoadMap(map);
	line_t* join = nullptr;
	for (line_t& line : level().lines)
	{
		if (line.backsector != nullptr) join = &line;
	}
	ASSERT_NE(join, nullptr);
	join->special = 181;
	join->args[0] = 4;
	join->args[1] = 0;
	loader().SetSlopes();
	EXPECT_EQ(join->special, 0);
	EXPECT_FALSE(join->frontsector->floorplane.isSlope());
	EXPECT_TRUE(join->frontsector->ceilingplane.isSlope());
	EXPECT_FALSE(join->backsector->ceilingplane.isSlope());
	// The aligned ceiling meets the other side's height at the line.
	const sector_t* other = join->backsector;
	EXPECT_NEAR(join->frontsector->ceilingplane.ZatPoint(join->v1->fX(), join->v1->fY()),
		other->GetPlaneTexZ(sector_t::ceiling), 1e-9);
}

TEST_F(Slopes, PlaneCopyOnAOneSidedLineUsesOnlyItsFirstTwoArguments)
{
	MapBuilder map(MapBuilder::Hexen);
	MapSectorDef source;
	source.tag = 3;
	map.room(0, 0, 128, 128);
	map.room(256, 0, 128, 128, source);
	LoadMap(map);
	sector_t& from = level().sectors[1];
	from.floorplane.normal = { 0.6, 0, 0.8 };
	from.floorplane.D = -4;
	from.floorplane.negiC = -1.25;
	from.ceilingplane.normal = { 0, 0.6, -0.8 };
	from.ceilingplane.D = 100;
	from.ceilingplane.negiC = 1.25;
	line_t& line = level().lines[0];
	line.special = 118;
	line.args[0] = 3;
	line.args[1] = 3;
	line.args[2] = 3;
	loader().CopySlopes();
	const sector_t& to = level().sectors[0];
	EXPECT_EQ(line.special, 0);
	EXPECT_EQ(to.floorplane.normal.X, 0.6);
	EXPECT_EQ(to.floorplane.D, -4);
	EXPECT_EQ(to.ceilingplane.normal.Y, 0.6);
	EXPECT_EQ(to.ceilingplane.D, 100);
}

}
