#pragma once
// Actors of the test class "MovementThing" placed into a LevelBuilder.

#include "scripting/frontend/actor_world.h"
#include "simulation/actors/actor.h"
#include "simulation/movement/world_links.h"
#include "support/level_builder.h"

namespace movementtest
{

using testsupport::LevelBuilder;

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
		ActorWorld::TearDown();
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
};

} // namespace movementtest
