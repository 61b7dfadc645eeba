// What a bot decides each tic: its enemy and mate, the items it wants, and
// the order of its wishes (dodge, fight, follow, roam), written into the
// tic command its player runs next. Every draw is from a named game-side
// generator, so all peers decide the same.

#include <cmath>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/symbols.h"
#include "simulation/movement/bots/bot_statistics.h"
#include "simulation/movement/bots/bot_weapons.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/sight.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/tic_command.h"
#include "world/world_state.h"
#include "simulation/movement/contact_calls.h"
#include "console/cvar_definitions.h"

static FRandom pr_botmove("BotMove");

namespace
{

// Command values.
constexpr int16_t ForwardWalk = 6400;
constexpr int16_t ForwardRun = 12800;
constexpr int16_t SideWalk = 6144;
constexpr int16_t SideRun = 10240;

// Distances in map units.
constexpr double MissileAvoidDistance = 686.6455078125;
constexpr double ItemInCombatDistance = 534.0576171875;
constexpr double ItemCloseDistance = ItemInCombatDistance / 4;
constexpr double MateFarDistance = 457.763671875;
constexpr double MateWalkDistance = 228.8818359375;
constexpr double MateCloseDistance = 152.587890625;
constexpr double MonsterNoticeDistance = 762.939453125;
constexpr double DarkSightDistance = 76.2939453125;
constexpr int DarkLight = 50;
// The pawn counts as standing still below this horizontal step (squared).
constexpr double StandingStillSquared = 0.5820766091346741;

constexpr int StrafeTics = 5;
constexpr int FightMemoryTics = 70;
constexpr int RoamTics = 140;

// Weapons left on the map after pickup: whether picking them up again gives
// ammo.
constexpr int DmflagWeaponStay = 0x4;

bool IsOrDerives(const AActor* actor, const char* className)
{
	return actor->GetClass()->IsDescendantOf(FName(className, true));
}

// The script variable of the actor's class, or null when it has none.
void* ScriptField(AActor* actor, const char* field)
{
	const FName name(field);
	PSymbol* symbol = actor->GetClass()->FindSymbol(name, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField))) return nullptr;
	return actor->ScriptVar(name, nullptr);
}

int ScriptInt(AActor* actor, const char* field, int fallback)
{
	const auto* value = static_cast<const int*>(ScriptField(actor, field));
	return value != nullptr ? *value : fallback;
}

AActor* ScriptActor(AActor* actor, const char* field)
{
	auto* const* value = static_cast<AActor* const*>(ScriptField(actor, field));
	return value != nullptr ? *value : nullptr;
}

// Ammo that can still take more.
bool HasRoom(AActor* ammo)
{
	return ammo != nullptr && ScriptInt(ammo, "Amount", 0) < ScriptInt(ammo, "MaxAmount", 0);
}

bool StoodStill(const AActor* pawn, const double old[2])
{
	const double dx = pawn->pos.X - old[0];
	const double dy = pawn->pos.Y - old[1];
	return dx * dx + dy * dy < StandingStillSquared;
}

} // namespace

void DBot::Think()
{
	AActor* pawn = player->mo;
	const int slot = int(player - players);
	const int duplication = ticdup > 0 ? ticdup : 1;
	ticcmd_t* cmd = &netcmds[slot][((gametic + 1) / duplication) % BACKUPTICS];
	*cmd = ticcmd_t();

	AActor* currentEnemy = enemy.Get();
	if (currentEnemy != nullptr && currentEnemy->health <= 0) enemy = nullptr;

	if (pawn->health > 0)
	{
		if (!teamplay && deathmatch == 0) mate = Choose_Mate();

		const double oldYaw = pawn->Angles.Yaw.Degrees();
		const double oldPitch = pawn->Angles.Pitch.Degrees();
		Set_enemy();
		ThinkForMove(cmd);
		TurnToAng();

		// 65536/360 in single precision, as the command's 16-bit angles are
		// made.
		constexpr double UnitsPerDegree = 182.04444885253906;
		const int yaw = int((pawn->Angles.Yaw.Degrees() - oldYaw) * UnitsPerDegree) / duplication;
		cmd->ucmd.yaw = int16_t(yaw);
		const int pitch = std::max(int((oldPitch - pawn->Angles.Pitch.Degrees()) * UnitsPerDegree), -32767) / duplication;
		cmd->ucmd.pitch = int16_t(pitch);
		// The command turns the pawn next tic, as a player's input does;
		// turning it here as well would turn it twice.
		pawn->Angles.Yaw = DAngle::fromDeg(oldYaw);
		pawn->Angles.Pitch = DAngle::fromDeg(oldPitch);
	}

	if (active) active--;
	if (strafe) strafe--;
	if (react) react--;
	if (fight) fight--;
	if (rocket) rocket--;
	if (roam) roam--;

	if (respawn)
	{
		respawn--;
	}
	else if (pawn->health <= 0)
	{
		cmd->ucmd.buttons |= BotButtonUse;
	}
}

void DBot::Set_enemy()
{
	AActor* pawn = player->mo;
	AActor* current = enemy.Get();
	AActor* keep = current != nullptr && current->health >= 1 && P_CheckSight(pawn, current, 0) ? current : nullptr;
	if (deathmatch != 0 || current == nullptr)
	{
		allround = current != nullptr;
		AActor* found = Find_enemy();
		enemy = found != nullptr ? found : keep;
	}
	current = enemy.Get();
	if (current != nullptr && (current->health < 0 || !(current->flags & MF_SHOOTABLE) || pawn->IsFriend(current)))
	{
		enemy = nullptr;
	}
}

AActor* DBot::Find_enemy()
{
	AActor* pawn = player->mo;
	if (deathmatch == 0) return P_RoughMonsterSearch(pawn, 20, false, false, 0);

	const double cone = allround || mate.Get() != nullptr ? 360 : 120;
	allround = false;
	AActor* nearest = nullptr;
	double nearestDistance = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		AActor* other = playeringame[i] ? players[i].mo : nullptr;
		if (other == nullptr || other == pawn || other->health < 1 || pawn->IsTeammate(other)) continue;
		if (!Check_LOS(other, cone)) continue;
		const double distance = pawn->Distance2D(other);
		// Players in the dark are seen only up close.
		if (distance > DarkSightDistance && other->Sector != nullptr && other->Sector->lightlevel < DarkLight) continue;
		if (nearest == nullptr || distance < nearestDistance)
		{
			nearest = other;
			nearestDistance = distance;
		}
	}
	return nearest;
}

AActor* DBot::Choose_Mate()
{
	AActor* pawn = player->mo;
	AActor* current = mate.Get();
	if (current != nullptr && current->health <= 0) current = nullptr;
	mate = current;
	if (current != nullptr)
	{
		lastmate = current;
		return current;
	}
	AActor* last = lastmate.Get();
	if (last != nullptr && last->health <= 0) lastmate = nullptr;

	AActor* nearest = nullptr;
	double nearestDistance = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		AActor* other = playeringame[i] ? players[i].mo : nullptr;
		if (other == nullptr || other == pawn) continue;
		if (deathmatch != 0 && !pawn->IsTeammate(other)) continue;
		if (other->health < 1) continue;
		if (deathmatch != 0 && other->health < pawn->health / 2) continue;
		if (bglobal.IsLeader(&players[i])) continue;
		if (!P_CheckSight(pawn, other, 1)) continue;
		const double distance = pawn->Distance2D(other);
		if (nearest == nullptr || distance < nearestDistance)
		{
			nearest = other;
			nearestDistance = distance;
		}
	}
	return nearest;
}

void DBot::ThinkForMove(ticcmd_t* cmd)
{
	AActor* pawn = player->mo;
	const FBotWeaponInfo weapon = GetBotWeaponInfo(player->ReadyWeapon);
	AActor* target = dest.Get();
	const double dist = target != nullptr ? pawn->Distance2D(target) : 0;

	AActor* incoming = missile.Get();
	if (incoming != nullptr && (incoming->Vel.X == 0 || incoming->Vel.Y == 0 || !Check_LOS(incoming, 90)))
	{
		sleft = !sleft;
		missile = nullptr;
		incoming = nullptr;
	}

	AActor* foe = enemy.Get();
	AActor* friendMate = mate.Get();
	bool roamFiresFirst = true;

	if (incoming != nullptr && pawn->Distance2D(incoming) < MissileAvoidDistance)
	{
		Pitch(incoming);
		angle = pawn->AngleTo(incoming);
		cmd->ucmd.sidemove = sleft ? -SideRun : SideRun;
		cmd->ucmd.forwardmove = -ForwardRun;
		if (StoodStill(pawn, old) && strafe <= 0)
		{
			strafe = StrafeTics;
			sleft = !sleft;
		}
		if (foe != nullptr && Check_LOS(foe, 60)) Dofire(cmd);
		goto end;
	}

	if (foe != nullptr && P_CheckSight(pawn, foe, 0))
	{
		Pitch(foe);
		if (target != nullptr && (target->flags & MF_SPECIAL))
		{
			const bool worthIt =
				(pawn->health < skill.isp &&
					(IsOrDerives(target, "Medikit") || IsOrDerives(target, "Stimpack") ||
						IsOrDerives(target, "Soulsphere") || IsOrDerives(target, "Megasphere") ||
						IsOrDerives(target, "CrystalVial"))) ||
				IsOrDerives(target, "Invulnerability") || IsOrDerives(target, "Invisibility") ||
				IsOrDerives(target, "Megasphere") || dist < ItemCloseDistance || weapon.CombatDistance == 0;
			const bool closeEnough = dist < ItemInCombatDistance || weapon.CombatDistance == 0;
			if (worthIt && closeEnough && Reachable(target))
			{
				roamFiresFirst = false;
				goto roam;
			}
		}

		dest = nullptr;
		if (weapon.CombatDistance == 0) pawn->flags &= ~MF_DROPOFF;
		const bool monster = (foe->flags3 & MF3_ISMONSTER) != 0;
		if (!monster) fight = FightMemoryTics;
		bool stuck = false;
		if (strafe <= 0 && (StoodStill(pawn, old) || pr_botmove() % 30 == 10))
		{
			stuck = true;
			strafe = StrafeTics;
			sleft = !sleft;
		}
		angle = pawn->AngleTo(foe);
		if (player->ReadyWeapon == nullptr || pawn->Distance2D(foe) > weapon.CombatDistance)
		{
			cmd->ucmd.forwardmove = monster ? ForwardWalk : ForwardRun;
		}
		else if (!stuck)
		{
			cmd->ucmd.forwardmove = monster ? -ForwardWalk : -ForwardRun;
		}
		const int16_t side = monster ? SideWalk : SideRun;
		cmd->ucmd.sidemove = sleft ? -side : side;
		Dofire(cmd);
		goto end;
	}

	if (friendMate != nullptr && foe == nullptr && (target == nullptr || target == friendMate))
	{
		Pitch(friendMate);
		if (!Reachable(friendMate))
		{
			if (target == friendMate && pr_botmove() < 32) dest = nullptr;
			roamFiresFirst = false;
			goto roam;
		}
		angle = pawn->AngleTo(friendMate);
		const double distance = pawn->Distance2D(friendMate);
		if (distance > MateFarDistance) cmd->ucmd.forwardmove = ForwardRun;
		else if (distance > MateWalkDistance) cmd->ucmd.forwardmove = ForwardWalk;
		else if (distance < MateCloseDistance) cmd->ucmd.forwardmove = -ForwardWalk;
		goto end;
	}

roam:
	if (roamFiresFirst) firstshot = true;
	if (foe != nullptr && Check_LOS(foe, 90)) Dofire(cmd);
	target = dest.Get();
	if (target != nullptr && !(target->flags & MF_SPECIAL) && target->health < 0) dest = nullptr;

	if (dest.Get() == nullptr)
	{
		if (fight > 0 && foe != nullptr)
		{
			if (foe->player == nullptr)
			{
				dest = foe;
			}
			else
			{
				const bool foeExplosive = (GetBotWeaponInfo(foe->player->ReadyWeapon).Flags & BOT_EXPLOSIVE) != 0;
				if ((foeExplosive || pr_botmove() % 100 > skill.isp) && weapon.CombatDistance != 0) dest = foe;
				else angle = pawn->AngleTo(foe);
			}
		}
		else
		{
			const int r = pr_botmove();
			if (r <= 127)
			{
				FLevelLocals* level = pawn->Level;
				PClass* inventory = PClass::FindClass("Inventory");
				if (level != nullptr && inventory != nullptr)
				{
					TArray<AActor*> items;
					FThinkerIterator it(level, inventory);
					while (DThinker* thinker = it.Next()) items.Push(static_cast<AActor*>(thinker));
					if (items.Size() > 0)
					{
						unsigned index = 0;
						for (unsigned i = 0; i < items.Size(); i++)
						{
							if (items[i] == bglobal.RoamCursor)
							{
								index = (i + 1) % items.Size();
								break;
							}
						}
						index = (index + unsigned(r & 63)) % items.Size();
						bglobal.RoamCursor = items[index];
						dest = items[index];
					}
				}
			}
			else if (friendMate != nullptr)
			{
				if (r < 179 || P_CheckSight(pawn, friendMate, 0)) dest = friendMate;
			}
			else
			{
				const int other = r & 7;
				if (playeringame[other] && players[other].mo != nullptr && players[other].mo->health >= 1)
				{
					dest = players[other].mo;
				}
			}
		}
		if (dest.Get() != nullptr) roam = RoamTics;
	}
	if (dest.Get() != nullptr) Roam(cmd);

end:
	if (roam == 0 && dest.Get() != nullptr)
	{
		prev = dest.Get();
		dest = nullptr;
	}
	if (fight <= 34) pawn->flags |= MF_DROPOFF;
	old[0] = pawn->pos.X;
	old[1] = pawn->pos.Y;
}

void DBot::WhatToGet(AActor* item)
{
	if ((item->renderflags & RF_INVISIBLE) || item == prev.Get()) return;
	AActor* pawn = player->mo;
	if (pawn == nullptr) return;
	const bool weaponGivesAmmo = (alwaysapplydmflags || deathmatch != 0) && !(dmflags & DmflagWeaponStay);
	PClass* cls = item->GetClass();

	if (cls->IsDescendantOf(FName("Weapon", true)))
	{
		AActor* held = pawn->FindInventory(static_cast<PClassActor*>(cls));
		if (held != nullptr)
		{
			if (!weaponGivesAmmo) return;
			// Only for ammo it can still take.
			if (!HasRoom(ScriptActor(held, "Ammo1")) && !HasRoom(ScriptActor(held, "Ammo2"))) return;
		}
	}
	else if (cls->IsDescendantOf(FName("Ammo", true)))
	{
		PClass* type = cls;
		while (type->ParentClass != nullptr && type->ParentClass->ClassName != FName("Ammo", true))
		{
			type = type->ParentClass;
		}
		AActor* held = pawn->FindInventory(static_cast<PClassActor*>(type));
		if (held != nullptr && !HasRoom(held)) return;
	}
	else
	{
		AActor* healthItem = nullptr;
		if (cls->IsDescendantOf(FName("Megasphere", true)))
		{
			PClass* megaHealth = PClass::FindClass("MegasphereHealth");
			if (megaHealth != nullptr && megaHealth->IsDescendantOf(RUNTIME_CLASS(AActor)))
			{
				healthItem = GetDefaultByType(static_cast<PClassActor*>(megaHealth));
			}
		}
		else if (cls->IsDescendantOf(FName("Health", true)))
		{
			healthItem = item;
		}
		if (healthItem != nullptr && pawn->health >= ContactCalls.GetRealMaxHealth(pawn, ScriptInt(healthItem, "MaxAmount", 0)))
		{
			return;
		}
	}

	AActor* current = dest.Get();
	if (current != nullptr && (current->flags & MF_SPECIAL)) return;
	prev = current;
	dest = item;
	roam = RoamTics;
}

void FCajunMaster::BotTick(AActor* thing)
{
	Thinking = true;
	BotSupportCycles.Clock();
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		player_t& player = players[i];
		if (!playeringame[i] || player.Bot == nullptr) continue;
		if (player.Bot->Flags & FlagDestroyed)
		{
			player.Bot = nullptr;
			continue;
		}
		DBot* bot = player.Bot;
		AActor* pawn = player.mo;
		if (pawn == nullptr) continue;

		if (thing->flags3 & MF3_ISMONSTER)
		{
			if (thing->health > 0 && bot->enemy.Get() == nullptr && thing->player != nullptr)
			{
				if (!pawn->IsTeammate(thing)) bot->enemy = thing;
			}
			else if (pawn->Distance2D(thing) < MonsterNoticeDistance && P_CheckSight(pawn, thing, 4))
			{
				bot->enemy = thing;
			}
		}
		else if (thing->flags & MF_SPECIAL)
		{
			bot->WhatToGet(thing);
			BotWTG++;
		}
		else if (thing->flags & MF_MISSILE)
		{
			if (bot->missile.Get() == nullptr && (thing->flags3 & MF3_WARNBOT) && thing->target.Get() != pawn &&
				bot->Check_LOS(thing, 90))
			{
				bot->missile = thing;
			}
		}
	}
	BotSupportCycles.Unclock();
	Thinking = false;
}
