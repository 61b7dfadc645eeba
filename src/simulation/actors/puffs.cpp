// The puff an attack leaves where it hit.

#include "simulation/actors/puffs.h"

#include <algorithm>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "simulation/movement/effects.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/label_lists.h"
#include "world/state_labels.h"

CVAR(Int, cl_pufftype, 0, Archived)

namespace
{

FRandom pr_spawnpuff("SpawnPuff");

constexpr int PuffSplashParticles = 32;

FState* ExactState(AActor* puff, FName first, FName second)
{
	const FName names[] = { first, second };
	return FindState(puff->GetClass(), 2, names, true);
}

} // namespace

AActor* P_SpawnPuff(AActor* source, PClassActor* pufftype, const TVector3<double>& pos0, DAngle hitdir, DAngle particledir,
	int updown, int flags, AActor* victim)
{
	if (pufftype == nullptr || source == nullptr) return nullptr;
	TVector3<double> pos = pos0;
	if (!(flags & PF_NORANDOMZ)) pos.Z += pr_spawnpuff.Random2() / 64.;

	AActor* puff = AActor::StaticSpawn(source->Level, pufftype, pos, ALLOW_REPLACE);
	if (puff == nullptr || (puff->Flags & FlagDestroyed)) return nullptr;

	if ((puff->flags4 & MF4_RANDOMIZE) && puff->tics > 0)
	{
		puff->tics = std::max(1, puff->tics - (pr_spawnpuff() & 3));
	}
	if (victim != nullptr)
	{
		if (puff->flags7 & MF7_HITTARGET) puff->target = victim;
		if (puff->flags7 & MF7_HITMASTER) puff->master = victim;
		if (puff->flags7 & MF7_HITTRACER) puff->tracer = victim;
	}
	if (puff->flags5 & MF5_PUFFGETSOWNER) puff->target = source;
	puff->damagesource = source;
	puff->Angles.Yaw = hitdir + DAngle::fromDeg(180);
	puff->flags9 |= MF9_ISPUFF;

	FState* state = nullptr;
	if (flags & PF_HITSKY) state = ExactState(puff, NAME_Death, NAME_Sky);
	if (state == nullptr && !(flags & PF_HITTHING)) state = FindState(puff->GetClass(), NAME_Crash);
	if (state == nullptr && (flags & PF_HITTHINGBLEED)) state = ExactState(puff, NAME_Death, NAME_Extreme);
	if (state == nullptr && (flags & PF_MELEERANGE)) state = puff->MeleeState;
	if (state != nullptr && !puff->SetState(state)) return nullptr;

	if (flags & PF_TEMPORARY) return puff;

	if (updown != 3 && *cl_pufftype != 0 && (puff->flags4 & MF4_ALLOWPARTICLES))
	{
		P_DrawSplash2(puff->Level, PuffSplashParticles, pos, particledir, updown, 1);
		if (*cl_pufftype == 1) puff->renderflags |= RF_INVISIBLE;
	}
	const FSoundID sound = (flags & PF_HITTHING) && puff->SeeSound.isvalid() ? puff->SeeSound : puff->AttackSound;
	if (sound.isvalid()) S_Sound(puff, CHAN_BODY, 0, sound, 1.f, 1.f);
	return puff;
}
