#pragma once
// The actor runtime inside a test of a plain fixture, for the real player
// spawn: the base actor class with its defaults, which a player keeps as its
// own class, and a network-id table as the engine's start-up makes it (the
// players' ids reserved below the general ones).

#include "scripting/frontend/actor_world.h"

namespace gametest
{

inline void ResetNetworkIds()
{
	NetworkEntityManager::s_netEntities.Clear();
	NetworkEntityManager::s_openNetIDs.Clear();
}

// Starts the runtime; returns the class the pawns are made of.
inline PClassActor* StartPawnRuntime()
{
	NetworkEntityManager::NetIDStart = 9;
	ResetNetworkIds();
	NetworkEntityManager::InitializeNetworkEntities();
	PClass::StaticInit();
	PType::StaticInit();
	PClassActor* pawnClass = RUNTIME_CLASS(AActor);
	NewClassType(pawnClass);
	AddActorInfo(pawnClass);
	InitializeActorDefaults(pawnClass);
	InitThingdef();
	return pawnClass;
}

// Frees every object and stops the runtime; the table names none of the
// freed objects afterwards. The level in ::Level must hold no objects.
inline void StopPawnRuntime()
{
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
	ResetNetworkIds();
}

}
