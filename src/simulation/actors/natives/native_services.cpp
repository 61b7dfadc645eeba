#include "simulation/actors/natives/native_services.h"

#include "simulation/actors/missile_impact.h"
#include "simulation/actors/missile_spawning.h"

namespace
{

bool SeekTracer(AActor* missile, DAngle threshold, DAngle turnMax, bool precise, bool useCurrentSpeed)
{
	return P_SeekerMissile(missile, threshold.Degrees(), turnMax.Degrees(), precise, useCurrentSpeed);
}

// Without the hud nothing is printed and no face is shown.
void NoMidPrint(FName, const char*, bool) {}

void NoMugShot(const char*) {}

// A level without the scene (the scene fills these) has no model list.
int NoModel(const char*, const char*)
{
	return -1;
}

bool NoModelIdentity(int, FString*, FString*)
{
	return false;
}

int NoSkin(const char*, const char*)
{
	return 0;
}

void NoPastViewer(AActor*) {}

}

// Constant, so that the table holds it before any start-up code runs: the
// subsystems above fill their entries from static initialisers.
constexpr FActorNativeServices LeastActorNativeServices = FActorNativeServices{
		P_SpawnMissileXYZ, P_SpawnMissileAngleZSpeed, P_CheckMissileSpawn, SeekTracer, NoMidPrint, NoMugShot, NoModel, NoSkin, NoModelIdentity, NoPastViewer };

FActorNativeServices DefaultActorNativeServices()
{
	return LeastActorNativeServices;
}

constinit FActorNativeServices ActorNativeServices = LeastActorNativeServices;
