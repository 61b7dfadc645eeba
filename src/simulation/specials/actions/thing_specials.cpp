// The specials that act on things chosen by thing id: spawning, projectiles,
// damage and healing, thrust, stopping, removal, activation, ids, specials,
// translations, hatred, goals and conversations. A thing id of 0 means the
// activator.

#include <algorithm>

#include "level/level_locals.h"
#include "level/line_specials.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/actor_calls.h"
#include "simulation/specials/dialogues/conversations.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/deh_info.h"
#include "world/player.h"

namespace
{

constexpr double ByteAngleDegrees = 360. / 256;
constexpr int TicsPerSecond = 35;

int DamageMobj(AActor* target, AActor* inflictor, AActor* source, int damage, FName type)
{
	return CallActors(SpecialActorCalls.DamageMobj, target, inflictor, source, damage, type, 0, 0.);
}

bool GiveBody(AActor* actor, int amount, int maximum)
{
	return CallActors(SpecialActorCalls.GiveBody, actor, amount, maximum);
}

bool ThingRaise(AActor* thing, AActor* raiser, int flags)
{
	return thing != nullptr && CallActors(SpecialActorCalls.ThingRaise, thing, raiser, flags);
}

// Activation bits of AActor::activationtype.
constexpr int ThingSpecActivate = 0x100;
constexpr int ThingSpecDeactivate = 0x200;
constexpr int ThingSpecSwitch = 0x400;

// Calls act on every actor of the tid in chain order; the next one is read
// before act runs, since act may change the current one's tid or remove it.
template <typename Action>
void ForEachOfTid(FLevelLocals* level, int tid, Action act)
{
	AActor* next = nullptr;
	for (AActor* actor = level->TIDHash[tid & 127]; actor != nullptr; actor = next)
	{
		next = actor->tidNext;
		if (actor->tid == tid) act(actor);
	}
}

// The tid's actors, or the activator for tid 0; false when there was none.
template <typename Action>
bool ForEachOfTidOrActivator(FLevelLocals* level, int tid, AActor* activator, Action act)
{
	if (tid == 0)
	{
		if (activator == nullptr) return false;
		act(activator);
		return true;
	}
	bool any = false;
	ForEachOfTid(level, tid, [&](AActor* actor) {
		any = true;
		act(actor);
	});
	return any;
}

AActor* FirstOfTid(FLevelLocals* level, int tid)
{
	if (tid == 0) return nullptr;
	for (AActor* actor = level->TIDHash[tid & 127]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid == tid) return actor;
	}
	return nullptr;
}

void DoActivateThing(AActor* thing, AActor* activator)
{
	if (thing->activationtype & ThingSpecActivate)
	{
		thing->activationtype &= ~ThingSpecActivate;
		if (thing->activationtype & ThingSpecSwitch) thing->activationtype |= ThingSpecDeactivate;
	}
	thing->CallActivate(activator);
}

void DoDeactivateThing(AActor* thing, AActor* activator)
{
	if (thing->activationtype & ThingSpecDeactivate)
	{
		thing->activationtype &= ~ThingSpecDeactivate;
		if (thing->activationtype & ThingSpecSwitch) thing->activationtype |= ThingSpecActivate;
	}
	thing->CallDeactivate(activator);
}

bool Alive(const AActor* actor)
{
	return actor->health > 0;
}

bool Hateable(const AActor* actor)
{
	return (actor->flags & MF_SHOOTABLE) && actor->health > 0 && !(actor->flags2 & MF2_DORMANT);
}

}

int LS_Thing_Spawn(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int type, int angle, int newTid, int)
{
	return level->EV_Thing_Spawn(tid, activator, type, angle * ByteAngleDegrees, true, newTid);
}

int LS_Thing_SpawnNoFog(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int type, int angle, int newTid,
	int)
{
	return level->EV_Thing_Spawn(tid, activator, type, angle * ByteAngleDegrees, false, newTid);
}

int LS_Thing_SpawnFacing(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int type, int noFog, int newTid,
	int)
{
	return level->EV_Thing_Spawn(tid, activator, type, SpawnAtSpotAngle, noFog == 0, newTid);
}

int LS_Thing_Projectile(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int type, int angle, int speed,
	int vspeed)
{
	return level->EV_Thing_Projectile(tid, activator, type, nullptr, angle * ByteAngleDegrees, SpecialSpeed(speed),
		SpecialSpeed(vspeed), 0, nullptr, 0, 0, false);
}

int LS_Thing_ProjectileGravity(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int type, int angle,
	int speed, int vspeed)
{
	return level->EV_Thing_Projectile(tid, activator, type, nullptr, angle * ByteAngleDegrees, SpecialSpeed(speed),
		SpecialSpeed(vspeed), 0, nullptr, 1, 0, false);
}

int LS_Thing_ProjectileAimed(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int type, int speed,
	int targetTid, int newTid)
{
	return level->EV_Thing_Projectile(tid, activator, type, nullptr, 0, SpecialSpeed(speed), 0, targetTid, activator, 0,
		newTid, false);
}

int LS_Thing_ProjectileIntercept(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int type, int speed,
	int targetTid, int newTid)
{
	return level->EV_Thing_Projectile(tid, activator, type, nullptr, 0, SpecialSpeed(speed), 0, targetTid, activator, 0,
		newTid, true);
}

int LS_Thing_Move(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int mapSpot, int noFog, int, int)
{
	return level->EV_Thing_Move(tid, activator, mapSpot, noFog == 0);
}

int LS_Thing_Damage(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int amount, int damageCode, int,
	int)
{
	level->EV_Thing_Damage(tid, activator, amount, MODtoDamageType(damageCode));
	return 1;
}

int LS_Thing_Raise(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int noCheck, int, int, int)
{
	if (tid == 0) return ThingRaise(activator, activator, noCheck) ? 1 : 0;
	int raised = 0;
	ForEachOfTid(level, tid, [&](AActor* actor) { raised |= ThingRaise(actor, actor, noCheck) ? 1 : 0; });
	return raised & 1;
}

int LS_Thing_Stop(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int, int, int, int)
{
	return ForEachOfTidOrActivator(level, tid, activator, [](AActor* actor) {
		actor->Vel = TVector3<double>(0, 0, 0);
		if (actor->player != nullptr && actor->player->mo == actor) actor->player->Vel = TVector2<double>(0, 0);
	});
}

int LS_ThrustThing(FLevelLocals* level, line_t*, AActor* activator, bool backSide, int angle, int force, int noLimit,
	int tid, int)
{
	const DAngle direction = DAngle::fromDeg(angle * ByteAngleDegrees);
	const auto thrust = [&](AActor* actor) {
		actor->Vel.X += force * direction.Cos();
		actor->Vel.Y += force * direction.Sin();
		if (noLimit == 0)
		{
			actor->Vel.X = std::clamp(actor->Vel.X, -30., 30.);
			actor->Vel.Y = std::clamp(actor->Vel.Y, -30., 30.);
		}
	};
	if (tid != 0)
	{
		ForEachOfTid(level, tid, thrust);
		return 1;
	}
	// Hexen pushed only things that crossed the line's front.
	if (activator == nullptr || ((level->flags2 & LEVEL2_HEXENHACK) && backSide)) return 0;
	thrust(activator);
	return 1;
}

int LS_ThrustThingZ(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int speed, int down, int add, int)
{
	const double velocity = down != 0 ? -(speed / 4.) : speed / 4.;
	return ForEachOfTidOrActivator(level, tid, activator, [&](AActor* actor) {
		actor->Vel.Z = add != 0 ? actor->Vel.Z + velocity : velocity;
	});
}

int LS_DamageThing(FLevelLocals*, line_t*, AActor* activator, bool, int amount, int damageCode, int, int, int)
{
	if (activator == nullptr) return 0;
	if (amount < 0)
	{
		if (activator->player != nullptr)
		{
			GiveBody(activator, Negated(amount), 100000);
		}
		else
		{
			activator->health = std::min(Saturated(int64_t(activator->health) - amount), activator->SpawnHealth());
		}
		return 1;
	}
	DamageMobj(activator, nullptr, nullptr, amount == 0 ? 1000000 : amount, MODtoDamageType(damageCode));
	return 1;
}

int LS_HealThing(FLevelLocals*, line_t*, AActor* activator, bool, int amount, int maximum, int, int, int)
{
	if (activator == nullptr) return 0;
	if (maximum != 0 && activator->player != nullptr)
	{
		const int limit = maximum == 1 ? deh.MaxSoulsphere : maximum;
		if (activator->health < limit)
		{
			int64_t health = int64_t(activator->health) + amount;
			if (limit > 0) health = std::min<int64_t>(health, limit);
			activator->health = activator->player->health = Saturated(health);
		}
		return 1;
	}
	GiveBody(activator, amount, 0);
	return 1;
}

int LS_Thing_Activate(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int, int, int, int)
{
	if (tid == 0)
	{
		if (activator == nullptr) return 0;
		DoActivateThing(activator, activator);
		return 1;
	}
	bool any = false;
	ForEachOfTid(level, tid, [&](AActor* actor) {
		any = true;
		DoActivateThing(actor, activator);
	});
	return any;
}

int LS_Thing_Deactivate(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int, int, int, int)
{
	if (tid == 0)
	{
		if (activator == nullptr) return 0;
		DoDeactivateThing(activator, activator);
		return 1;
	}
	bool any = false;
	ForEachOfTid(level, tid, [&](AActor* actor) {
		any = true;
		DoDeactivateThing(actor, activator);
	});
	return any;
}

int LS_Thing_Remove(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int, int, int, int)
{
	ForEachOfTidOrActivator(level, tid, activator, [](AActor* actor) {
		CallActors(SpecialActorCalls.RemoveThing, actor);
	});
	return 1;
}

int LS_Thing_Destroy(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int extreme, int tag, int, int)
{
	if (tid == 0 && tag == 0)
	{
		level->Massacre(false, NAME_None);
		return 1;
	}
	const auto destroy = [&](AActor* actor) {
		if (!(actor->flags & MF_SHOOTABLE)) return;
		if (tag != 0 && (actor->Sector == nullptr || !level->tagManager.SectorHasTag(actor->Sector, tag))) return;
		DamageMobj(actor, nullptr, activator, extreme != 0 ? 1000000 : actor->health, NAME_None);
	};
	if (tid != 0)
	{
		ForEachOfTid(level, tid, destroy);
		return 1;
	}
	// Every shootable actor of the level, whatever list it thinks in.
	TThinkerIterator<AActor> iterator(level);
	while (AActor* actor = iterator.Next()) destroy(actor);
	return 1;
}

int LS_Thing_ChangeTID(FLevelLocals* level, line_t*, AActor* activator, bool, int oldTid, int newTid, int, int, int)
{
	ForEachOfTidOrActivator(level, oldTid, activator, [&](AActor* actor) { actor->SetTID(newTid); });
	return 1;
}

int LS_Thing_SetSpecial(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int special, int arg1, int arg2,
	int arg3)
{
	ForEachOfTidOrActivator(level, tid, activator, [&](AActor* actor) {
		actor->special = special;
		actor->args[0] = arg1;
		actor->args[1] = arg2;
		actor->args[2] = arg3;
	});
	return 1;
}

int LS_Thing_SetTranslation(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int translation, int, int,
	int)
{
	uint32_t value = 0;
	if (translation == -1 && activator != nullptr)
	{
		value = activator->Translation;
	}
	else if (translation >= 1 && translation < 65535)
	{
		value = uint32_t(translation - 1) | 0x40000;
	}
	else if (translation == 0x100007)
	{
		// The ice translation.
		value = 0x30007;
	}
	bool changed = false;
	ForEachOfTidOrActivator(level, tid, activator, [&](AActor* actor) {
		actor->Translation = value != 0 ? value : GetDefaultByType(actor->GetClass())->Translation;
		changed = true;
	});
	return changed;
}

int LS_Thing_SetGoal(FLevelLocals* level, line_t*, AActor*, bool, int tid, int goalTid, int delay, int chaseGoal, int)
{
	if (tid == 0) return 0;
	AActor* goal = nullptr;
	PClass* patrolPoint = PClass::FindClass(FName("PatrolPoint"));
	if (goalTid != 0 && patrolPoint != nullptr)
	{
		for (AActor* actor = level->TIDHash[goalTid & 127]; actor != nullptr; actor = actor->tidNext)
		{
			if (actor->tid == goalTid && actor->IsKindOf(patrolPoint))
			{
				goal = actor;
				break;
			}
		}
	}
	bool any = false;
	ForEachOfTid(level, tid, [&](AActor* actor) {
		any = true;
		if (!(actor->flags & MF_SHOOTABLE)) return;
		if (actor->target.Get() != nullptr && actor->target.Get() == actor->goal.Get()) actor->target = nullptr;
		actor->goal = goal;
		if (chaseGoal != 0) actor->flags5 |= MF5_CHASEGOAL;
		else actor->flags5 &= ~MF5_CHASEGOAL;
		if (actor->target.Get() == nullptr) actor->reactiontime = Saturated(int64_t(delay) * TicsPerSecond);
	});
	return any;
}

int LS_Thing_Hate(FLevelLocals* level, line_t*, AActor* activator, bool, int haterTid, int hateeTid, int type, int, int)
{
	AActor* firstHatee = nullptr;
	bool nothingToHate = false;
	if (hateeTid != 0)
	{
		for (AActor* actor = level->TIDHash[hateeTid & 127]; actor != nullptr; actor = actor->tidNext)
		{
			if (actor->tid == hateeTid && Hateable(actor))
			{
				firstHatee = actor;
				break;
			}
		}
		nothingToHate = firstHatee == nullptr;
	}

	TArray<AActor*> haters;
	if (haterTid != 0)
	{
		ForEachOfTid(level, haterTid, [&](AActor* actor) {
			if (Alive(actor) && (actor->flags & MF_SHOOTABLE)) haters.Push(actor);
		});
		if (haters.Size() == 0) return 1;
	}
	else
	{
		if (activator == nullptr) return 1;
		if (activator->player != nullptr) return 0;
		haters.Push(activator);
	}

	// The hatee tid's actors in chain order; each search goes on after the
	// previous hatee and wraps to the head, one full pass at most, so a hater
	// that is the tid's only candidate finds nobody instead of searching for
	// ever.
	TArray<AActor*> chain;
	if (hateeTid != 0) ForEachOfTid(level, hateeTid, [&](AActor* actor) { chain.Push(actor); });
	int cursor = -1;
	const auto nextHatee = [&](AActor* hater) -> AActor* {
		const int count = int(chain.Size());
		for (int step = 0; step < count; step++)
		{
			const int index = (cursor + 1 + step) % count;
			AActor* candidate = chain[unsigned(index)];
			if (candidate != hater && !(candidate->Flags & FlagDestroyed) && Hateable(candidate))
			{
				cursor = index;
				return candidate;
			}
		}
		return nullptr;
	};

	for (AActor* hater : haters)
	{
		if (hater->SeeState == nullptr) continue;
		if (type != 0)
		{
			hater->TIDtoHate = hateeTid;
			hater->LastLookActor = nullptr;
			if (hateeTid != 0)
			{
				if (hater->target.Get() != nullptr && hater->target.Get()->tid != hateeTid) hater->target = nullptr;
				if (hater->lastenemy.Get() != nullptr && hater->lastenemy.Get()->tid != hateeTid)
					hater->lastenemy = nullptr;
			}
		}
		if (type == 2 || type == 4 || type == 6) hater->flags3 |= MF3_NOSIGHTCHECK;
		else hater->flags3 &= ~MF3_NOSIGHTCHECK;
		if (type == 3 || type == 4) hater->flags3 |= MF3_HUNTPLAYERS;
		else hater->flags3 &= ~MF3_HUNTPLAYERS;
		if (type == 5 || type == 6) hater->flags4 |= MF4_NOHATEPLAYERS;
		else hater->flags4 &= ~MF4_NOHATEPLAYERS;

		AActor* hatee = nullptr;
		if (hateeTid == 0) hatee = activator;
		else if (nothingToHate) hatee = nullptr;
		else if (type == 0) hatee = firstHatee;
		else hatee = nextHatee(hater);
		if (hatee == nullptr || hatee == hater) continue;

		bool change = true;
		if (type != 0)
		{
			AActor* goal = hater->goal.Get();
			change = goal != nullptr && goal != hater->target.Get();
		}
		if (!change) continue;
		AActor* current = hater->target.Get();
		// A destroyed target reads as none and is cleared by the read.
		if (current != nullptr) hater->lastenemy = current;
		hater->target = hatee;
		if (!(hater->flags2 & MF2_DORMANT) && hater->health > 0) hater->SetState(hater->SeeState);
	}
	return 1;
}

int LS_Thing_SetConversation(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int dialogueId, int, int,
	int)
{
	int index = -1;
	FStrifeDialogueNode* node = nullptr;
	if (dialogueId != 0)
	{
		index = level->GetConversation(dialogueId);
		if (index == -1) return 0;
		node = level->StrifeDialogues[unsigned(index)];
	}
	ForEachOfTidOrActivator(level, tid, activator, [&](AActor* actor) {
		actor->ConversationRoot = index;
		actor->Conversation = node;
	});
	return 1;
}

int LS_StartConversation(FLevelLocals* level, line_t*, AActor* activator, bool, int talkerTid, int faceTalker, int, int,
	int)
{
	AActor* talker = FirstOfTid(level, talkerTid);
	if (activator == nullptr || activator->player == nullptr || activator->player->mo != activator) return 0;
	if (talker == nullptr || !Alive(activator) || !Alive(talker)) return 0;
	if ((talker->flags4 & MF4_INCOMBAT) || talker->Conversation == nullptr) return 0;
	talker->ConversationAnimation(0);
	P_StartConversation(talker, activator, faceTalker != 0, true);
	return 1;
}
