// Polyobjects on fixture maps: their block and subsector links, moving and
// turning with the things in the way, the movers and their starters, the
// mirrors, the specials' conversions and the savegame record of a door.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "level/gamedefs/editor_numbers.h"
#include "level/game_serializer.h"
#include "level/interpolations.h"
#include "level/level_object.h"
#include "level/nodes/node_builder.h"
#include "level/nodes/polyobject_bsp.h"
#include "level/sound_sequences.h"
#include "objects/serializer.h"
#include "simulation/actors/interactions.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/polyobject_movers.h"
#include "support/actor_fixtures.h"
#include "support/line_action_setup_support.h"
#include "support/print_capture.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/states.h"

using namespace testsupport;

namespace
{

// The polyobject sound sequences started and stopped, by polyobject number.
struct SequenceCall
{
	std::string operation;
	int poly;
	int mode;
};
std::vector<SequenceCall> Sequences;

void RecordPolySequence(const char* operation, FPolyObj* poly, int, int, int mode)
{
	Sequences.push_back({ operation, poly->tag, mode });
}

// The damage the crushing polyobjects dealt: target, amount, kind.
struct DamageCall
{
	AActor* target;
	int damage;
	FName type;
};
std::vector<DamageCall> Damage;

// The things' "DamageMobj": the hit is recorded and taken off the health.
int RecordDamage(VMValue* params, int, VMReturn* ret, int numret)
{
	const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
	Damage.push_back({ hit.target, hit.damage, hit.type });
	hit.target->health -= hit.damage;
	return testsupport::AnswerHook(ret, numret, hit.damage);
}

int CountOf(const std::string& operation, int poly)
{
	int count = 0;
	for (const SequenceCall& call : Sequences) count += call.operation == operation && call.poly == poly;
	return count;
}

class PolyobjectTest : public setuptest::LoadedMap
{
protected:
	struct Square
	{
		int number;
		double x, y;
		int mirror = 0;
	};

	void SetUp() override
	{
		LoadedMap::SetUp();
		for (int kind = SMT_PolyAnchor; kind <= SMT_PolySpawnHurt; kind++) entries[kind - SMT_PolyAnchor].Special = int16_t(kind);
		Sequences.clear();
		PolySequenceObserver = RecordPolySequence;
		Damage.clear();
		hooks = std::make_unique<testsupport::HookRegistry>(actor);
		hooks->Install(actor, "DamageMobj", RecordDamage);
	}

	void TearDown() override
	{
		hooks.reset();
		PolySequenceObserver = nullptr;
		LoadedMap::TearDown();
	}

	FMapThing Spot(int kind, int number, double x, double y)
	{
		FMapThing thing;
		thing.info = &entries[kind - SMT_PolyAnchor];
		thing.EdNum = int16_t(9300 + kind - SMT_PolyAnchor);
		thing.angle = int16_t(number);
		thing.pos = { x, y, 0 };
		thing.Health = 1;
		return thing;
	}

	// A 1024-unit room; each square is drawn 64 units wide in the room's
	// corner and moved by its spot to be centred on (x, y).
	void Build(const std::vector<Square>& squares)
	{
		MapBuilder map(MapBuilder::Hexen);
		map.room(0, 0, 1024, 1024);
		for (size_t i = 0; i < squares.size(); i++)
		{
			const int first = map.polyobject(squares[i].number, int16_t(40 + i * 80), 40, 64, 0, 0, 0);
			map.lines[size_t(first)].args[1] = uint8_t(squares[i].mirror);
		}
		LoadMap(map);
		loader().MapThingsConverted.Clear();
		for (size_t i = 0; i < squares.size(); i++)
		{
			loader().MapThingsConverted.Push(Spot(SMT_PolyAnchor, squares[i].number, 72 + double(i) * 80, 72));
			loader().MapThingsConverted.Push(Spot(SMT_PolySpawn, squares[i].number, squares[i].x, squares[i].y));
		}
		loader().PO_Init();
		for (const Square& square : squares) ASSERT_NE(Poly(square.number), nullptr) << square.number;
	}

	FPolyObj* Poly(int number) { return PO_GetPolyobj(&level(), number); }

	// A solid, shootable thing of the radius standing at (x, y).
	AActor* Place(double x, double y, double radius = 16, uint32_t flags = MF_SOLID | MF_SHOOTABLE)
	{
		if (blockerClass == nullptr) blockerClass = Derive("PolyBlocker");
		AActor* defaults = Defaults(blockerClass);
		defaults->flags = flags;
		defaults->radius = radius;
		defaults->Height = 56;
		defaults->health = 1000;
		AActor* thing = AActor::StaticSpawn(&level(), blockerClass, TVector3<double>(x, y, 0), NO_REPLACE);
		EXPECT_NE(thing, nullptr);
		if (thing == nullptr) return nullptr;
		sector_t* sector = &level().sectors[0];
		thing->UnlinkFromWorld(nullptr);
		thing->pos = TVector3<double>(x, y, 0);
		thing->LinkToWorld(nullptr, false, sector);
		thing->floorz = 0;
		thing->ceilingz = 128;
		thing->floorsector = thing->ceilingsector = sector;
		thing->Vel = TVector3<double>(0, 0, 0);
		// A state it stays in for ever: a thing without one ends at its
		// first tic.
		standing.Tics = -1;
		standing.NextState = &standing;
		thing->curstate = &standing;
		thing->tics = -1;
		return thing;
	}

	void RunTics(int n)
	{
		for (int i = 0; i < n; i++)
		{
			level().Tick();
			level().Thinkers.RunThinkers(&level());
			level().maptime++;
		}
	}

	int Run(int special, int a0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0)
	{
		return P_ExecuteSpecial(&level(), special, nullptr, nullptr, false, a0, a1, a2, a3, a4);
	}

	template<class T>
	T* Mover(int number)
	{
		return dynamic_cast<T*>(GC::ReadBarrier(Poly(number)->specialdata));
	}

	EditorNumberEntry entries[4];
	PClassActor* blockerClass = nullptr;
	std::unique_ptr<testsupport::HookRegistry> hooks;
	FState standing;
};

}

TEST_F(PolyobjectTest, BlockLinksFollowTheBoundsAndReuseFreedEntries)
{
	Build({ { 1, 500, 500 } });
	FPolyObj* poly = Poly(1);
	EXPECT_DOUBLE_EQ(poly->CenterSpot.X, 500);
	EXPECT_DOUBLE_EQ(poly->Bounds[BOXLEFT], 468);
	EXPECT_DOUBLE_EQ(poly->Bounds[BOXTOP], 532);
	const FBlockmap& map = level().blockmap;
	const auto cellsHolding = [&](const FPolyObj* which) {
		std::vector<int> cells;
		for (unsigned i = 0; i < level().PolyBlockMap.Size(); i++)
		{
			for (FPolyBlock* link = level().PolyBlockMap[i]; link != nullptr; link = link->next)
			{
				if (link->polyobj == which) cells.push_back(int(i));
			}
		}
		return cells;
	};
	const auto expectedCells = [&](double left, double bottom, double right, double top) {
		std::vector<int> cells;
		for (int y = 0; y < map.bmapheight; y++)
		{
			for (int x = 0; x < map.bmapwidth; x++)
			{
				const bool inside = x >= int((left - map.bmaporgx) / 128) && x <= int((right - map.bmaporgx) / 128)
					&& y >= int((bottom - map.bmaporgy) / 128) && y <= int((top - map.bmaporgy) / 128);
				if (inside) cells.push_back(y * map.bmapwidth + x);
			}
		}
		return cells;
	};
	EXPECT_EQ(cellsHolding(poly), expectedCells(468, 468, 532, 532));
	const unsigned records = level().PolyBlockStorage.Size();

	ASSERT_TRUE(poly->MovePolyobj({ 200, 0 }));
	EXPECT_EQ(cellsHolding(poly), expectedCells(668, 468, 732, 532));
	ASSERT_TRUE(poly->MovePolyobj({ -200, 0 }));
	EXPECT_EQ(cellsHolding(poly), expectedCells(468, 468, 532, 532));
	EXPECT_EQ(level().PolyBlockStorage.Size(), records + unsigned(expectedCells(668, 468, 732, 532).size()))
		<< "moving back takes the freed entries instead of growing the chains";

	// Across the blockmap's right edge: only the cells inside are linked.
	const double edge = map.bmaporgx + 128. * map.bmapwidth;
	ASSERT_TRUE(poly->MovePolyobj({ edge - 500, 0 }, true));
	const std::vector<int> inside = expectedCells(edge - 32, 468, edge + 32, 532);
	EXPECT_EQ(cellsHolding(poly), inside);
	ASSERT_FALSE(inside.empty());
	for (int cell : inside) EXPECT_EQ(cell % map.bmapwidth, map.bmapwidth - 1) << cell;
	ASSERT_TRUE(poly->MovePolyobj({ 5000, 5000 }, true));
	EXPECT_TRUE(cellsHolding(poly).empty()) << "wholly outside: no cell";
}

TEST_F(PolyobjectTest, CentreWithoutVerticesAndTheClosestPoint)
{
	FPolyObj empty;
	empty.CenterSpot = { 5, 7 };
	empty.UpdateBBox();
	EXPECT_EQ(empty.CenterSpot.X, 5) << "no vertices keep the centre, never a NaN";
	EXPECT_EQ(empty.CenterSpot.Y, 7);
	DVector2 point { 1, 1 };
	side_t unrelated;
	side_t* side = &unrelated;
	empty.ClosestPoint({ 3, 3 }, point, &side);
	EXPECT_EQ(point.X, 0);
	EXPECT_EQ(side, nullptr) << "no sides: the origin and no side";

	Build({ { 1, 500, 500 } });
	const struct
	{
		double x, y;
		double wantX, wantY;
	} cases[] = {
		{ 500, 400, 500, 468 }, // below the bottom side: its foot
		{ 400, 400, 468, 468 }, // beyond a corner: the corner
		{ 600, 510, 532, 510 }, // right of the right side
		{ 500, 500, 500, 468 }, // the middle: the first side of the equal four
	};
	for (const auto& c : cases)
	{
		DVector2 found;
		side_t* nearest = nullptr;
		Poly(1)->ClosestPoint({ c.x, c.y }, found, &nearest);
		EXPECT_DOUBLE_EQ(found.X, c.wantX) << c.x << "," << c.y;
		EXPECT_DOUBLE_EQ(found.Y, c.wantY) << c.x << "," << c.y;
		EXPECT_NE(nearest, nullptr);
	}
}

TEST_F(PolyobjectTest, RotationTurnsInExactStepsAndEnds)
{
	Build({ { 1, 500, 500 } });
	FPolyObj* poly = Poly(1);
	ASSERT_EQ(Run(2, 1, 8, 64), 1);
	EXPECT_TRUE(PO_Busy(&level(), 1));
	ASSERT_NE(poly->interpolation, nullptr) << "a mover holds the interpolation";
	for (int tic = 1; tic <= 64; tic++)
	{
		RunTics(1);
		ASSERT_EQ(poly->Angle, tic * 1.40625) << tic;
	}
	EXPECT_EQ(poly->Angle, 90);
	EXPECT_FALSE(PO_Busy(&level(), 1));
	ASSERT_NE(poly->interpolation, nullptr);
	EXPECT_EQ(poly->interpolation->refcount, 0) << "the last reference went with the mover";
	EXPECT_EQ(CountOf("start", 1), 1);
	EXPECT_EQ(CountOf("stop", 1), 1);
	// A quarter turn left maps each corner onto the next one.
	for (unsigned i = 0; i < poly->Vertices.Size(); i++)
	{
		const DVector2& base = poly->OriginalPts[i];
		EXPECT_NEAR(poly->Vertices[i]->fX(), 500 - base.Y, 1e-9);
		EXPECT_NEAR(poly->Vertices[i]->fY(), 500 + base.X, 1e-9);
	}
	RunTics(5);
	EXPECT_EQ(poly->Angle, 90);
}

TEST_F(PolyobjectTest, PerpetualRotationOverridesAndStops)
{
	Build({ { 1, 500, 500 } });
	FPolyObj* poly = Poly(1);
	ASSERT_TRUE(EV_RotatePoly(&level(), nullptr, 1, 8, 255, 1, false));
	DThinker* first = poly->specialdata;
	RunTics(300);
	EXPECT_TRUE(PO_Busy(&level(), 1)) << "byte angle 255 never ends";

	const double angle = poly->Angle;
	EXPECT_FALSE(EV_RotatePoly(&level(), nullptr, 1, 16, 64, -1, false)) << "busy";
	EXPECT_EQ(poly->specialdata, first);
	EXPECT_EQ(poly->Angle, angle);

	ASSERT_EQ(Run(90, 1, 8, 64), 1);
	EXPECT_NE(poly->specialdata, first) << "the overriding mover is the special data";
	RunTics(1);
	EXPECT_EQ(poly->Angle, angle + 2 * 1.40625) << "both movers turn it";

	EXPECT_TRUE(EV_StopPoly(&level(), 1));
	RunTics(1);
	EXPECT_EQ(poly->Angle, angle + 3 * 1.40625) << "only the overridden one is left";
	EXPECT_FALSE(PO_Busy(&level(), 1)) << "the first still turns but no longer drives it";
	EXPECT_FALSE(EV_StopPoly(&level(), 77));
}

TEST_F(PolyobjectTest, MirrorsFollowInTheOppositeSense)
{
	Build({ { 1, 300, 500, 2 }, { 2, 600, 500 } });
	ASSERT_EQ(Run(2, 1, 8, 64), 1);
	RunTics(10);
	EXPECT_EQ(Poly(1)->Angle, 10 * 1.40625);
	EXPECT_EQ(Poly(2)->Angle, -10 * 1.40625);

	// With 2 busy, 1 still starts.
	Build({ { 1, 300, 500, 2 }, { 2, 600, 500 } });
	ASSERT_TRUE(EV_RotatePoly(&level(), nullptr, 2, 8, 255, 1, false));
	DThinker* busy = Poly(2)->specialdata;
	EXPECT_TRUE(EV_RotatePoly(&level(), nullptr, 1, 8, 64, 1, false));
	EXPECT_NE(Poly(1)->specialdata, nullptr);
	EXPECT_EQ(Poly(2)->specialdata, busy);

	// A cycle yields each once; a missing mirror ends the walk with a message.
	Build({ { 1, 300, 300, 2 }, { 2, 600, 300, 3 }, { 3, 300, 600, 1 } });
	FPolyMirrorIterator cycle(Poly(1));
	std::vector<int> seen;
	while (FPolyObj* poly = cycle.NextMirror()) seen.push_back(poly->tag);
	EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3 }));
	Build({ { 1, 300, 300, 2 }, { 2, 600, 300, 9 } });
	PrintCapture capture;
	FPolyMirrorIterator broken(Poly(1));
	seen.clear();
	while (FPolyObj* poly = broken.NextMirror()) seen.push_back(poly->tag);
	EXPECT_EQ(seen, (std::vector<int> { 1, 2 }));
	EXPECT_EQ(capture.Take(), "Invalid mirror polyobj num 9 for polyobj num 2\n");
}

TEST_F(PolyobjectTest, UnknownNumbersAreReported)
{
	Build({ { 1, 500, 500 } });
	PrintCapture capture;
	EXPECT_FALSE(EV_RotatePoly(&level(), nullptr, 4, 8, 64, 1, false));
	EXPECT_FALSE(EV_MovePoly(&level(), nullptr, 4, 8, DAngle::fromDeg(0), 64, false));
	EXPECT_FALSE(EV_MovePolyTo(&level(), nullptr, 4, 8, DVector2(0, 0), false));
	EXPECT_FALSE(EV_OpenPolyDoor(&level(), nullptr, 4, 8, DAngle::fromDeg(0), 10, 64, PODOOR_SLIDE));
	EXPECT_EQ(capture.Take(), "EV_RotatePoly: Invalid polyobj num: 4\n"
							  "EV_MovePoly: Invalid polyobj num: 4\n"
							  "EV_MovePolyTo: Invalid polyobj num: 4\n"
							  "EV_OpenPolyDoor: Invalid polyobj num: 4\n");
	EXPECT_FALSE(PO_Busy(&level(), 4));
}

TEST_F(PolyobjectTest, MovesKeepTheirInterpolationUnlessFastAndLandOnTheTarget)
{
	Build({ { 1, 500, 500 } });
	FPolyObj* poly = Poly(1);
	ASSERT_TRUE(EV_MovePoly(&level(), nullptr, 1, 8, DAngle::fromDeg(0), 16, false));
	EXPECT_EQ(Mover<DMovePoly>(1)->m_Interpolation, nullptr) << "16 / 8 is no more than two tics";
	ASSERT_NE(poly->interpolation, nullptr);
	EXPECT_EQ(poly->interpolation->refcount, 0);
	RunTics(2);
	EXPECT_DOUBLE_EQ(poly->StartSpot.X, 516);
	EXPECT_FALSE(PO_Busy(&level(), 1));

	ASSERT_TRUE(EV_MovePoly(&level(), nullptr, 1, 8, DAngle::fromDeg(90), 24, false));
	ASSERT_NE(poly->interpolation, nullptr);
	EXPECT_EQ(poly->interpolation->refcount, 1);
	RunTics(3);
	EXPECT_DOUBLE_EQ(poly->StartSpot.Y, 524);
	EXPECT_EQ(poly->interpolation->refcount, 0);

	const DVector2 start = poly->StartSpot;
	ASSERT_TRUE(EV_MovePolyTo(&level(), nullptr, 1, 8, DVector2(start.X + 100, start.Y), false));
	for (int tic = 1; tic <= 12; tic++)
	{
		RunTics(1);
		ASSERT_DOUBLE_EQ(poly->StartSpot.X, start.X + 8 * tic) << tic;
	}
	ASSERT_TRUE(PO_Busy(&level(), 1));
	RunTics(1);
	EXPECT_EQ(poly->StartSpot.X, start.X + 100) << "the thirteenth step is the last 4 units";
	EXPECT_EQ(poly->StartSpot.Y, start.Y);
	EXPECT_FALSE(PO_Busy(&level(), 1));
}

TEST_F(PolyobjectTest, ThingsInTheWayAreThrustOncePerSide)
{
	// Centred on a blockmap cell corner, so a thing at a side's middle
	// stands in two cells of that side's line.
	const FBlockmap* map = nullptr;
	Build({ { 1, 500, 500 } });
	map = &level().blockmap;
	const double cx = map->bmaporgx + 128 * 4, cy = map->bmaporgy + 128 * 4;
	Build({ { 1, cx, cy } });
	FPolyObj* poly = Poly(1);

	AActor* straddling = Place(cx + 50, cy);
	ASSERT_NE(straddling, nullptr);
	const DVector2 before = poly->StartSpot;
	EXPECT_FALSE(poly->MovePolyobj({ 8, 0 }));
	EXPECT_EQ(poly->StartSpot.X, before.X) << "blocked: nothing moved";
	EXPECT_DOUBLE_EQ(poly->Vertices[0]->fX(), before.X + poly->OriginalPts[0].X);
	EXPECT_NEAR(straddling->Vel.X, 1, 1e-9) << "examined once although in two cells";
	EXPECT_NEAR(straddling->Vel.Y, 0, 1e-9);
	straddling->Destroy();

	// At the corner the moved square's east and north sides both touch it.
	AActor* corner = Place(cx + 40, cy + 32);
	EXPECT_FALSE(poly->MovePolyobj({ 8, 0 }));
	EXPECT_NEAR(corner->Vel.X, 1, 1e-9);
	EXPECT_NEAR(corner->Vel.Y, 1, 1e-9);
	corner->Destroy();

	for (uint32_t flags : { uint32_t(MF_SHOOTABLE), uint32_t(MF_SOLID | MF_SHOOTABLE | MF_NOCLIP) })
	{
		AActor* ghost = Place(cx + 50, cy, 16, flags);
		EXPECT_TRUE(poly->MovePolyobj({ 8, 0 })) << flags;
		EXPECT_EQ(ghost->Vel.X, 0) << flags;
		ASSERT_TRUE(poly->MovePolyobj({ -8, 0 }));
		ghost->Destroy();
	}

	// A blocked rotation leaves every vertex where it was.
	AActor* beside = Place(cx + 40, cy);
	std::vector<DVector2> corners;
	for (vertex_t* vertex : poly->Vertices) corners.push_back(vertex->p);
	EXPECT_FALSE(poly->RotatePolyobj(30));
	for (unsigned i = 0; i < poly->Vertices.Size(); i++)
	{
		EXPECT_EQ(poly->Vertices[i]->fX(), corners[i].X);
		EXPECT_EQ(poly->Vertices[i]->fY(), corners[i].Y);
	}
	EXPECT_EQ(poly->Angle, 0);
	EXPECT_NE(beside->Vel.X, 0) << "and still thrusts";
}

TEST_F(PolyobjectTest, SlidingDoorReopensWhenBlockedOrCrushes)
{
	Build({ { 1, 500, 500 } });
	FPolyObj* poly = Poly(1);
	ASSERT_TRUE(EV_OpenPolyDoor(&level(), nullptr, 1, 8, DAngle::fromDeg(0), 10, 64, PODOOR_SLIDE));
	RunTics(8);
	DPolyDoor* door = Mover<DPolyDoor>(1);
	ASSERT_NE(door, nullptr);
	EXPECT_EQ(poly->StartSpot.X, 564);
	EXPECT_TRUE(door->m_Close);
	// Waiting; the closing west side reaches the thing at its third step.
	AActor* blocker = Place(496, 500);
	Sequences.clear();
	RunTics(10 + 2);
	EXPECT_EQ(poly->StartSpot.X, 548);
	EXPECT_TRUE(door->m_Close);
	RunTics(1);
	EXPECT_FALSE(door->m_Close) << "blocked while closing: it opens again";
	EXPECT_EQ(door->m_Dist, 16) << "back the distance it had closed";
	EXPECT_EQ(CountOf("start", 1), 2) << "the closing sound at the end of the wait, the opening one now";
	blocker->Destroy();
	RunTics(2);
	EXPECT_EQ(poly->StartSpot.X, 564);
	RunTics(10 + 8);
	EXPECT_EQ(poly->StartSpot.X, 500);
	EXPECT_FALSE(PO_Busy(&level(), 1));

	// A crushing door keeps pushing a thing the east wall holds: it opens
	// west, and its eighth closing step would reach the thing.
	Build({ { 1, 944, 500 } });
	poly = Poly(1);
	poly->crush = 10;
	ASSERT_TRUE(EV_OpenPolyDoor(&level(), nullptr, 1, 8, DAngle::fromDeg(180), 4, 64, PODOOR_SLIDE));
	RunTics(8);
	AActor* held = Place(998, 500, 26);
	RunTics(4 + 7);
	EXPECT_EQ(held->health, 1000);
	EXPECT_DOUBLE_EQ(poly->StartSpot.X, 936);
	RunTics(5);
	EXPECT_EQ(held->health, 950) << "10 a blocked tic";
	ASSERT_EQ(Damage.size(), 5u);
	EXPECT_EQ(Damage[0].type, NAME_Crush);
	EXPECT_EQ(Damage[0].damage, 10);
	door = Mover<DPolyDoor>(1);
	ASSERT_NE(door, nullptr);
	EXPECT_TRUE(door->m_Close) << "it keeps pushing";
	EXPECT_DOUBLE_EQ(poly->StartSpot.X, 936);
}

TEST_F(PolyobjectTest, DoorThatStaysOpenBlocksItsPolyobject)
{
	Build({ { 1, 500, 500 } });
	FPolyObj* poly = Poly(1);
	ASSERT_TRUE(EV_OpenPolyDoor(&level(), nullptr, 1, 16, DAngle::fromDeg(90), -1, 32, PODOOR_SLIDE));
	RunTics(2);
	EXPECT_FALSE(PO_Busy(&level(), 1));
	EXPECT_TRUE(poly->bBlocked);
	EXPECT_FALSE(EV_OpenPolyDoor(&level(), nullptr, 1, 16, DAngle::fromDeg(90), -1, 32, PODOOR_SLIDE));
	EXPECT_FALSE(EV_MovePoly(&level(), nullptr, 1, 8, DAngle::fromDeg(0), 8, false));
	EXPECT_EQ(Run(4, 1, 64, 0, 8), 0);
	EXPECT_EQ(Run(92, 1, 64, 0, 8), 1) << "an overriding move starts";
	EXPECT_FALSE(poly->bBlocked);

	// A swinging door turns open by its angle and back.
	Build({ { 1, 500, 500 } });
	poly = Poly(1);
	ASSERT_EQ(Run(7, 1, 16, 64, 5), 1);
	DPolyDoor* door = Mover<DPolyDoor>(1);
	EXPECT_EQ(door->m_Speed, 2.8125) << "16 x 90/64 / 8 degrees a tic";
	RunTics(32);
	EXPECT_EQ(poly->Angle, 90);
	RunTics(5 + 32);
	EXPECT_EQ(poly->Angle, 0);
	EXPECT_FALSE(PO_Busy(&level(), 1));
}

TEST_F(PolyobjectTest, SpecialsConvertTheirArguments)
{
	const struct
	{
		const char* what;
		int special;
		int args[5];
		int result;
		double speed, dist;
		int wait;
	} cases[] = {
		{ "rotate left", 2, { 1, 16, 32 }, 1, 2.8125, 45, 0 },
		{ "rotate right", 3, { 1, 16, 0 }, 1, -2.8125, 360, 0 },
		{ "move", 4, { 1, 16, 64, 40 }, 1, 2, 40, 0 },
		{ "move times 8", 6, { 1, 16, 64, 5 }, 1, 2, 40, 0 },
		{ "move to", 88, { 1, 16, 500, 560 }, 1, 2, 60, 0 },
		{ "swing: speed undivided, delay a3", 7, { 1, 16, 64, 70 }, 1, 2.8125, 90, 70 },
		{ "slide: speed / 8, distance a3, delay a4", 8, { 1, 24, 0, 48, 35 }, 1, 3, 48, 35 },
		{ "move to spot 0", 86, { 1, 16, 0 }, 0, 0, 0, 0 },
		{ "move to a missing spot", 59, { 1, 16, 4321 }, 0, 0, 0, 0 },
		{ "stop without a mover", 87, { 1 }, 1, 0, 0, 0 },
		{ "stop sound of an unknown number", 283, { 55 }, 1, 0, 0, 0 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		Build({ { 1, 500, 500 } });
		const DVector2 start = Poly(1)->StartSpot;
		EXPECT_EQ(Run(c.special, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]), c.result);
		auto* action = dynamic_cast<DPolyAction*>(GC::ReadBarrier(Poly(1)->specialdata));
		if (c.speed == 0)
		{
			EXPECT_EQ(action, nullptr);
			RunTics(3);
			EXPECT_EQ(Poly(1)->StartSpot.X, start.X);
			continue;
		}
		ASSERT_NE(action, nullptr);
		EXPECT_DOUBLE_EQ(action->m_Speed, c.speed);
		EXPECT_DOUBLE_EQ(action->m_Dist, c.dist);
		if (auto* door = dynamic_cast<DPolyDoor*>(action))
		{
			EXPECT_EQ(door->m_WaitTics, c.wait);
		}
	}
}

TEST_F(PolyobjectTest, SubsectorPiecesSplitAlongTheTree)
{
	Build({ { 1, 500, 500 } });
	FPolyObj* poly = Poly(1);
	// One partition through the square, 10 units right of its middle: west
	// of it is the back side.
	subsector_t* east = &level().subsectors[0];
	subsector_t* west = &level().subsectors[1];
	for (subsector_t& sub : level().subsectors) ASSERT_EQ(sub.polys, nullptr);
	level().nodes.Resize(1);
	node_t& node = level().nodes[0];
	node = node_t();
	node.x = 510 << 16;
	node.y = 0;
	node.dx = 0;
	node.dy = 64 << 16;
	node.children[0] = reinterpret_cast<void*>(uintptr_t(east) | 1);
	node.children[1] = reinterpret_cast<void*>(uintptr_t(west) | 1);

	PO_LinkToSubsectors(&level());
	ASSERT_NE(east->polys, nullptr);
	ASSERT_NE(west->polys, nullptr);
	const auto pieceSpan = [](const FPolyNode* piece, bool wantMax) {
		double value = wantMax ? -1e9 : 1e9;
		for (const FPolySeg& seg : piece->segs)
		{
			for (double x : { seg.v1.X, seg.v2.X }) value = wantMax ? std::max(value, x) : std::min(value, x);
		}
		return value;
	};
	EXPECT_EQ(east->polys->segs.Size(), 3u) << "the east side and two cut pieces";
	EXPECT_EQ(west->polys->segs.Size(), 3u);
	EXPECT_DOUBLE_EQ(pieceSpan(east->polys, false), 510);
	EXPECT_DOUBLE_EQ(pieceSpan(west->polys, true), 510);
	EXPECT_GE(node.bbox[0][BOXRIGHT], 532.f) << "the boxes grew to hold the pieces";
	EXPECT_LE(node.bbox[1][BOXLEFT], 468.f);

	// A move takes the pieces apart into the free list, the next link
	// takes them back.
	west->BuildPolyBSP();
	ASSERT_NE(west->BSP, nullptr);
	EXPECT_FALSE(west->BSP->Dirty);
	const unsigned free = PolyNodeFreeListSize();
	ASSERT_TRUE(poly->MovePolyobj({ 1, 0 }));
	EXPECT_EQ(poly->subsectorlinks, nullptr);
	EXPECT_EQ(east->polys, nullptr);
	EXPECT_EQ(west->polys, nullptr);
	EXPECT_TRUE(west->BSP->Dirty);
	EXPECT_EQ(PolyNodeFreeListSize(), free + 2);
	PO_LinkToSubsectors(&level());
	EXPECT_EQ(PolyNodeFreeListSize(), free);
	EXPECT_NE(west->polys, nullptr);

	// The old rule: the whole polyobject in its centre subsector.
	poly->ClearSubsectorLinks();
	level().i_compatflags |= COMPATF_POLYOBJ;
	PO_LinkToSubsectors(&level());
	ASSERT_NE(poly->subsectorlinks, nullptr);
	EXPECT_EQ(poly->subsectorlinks->snext, nullptr);
	EXPECT_EQ(poly->subsectorlinks->subsector, poly->CenterSubsector);
	EXPECT_EQ(poly->subsectorlinks->segs.Size(), 4u);
	level().i_compatflags &= ~COMPATF_POLYOBJ;

	// No nodes at all: the centre subsector too, or nothing without one.
	poly->ClearSubsectorLinks();
	level().nodes.Clear();
	PO_LinkToSubsectors(&level());
	ASSERT_NE(poly->subsectorlinks, nullptr);
	EXPECT_EQ(poly->subsectorlinks->subsector, poly->CenterSubsector);
	poly->ClearSubsectorLinks();
	poly->CenterSubsector = nullptr;
	PO_LinkToSubsectors(&level());
	EXPECT_EQ(poly->subsectorlinks, nullptr);
}

TEST_F(PolyobjectTest, SavedDoorFinishesLikeTheOriginal)
{
	Build({ { 1, 300, 500 }, { 2, 700, 500 } });
	for (int number : { 1, 2 }) ASSERT_TRUE(EV_OpenPolyDoor(&level(), nullptr, number, 8, DAngle::fromDeg(90), 6, 40, PODOOR_SLIDE));
	RunTics(5 + 6 + 2);
	DPolyDoor* original = Mover<DPolyDoor>(1);
	ASSERT_TRUE(original->m_Close);
	FDoomSerializer writer(&level());
	writer.OpenWriter();
	original->Serialize(writer);
	const std::string json = writer.GetOutput();
	size_t at = 0;
	for (const char* key : { "polyobj", "speed", "dist", "interpolation", "angle", "speedv", "type", "direction",
			 "totaldist", "tics", "waittics", "close" })
	{
		const size_t found = json.find(std::string("\"") + key + "\"", at);
		ASSERT_NE(found, std::string::npos) << key << " " << json;
		at = found;
	}

	// The copy drives polyobject 2 in place of its own door.
	Mover<DPolyDoor>(2)->Destroy();
	auto* copy = Create<DPolyDoor>();
	copy->Level = &level();
	level().Thinkers.Link(copy, STAT_POLYACTION);
	FDoomSerializer reader(&level());
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	copy->Serialize(reader);
	ASSERT_EQ(copy->m_PolyObj, Poly(1));
	EXPECT_NE(copy->m_Interpolation, nullptr) << "taken anew on reading";
	copy->StopInterpolation();
	copy->m_PolyObj = Poly(2);
	copy->SetInterpolation();
	Poly(2)->specialdata = copy;
	const double offset = Poly(2)->StartSpot.X - Poly(1)->StartSpot.X;
	for (int tic = 0; tic < 30; tic++)
	{
		RunTics(1);
		ASSERT_EQ(Poly(2)->StartSpot.X - Poly(1)->StartSpot.X, offset) << tic;
		ASSERT_EQ(Poly(2)->StartSpot.Y, Poly(1)->StartSpot.Y) << tic;
		ASSERT_EQ(PO_Busy(&level(), 2), PO_Busy(&level(), 1)) << tic;
	}
	EXPECT_FALSE(PO_Busy(&level(), 1));
	EXPECT_EQ(Poly(1)->StartSpot.Y, 500);

	// A step of three numbers reads two.
	const std::string three = "{\"speedv\":[1.5,2.5,3.5]}";
	FDoomSerializer extra(&level());
	ASSERT_TRUE(extra.OpenReader(three.data(), three.size()));
	DMovePoly* move = Create<DMovePoly>();
	move->m_Speedv = { 9, 9 };
	move->m_Angle = 45;
	extra.ReadObjects(false);
	move->DMovePoly::Serialize(extra);
	EXPECT_EQ(move->m_Speedv.X, 1.5);
	EXPECT_EQ(move->m_Speedv.Y, 2.5);
	move->Destroy();
}

TEST_F(PolyobjectTest, DoorWaitOfAnyNumberCountsWithoutOverflow)
{
	// A saved game may carry any wait: the least int holds the open door for
	// good instead of wrapping round to a wait of every int.
	Build({ { 1, 500, 500 } });
	ASSERT_TRUE(EV_OpenPolyDoor(&level(), nullptr, 1, 8, DAngle::fromDeg(90), 6, 40, PODOOR_SLIDE));
	DPolyDoor* door = Mover<DPolyDoor>(1);
	for (int tic = 0; tic < 20 && door->m_Tics == 0; tic++) RunTics(1);
	ASSERT_NE(door->m_Tics, 0) << "the door waits open";
	door->m_Tics = INT_MIN;
	const double y = Poly(1)->StartSpot.Y;
	RunTics(10);
	EXPECT_EQ(door->m_Tics, INT_MIN);
	EXPECT_EQ(Poly(1)->StartSpot.Y, y);
	EXPECT_TRUE(PO_Busy(&level(), 1));
}
