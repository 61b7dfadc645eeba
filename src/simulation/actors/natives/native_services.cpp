#include "simulation/actors/natives/native_services.h"

#include "simulation/actors/actor.h"

namespace
{

void RemoveUnlessPlayer(AActor* actor)
{
	if (actor != nullptr && actor->player == nullptr)
	{
		actor->Destroy();
	}
}

int NoDamage(AActor*, AActor*, AActor*, int, FName, int, DAngle)
{
	return 0;
}

bool NoHealing(AActor*, int, int)
{
	return false;
}

void NoExplosion(AActor*, line_t*, AActor*, bool, FName) {}

bool NoRaise(AActor*, AActor*, int)
{
	return false;
}

bool NoCanRaise(AActor*)
{
	return false;
}

void NoTranslation(AActor*, FName) {}
void NoParticle(const FParticleRequest&) {}
void NoDecal(AActor*, const FDecalSpray&) {}
void NoFader(FLevelLocals*, const FFlashFade&) {}

}

FActorNativeServices DefaultActorNativeServices()
{
	return FActorNativeServices{ RemoveUnlessPlayer, NoDamage, NoHealing, NoExplosion, NoRaise, NoCanRaise,
		NoTranslation, NoParticle, NoDecal, NoFader };
}

FActorNativeServices ActorNativeServices = DefaultActorNativeServices();
