#pragma once
// Actors of the test class "MovementThing" placed into a LevelBuilder.

#include <memory>

#include "level/interpolation_path.h"
#include "scripting/frontend/actor_world.h"
#include "world/actor.h"
#include "simulation/actors/interactions.h"
#include "world/player.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/world_links.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/actions/specials.h"
#include "support/actor_fixtures.h"
#include "support/special_runs.h"
#include "support/level_builder.h"

namespace movementtest
{

using testsupport::LevelBuilder;

// Sector 0 (x 0..256) and sector 1 (x 256..512), floors 0 and ceilings 128,
// joined by the two-sided line 0 at x = 256; sector 2 is a model for slabs.
inline void BuildTwoRooms(LevelBuilder& map)
{
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddSector(0, 128);
	map.AddLine(256, 0, 256, 256, 1, 0);
	map.AddLine(0, 256, 256, 256, 0);
	map.AddLine(256, 0, 0, 0, 0);
	map.AddLine(0, 0, 0, 256, 0);
	map.AddLine(256, 256, 512, 256, 1);
	map.AddLine(512, 256, 512, 0, 1);
	map.AddLine(512, 0, 256, 0, 1);
	map.SplitAtX(256, 0, 1);
	map.Finish();
}

class MovementTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		thingClass = Derive("MovementThing");
	}

	void TearDown() override
	{
		P_ClearTouchingSideTables();
		hooks.reset();
		ActorWorld::TearDown();
	}

	// Answers the "DamageMobj" of the things and of every actor class with
	// entry, as a script override would; before the case's first hit.
	void OverrideThingDamage(VMNativeFunction::NativeCallType entry)
	{
		hooks = std::make_unique<testsupport::HookRegistry>(actor);
		hooks->Install(actor, "DamageMobj", entry);
		hooks->Install(thingClass, "DamageMobj", entry);
	}

	// Not linked yet; renderradius -1 leaves out the render sector list.
	AActor* Make(LevelBuilder& map, double x, double y, double radius, double z = 0, double height = 56)
	{
		auto* mobj = static_cast<AActor*>(thingClass->CreateNew());
		mobj->Level = &map.level;
		mobj->pos = TVector3<double>(x, y, z);
		mobj->radius = radius;
		mobj->Height = height;
		mobj->renderradius = -1;
		mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		return mobj;
	}

	AActor* Place(LevelBuilder& map, double x, double y, double radius, double z = 0, double height = 56)
	{
		AActor* mobj = Make(map, x, y, radius, z, height);
		mobj->LinkToWorld(nullptr);
		return mobj;
	}

	PClassActor* thingClass = nullptr;
	std::unique_ptr<testsupport::HookRegistry> hooks;
};

// The specials that movers set off, as the specials not built yet report
// their runs: the line, the activator and the side. The tests' lines carry
// a special of such a family and activation bits that let exactly the
// expected kind of activation through.
struct LineRun
{
	line_t* line;
	AActor* activator;
	int side;
};
inline TArray<LineRun> LineRuns;
// Run after each recorded run: stands in for what the special would do.
inline void (*LineRunEffect)(const LineRun& run) = nullptr;

inline int RecordLineRun(int, line_t* line, AActor* activator, bool backSide, const int*)
{
	LineRuns.Push({ line, activator, backSide ? 1 : 0 });
	if (LineRunEffect != nullptr) LineRunEffect(LineRuns.Last());
	return 0;
}

// The line runs the recorded stand-in special for the activation types
// given, for monsters too, again and again.
inline void ActivatedBy(line_t* line, uint32_t types, int special = testsupport::RecordedSpecial)
{
	line->special = special;
	line->activation = types;
	line->flags |= ML_MONSTERSCANACTIVATE | ML_REPEAT_SPECIAL;
}

// Movers: actors that step, drop, slide and bounce, with the process-wide
// records of moves (activated lines, crossed specials, interpolation points)
// emptied around each test.
class MoverTest : public MovementTest
{
protected:
	void SetUp() override
	{
		MovementTest::SetUp();
		LineRuns.Clear();
		LineRunEffect = nullptr;
		RecordedSpecialHook = RecordLineRun;
		R_ClearInterpolationPath();
	}

	void TearDown() override
	{
		RecordedSpecialHook = nullptr;
		LineRunEffect = nullptr;
		LineRuns.Clear();
		R_ClearInterpolationPath();
		for (auto& player : players) player = player_t();
		specialhits.Clear();
		portalhits.Clear();
		MovementTest::TearDown();
	}

	// Placed and linked, standing on z under a ceiling at 128, with the step,
	// drop and slope limits of a player.
	AActor* Put(LevelBuilder& map, double x, double y, double radius = 16, double z = 0, double height = 56)
	{
		AActor* mobj = Place(map, x, y, radius, z, height);
		mobj->MaxStepHeight = 24;
		mobj->MaxDropOffHeight = 24;
		mobj->MaxSlopeSteepness = 0.7;
		mobj->floorz = z;
		mobj->dropoffz = z;
		mobj->ceilingz = 128;
		mobj->floorsector = mobj->Sector;
		mobj->ceilingsector = mobj->Sector;
		return mobj;
	}
};

} // namespace movementtest
