#include "simulation/movement/effects.h"

#include "world/actor.h"

void P_RunEffect(AActor* actor, int effects)
{
	// The particle pool that effects spawn into does not exist yet; until it
	// does a run leaves nothing behind.
}

// Particles do not exist yet: no table to build, no particle to clear.
void P_InitEffects()
{
}

void P_ClearParticles(FLevelLocals*)
{
}

void P_InitParticles(FLevelLocals*)
{
}

void (*EffectRequestObserver)(const FEffectRequest& request) = nullptr;

void P_DrawSplash2(FLevelLocals*, int count, const TVector3<double>& pos, DAngle angle, int updown, int colorKind,
	uint32_t color)
{
	if (EffectRequestObserver == nullptr) return;
	FEffectRequest request;
	request.kind = FEffectRequest::Splash;
	request.pos = pos;
	request.count = count;
	request.angle = angle.Degrees();
	request.updown = updown;
	request.colorKind = colorKind;
	request.color = color;
	EffectRequestObserver(request);
}

void P_DrawRailTrail(AActor* source, const TArray<SPortalHit>& portalhits, int color1, int color2, double, int flags,
	PClassActor*, DAngle angle, int duration, double, double, int SpiralOffset, DAngle pitch)
{
	if (EffectRequestObserver == nullptr || portalhits.Size() == 0) return;
	FEffectRequest request;
	request.kind = FEffectRequest::RailTrail;
	request.pos = portalhits[0].HitPos;
	request.count = int(portalhits.Size());
	request.angle = angle.Degrees();
	request.color = uint32_t(color1);
	request.color2 = uint32_t(color2);
	request.source = source;
	request.flags = flags;
	request.pitch = pitch.Degrees();
	request.spiralOffset = SpiralOffset;
	request.duration = duration;
	EffectRequestObserver(request);
}
