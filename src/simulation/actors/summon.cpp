#include "simulation/actors/summon.h"

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/actors/missile_spawning.h"
#include "simulation/movement/visual_thinker.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"

void P_SummonActor(FLevelLocals* level, AActor* pawn, int player, FName className, const FSummonSetup& setup)
{
	if (level == nullptr || pawn == nullptr)
	{
		return;
	}
	PClass* type = PClass::FindClass(className);
	if (type != nullptr && type->IsDescendantOf(RUNTIME_CLASS(DVisualThinker)))
	{
		if (DVisualThinker* visual = DVisualThinker::NewVisualThinker(level, type))
		{
			visual->PT.Pos = pawn->pos;
			visual->Prev = pawn->pos;
			visual->UpdateSector();
		}
		return;
	}
	// Anything else that is not an actor is ignored, as an unknown name is.
	if (type == nullptr || !type->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		return;
	}
	PClassActor* cls = static_cast<PClassActor*>(type);
	const AActor* defaults = GetDefaultByType(cls);
	if (defaults->flags & MF_MISSILE)
	{
		P_SpawnPlayerMissile(pawn, 0, 0, 0, cls, pawn->Angles.Yaw);
		return;
	}
	// Far enough ahead that the two do not overlap, at knee height so that a
	// step in front does not swallow it.
	const double distance = 2 * defaults->radius + pawn->radius;
	const TVector3<double> spot(pawn->pos.X + distance * pawn->Angles.Yaw.Cos(),
		pawn->pos.Y + distance * pawn->Angles.Yaw.Sin(), pawn->pos.Z + 8);
	AActor* summoned = AActor::StaticSpawn(level, cls, spot, ALLOW_REPLACE);
	if (summoned == nullptr)
	{
		return;
	}
	switch (setup.allegiance)
	{
	case ESummonAllegiance::Friendly:
	case ESummonAllegiance::FriendlyMBF:
		if ((summoned->flags & MF_COUNTKILL) && !(summoned->flags & MF_FRIENDLY))
		{
			level->total_monsters--;
		}
		summoned->FriendPlayer = uint8_t(player + 1);
		summoned->flags |= MF_FRIENDLY;
		summoned->LastHeard = pawn;
		summoned->health = summoned->SpawnHealth();
		if (setup.allegiance == ESummonAllegiance::FriendlyMBF)
		{
			summoned->flags3 |= MF3_NOBLOCKMONST;
		}
		break;
	case ESummonAllegiance::Hostile:
		summoned->FriendPlayer = 0;
		summoned->flags &= ~MF_FRIENDLY;
		summoned->health = summoned->SpawnHealth();
		break;
	case ESummonAllegiance::Unchanged: break;
	}
	if (setup.hasPlacement)
	{
		summoned->Angles.Yaw = pawn->Angles.Yaw - DAngle::fromDeg(setup.angle);
		summoned->special = setup.special;
		for (int i = 0; i < 5; i++)
		{
			summoned->args[i] = setup.args[i];
		}
		if (setup.tid != 0)
		{
			summoned->SetTID(setup.tid);
		}
	}
}
