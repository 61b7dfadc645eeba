// The p-codes that find things by thing id and read or change where they
// are, where they face, and their specials.

#include <cstdint>

#include "level/level_locals.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// A BAM angle as a fraction of a turn, 65536 to the turn.
int32_t TurnFraction(double bam)
{
	return int32_t(bam * (360.0 / 4294967296.0) * (65536.0 / 360.0));
}

double BobOffset(const AActor* actor)
{
	if (!(actor->flags2 & MF2_FLOATBOB)) return 0;
	const double phase = (actor->FloatBobPhase + actor->FloatBobFactor * actor->Level->maptime) * 5.625;
	return fasttrig.sin(DegreesToBAM(phase)) * 8 * actor->FloatBobStrength;
}

template <typename Visit>
void EachActorWithTid(FLevelLocals* level, AActor* activator, int tid, Visit&& visit)
{
	if (tid == 0)
	{
		if (activator != nullptr) visit(activator);
		return;
	}
	ForEachActorWithTid(level, tid, visit);
}

} // namespace

AActor* FScriptRun::ActorForTid(int tid) const
{
	if (tid == 0) return self->activator.Get();
	for (AActor* actor = self->Level->TIDHash[tid & 127]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid == tid) return actor;
	}
	return nullptr;
}

int32_t FScriptRun::ActorPosition(int pcode, int tid) const
{
	const AActor* actor = ActorForTid(tid);
	if (actor == nullptr) return 0;
	switch (pcode)
	{
	case PCD_GETACTORX: return DoubleToACS(actor->pos.X);
	case PCD_GETACTORY: return DoubleToACS(actor->pos.Y);
	case PCD_GETACTORZ: return DoubleToACS(actor->pos.Z + BobOffset(actor));
	case PCD_GETACTORFLOORZ: return DoubleToACS(actor->floorz);
	default: return DoubleToACS(actor->ceilingz);
	}
}

int32_t FScriptRun::ActorAngle(int tid, bool pitch) const
{
	const AActor* actor = ActorForTid(tid);
	if (actor == nullptr) return 0;
	if (pitch) return TurnFraction(double(int32_t(DegreesToBAM(actor->Angles.Pitch.Degrees()))));
	return TurnFraction(double(DegreesToBAM(actor->Angles.Yaw.Degrees())));
}

void FScriptRun::SetActorAngle(int tid, int32_t value, bool pitch)
{
	double degrees = value * (360.0 / 65536.0);
	// A pitch stays within half a turn either way.
	if (pitch) degrees = int32_t(DegreesToBAM(degrees)) * (360.0 / 4294967296.0);
	EachActorWithTid(self->Level, self->activator.Get(), tid, [&](AActor* actor) {
		if (pitch) actor->SetPitch(DAngle::fromDeg(degrees), 0);
		else actor->SetAngle(DAngle::fromDeg(degrees), 0);
	});
}

void FScriptRun::SetThingSpecial(int tid, const int32_t* args)
{
	int special = args[0];
	int32_t specialArgs[5] = { args[1], args[2], args[3], args[4], args[5] };
	NamedScriptSpecial(special, specialArgs[0]);
	EachActorWithTid(self->Level, self->activator.Get(), tid, [&](AActor* actor) {
		actor->special = special;
		for (int i = 0; i < 5; i++) actor->args[i] = specialArgs[i];
	});
}
