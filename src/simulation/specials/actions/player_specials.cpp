// The specials that change player properties and cameras, play communicator
// messages, use puzzle items, break glass lines, build force fields and
// alert monsters.

#include <cstdio>

#include "common/audio/sound/sound_engine.h"
#include "console/printf.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "level/tag_iterators.h"
#include "objects/class_registry.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/actions/switches.h"
#include "simulation/specials/actor_calls.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/world_state.h"

static FRandom pr_glass("GlassBreak");

namespace
{

// The camera bit of player_t::cheats that sends the view back to the pawn
// when the camera goes away.
constexpr uint32_t CheatRevertCamera = 0x80;

// Properties of SetPlayerProperty.
enum
{
	PROP_FROZEN = 0,
	PROP_NOTARGET = 1,
	PROP_INSTANTWEAPONSWITCH = 2,
	PROP_FLY = 3,
	PROP_TOTALLYFROZEN = 4,
	PROP_INVULNERABILITY = 5,
	PROP_STRENGTH = 6,
	PROP_INVISIBILITY = 7,
	PROP_RADIATIONSUIT = 8,
	PROP_ALLMAP = 9,
	PROP_INFRARED = 10,
	PROP_WEAPONLEVEL2 = 11,
	PROP_FLIGHT = 12,
	PROP_SPEED = 15,
	PROP_BUDDHA = 16,
	PROP_BUDDHA2 = 17,
	PROP_FRIGHTENING = 18,
	PROP_NOCLIP = 19,
	PROP_NOCLIP2 = 20,
	PROP_GODMODE = 21,
	PROP_GODMODE2 = 22,
};

// The map's compatibility entry asks for the frozen properties to go
// together.
constexpr uint32_t BCompatLinkFrozenProps = 0x40;

const char* PowerClassOf(int property)
{
	switch (property)
	{
	case PROP_INVULNERABILITY: return "PowerInvulnerable";
	case PROP_STRENGTH: return "PowerStrength";
	case PROP_INVISIBILITY: return "PowerInvisibility";
	case PROP_RADIATIONSUIT: return "PowerIronFeet";
	case PROP_INFRARED: return "PowerLightAmp";
	case PROP_WEAPONLEVEL2: return "PowerWeaponLevel2";
	case PROP_FLIGHT: return "PowerFlight";
	case PROP_SPEED: return "PowerSpeed";
	default: return nullptr;
	}
}

uint32_t CheatMaskOf(int property)
{
	switch (property)
	{
	case PROP_FROZEN: return CF_FROZEN;
	case PROP_NOTARGET: return 0x8;
	case PROP_INSTANTWEAPONSWITCH: return 0x800;
	case PROP_TOTALLYFROZEN: return CF_TOTALLYFROZEN;
	case PROP_BUDDHA: return CF_BUDDHA;
	case PROP_BUDDHA2: return CF_BUDDHA2;
	case PROP_FRIGHTENING: return 0x400;
	case PROP_NOCLIP: return CF_NOCLIP;
	case PROP_NOCLIP2: return CF_NOCLIP2 | CF_NOCLIP;
	case PROP_GODMODE: return CF_GODMODE;
	case PROP_GODMODE2: return CF_GODMODE2;
	default: return 0;
	}
}

// The blocking bit of Boom's line flags that stops everything.
constexpr uint32_t LineBlockEverything = 0x8000;

PClassActor* ActorClassNamed(const char* name)
{
	PClass* cls = PClass::FindClass(FName(name));
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? static_cast<PClassActor*>(cls) : nullptr;
}

FSoundID SoundNamed(const char* name)
{
	return GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(name) : FSoundID();
}

void GivePower(player_t* player, int property, bool set, bool fromScript)
{
	AActor* pawn = player->mo;
	PClassActor* power = ActorClassNamed(PowerClassOf(property));
	if (pawn == nullptr || power == nullptr) return;
	if (set)
	{
		AActor* item = pawn->GiveInventoryType(power);
		// The script form's invulnerability shows Hexen's red tint.
		if (item != nullptr && fromScript && property == PROP_INVULNERABILITY)
		{
			if (item->GetClass()->FindSymbol(FName("BlendColor"), true) != nullptr)
			{
				*static_cast<uint32_t*>(item->ScriptVar(FName("BlendColor"), nullptr)) = 0xB60000;
			}
		}
		return;
	}
	// The item's own removal ends what the power changed (the view's fixed
	// colormap, the owner's invulnerability).
	if (AActor* item = pawn->FindInventory(power))
	{
		if (SpecialActorCalls.DepleteOrDestroy != nullptr)
			SpecialActorCalls.DepleteOrDestroy(item);
		else
			item->Destroy();
	}
}

}

int LS_SetPlayerProperty(FLevelLocals* level, line_t*, AActor* activator, bool, int who, int set, int property, int,
	int)
{
	if (who == 0 && (activator == nullptr || activator->player == nullptr)) return 0;
	const auto affected = [&](auto act) {
		if (who != 0)
		{
			for (int i = 0; i < MAXPLAYERS; i++)
			{
				if (playeringame[i]) act(&players[i]);
			}
			return;
		}
		act(activator->player);
	};

	if ((property >= PROP_INVULNERABILITY && property <= PROP_FLIGHT) || property == PROP_SPEED)
	{
		affected([&](player_t* player) {
			if (property == PROP_ALLMAP)
			{
				// The automap belongs to the machine that shows it.
				if (player != &players[consoleplayer]) return;
				if (set != 0) level->flags2 |= LEVEL2_ALLMAP;
				else level->flags2 &= ~LEVEL2_ALLMAP;
				return;
			}
			GivePower(player, property, set != 0, set == 1);
		});
		return 1;
	}
	if (property == 13 || property == 14) return 0;

	uint32_t mask = CheatMaskOf(property);
	if ((level->forcedbcompatflags & BCompatLinkFrozenProps) && (mask & (CF_FROZEN | CF_TOTALLYFROZEN)))
	{
		mask = CF_FROZEN | CF_TOTALLYFROZEN;
	}
	affected([&](player_t* player) {
		if (set != 0) player->cheats |= mask;
		else player->cheats &= ~mask;
		if (property != PROP_FLY || player->mo == nullptr) return;
		AActor* pawn = player->mo;
		if (set != 0)
		{
			pawn->flags2 |= MF2_FLY;
			pawn->flags |= MF_NOGRAVITY;
			if (pawn == activator) pawn->flags7 |= MF7_FLYCHEAT;
		}
		else
		{
			pawn->flags2 &= ~MF2_FLY;
			pawn->flags &= ~MF_NOGRAVITY;
			if (pawn == activator) pawn->flags7 &= ~MF7_FLYCHEAT;
		}
	});
	return mask != 0;
}

int LS_ChangeCamera(FLevelLocals* level, line_t*, AActor* activator, bool, int tid, int who, int revert, int, int)
{
	AActor* camera = tid != 0 ? level->SelectActorFromTID(tid, 0, nullptr) : nullptr;
	const auto change = [&](player_t* player) {
		AActor* previous = player->camera;
		if (camera != nullptr)
		{
			player->camera = camera;
			if (revert != 0) player->cheats |= CheatRevertCamera;
		}
		else
		{
			player->camera = player->mo;
			player->cheats &= ~CheatRevertCamera;
		}
		if (player->camera != previous) CallActors(SpecialActorCalls.ClearPastViewer, player->camera);
	};
	if (activator != nullptr && who == 0 && activator->player != nullptr)
	{
		change(activator->player);
		return 1;
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i]) change(&players[i]);
	}
	return 1;
}

int LS_SendToCommunicator(FLevelLocals*, line_t*, AActor* activator, bool backSide, int message, int frontOnly,
	int identify, int noLog, int)
{
	if (activator == nullptr || (backSide && frontOnly != 0)) return 0;
	if (activator->player == nullptr || activator->FindInventory(FName("Communicator")) == nullptr) return 0;
	char name[32];
	snprintf(name, sizeof(name), "svox/voc%d", message);
	if (noLog == 0) activator->player->SetLogNumber(message);
	if (activator->CheckLocalView())
	{
		const FSoundID voice = SoundNamed(name);
		if (GlobalSoundEngine != nullptr) GlobalSoundEngine->StopSound(CHAN_VOICE, FSoundID(-1));
		activator->player->SetSubtitle(message, voice);
		S_Sound(CHAN_VOICE, 0, voice, 1, 1);
		char textName[32];
		snprintf(textName, sizeof(textName), "TXT_COMM%d", identify);
		if (const char* text = LocalStrings.CheckString(textName)) Printf(PRINT_CHAT, "%s\n", text);
	}
	return 1;
}

int LS_UsePuzzleItem(FLevelLocals*, line_t*, AActor* activator, bool, int itemNumber, int, int, int, int)
{
	if (activator == nullptr) return 0;
	PClass* puzzleItem = PClass::FindClass(FName("PuzzleItem"));
	if (puzzleItem != nullptr)
	{
		for (AActor* item = activator->Inv; item != nullptr; item = item->Inv)
		{
			if (!item->IsKindOf(puzzleItem)) continue;
			if (item->GetClass()->FindSymbol(FName("PuzzleItemNumber"), true) == nullptr) continue;
			if (*static_cast<int*>(item->ScriptVar(FName("PuzzleItemNumber"), nullptr)) != itemNumber) continue;
			if (activator->UseInventory(item)) return 1;
			break;
		}
	}
	S_Sound(activator, CHAN_VOICE, 0, SoundNamed("*puzzfail"), 1, 1.001f);
	return 0;
}

int LS_GlassBreak(FLevelLocals* level, line_t* line, AActor* activator, bool, int noJunk, int junkType, int, int, int)
{
	if (line == nullptr) return 0;
	line->flags &= ~(ML_BLOCKING | LineBlockEverything);
	line->special = 0;
	bool quest1 = false;
	bool quest2 = false;
	bool switched = P_ChangeSwitchTexture(line->sidedef[0], false, 0, &quest1);
	if (line->sidedef[1] != nullptr) switched = P_ChangeSwitchTexture(line->sidedef[1], false, 0, &quest2) || switched;
	else quest2 = quest1;
	if (!switched) return 0;

	if (noJunk == 0)
	{
		PClassActor* junk = junkType <= 0 ? ActorClassNamed("GlassJunk") : P_GetSpawnableType(junkType);
		const bool glassJunk = junkType <= 0;
		if (junk != nullptr)
		{
			// Two units in front of the middle of the line.
			const double dx = line->delta.X;
			const double dy = line->delta.Y;
			const double length = dm_sqrt(dx * dx + dy * dy);
			const double nx = length > 0 ? dy / length : 0;
			const double ny = length > 0 ? -dx / length : 0;
			const DVector2 spot(line->v1->fX() + dx / 2 + nx * 2, line->v1->fY() + dy / 2 + ny * 2);
			for (int i = 0; i < 7; i++)
			{
				AActor* piece = AActor::StaticSpawn(level, junk, TVector3<double>(spot.X, spot.Y, Z_ON_FLOOR), ALLOW_REPLACE);
				if (piece == nullptr) continue;
				piece->SetOrigin(piece->pos.X, piece->pos.Y, piece->pos.Z + 24, false);
				if (glassJunk && piece->SpawnState != nullptr)
				{
					const int draw = pr_glass();
					piece->SetState(piece->SpawnState + (piece->health > 0 ? draw % piece->health : draw));
				}
				const DAngle angle = DAngle::fromDeg(pr_glass() * (360. / 256));
				const double speed = pr_glass() & 3;
				piece->Angles.Yaw = angle;
				piece->Vel.X = speed * angle.Cos();
				piece->Vel.Y = speed * angle.Sin();
				piece->Vel.Z = pr_glass() & 7;
				piece->tics += pr_glass();
			}
		}
	}
	if (quest1 || quest2)
	{
		AActor* receiver = activator;
		for (int i = 0; receiver == nullptr && i < MAXPLAYERS; i++)
		{
			if (playeringame[i]) receiver = players[i].mo;
		}
		if (receiver != nullptr)
		{
			for (const char* name : { "QuestItem29", "UpgradeAccuracy", "UpgradeStamina" })
			{
				if (PClassActor* reward = ActorClassNamed(name)) receiver->GiveInventoryType(reward);
			}
		}
	}
	// The line is broken whether or not anyone noticed: the special itself
	// reports nothing.
	return 0;
}

int LS_ForceField(FLevelLocals*, line_t*, AActor* activator, bool, int, int, int, int, int)
{
	if (activator != nullptr)
	{
		CallActors(SpecialActorCalls.DamageMobj, activator, nullptr, nullptr, 16, NAME_None, 0, 0.);
		const DAngle back = activator->Angles.Yaw + DAngle::fromDeg(180);
		activator->Vel.X += 7.8125 * back.Cos();
		activator->Vel.Y += 7.8125 * back.Sin();
	}
	return 1;
}

int LS_ClearForceField(FLevelLocals* level, line_t*, AActor*, bool, int tag, int, int, int, int)
{
	bool any = false;
	FSectorTagIterator iterator(level->tagManager, tag);
	for (int sector; (sector = iterator.Next()) >= 0;)
	{
		any = true;
		level->sectors[unsigned(sector)].RemoveForceField();
	}
	return any;
}

int LS_NoiseAlert(FLevelLocals* level, line_t*, AActor* activator, bool, int targetTid, int emitterTid, int, int, int)
{
	AActor* target = targetTid == 0 ? activator : level->SelectActorFromTID(targetTid, 0, nullptr);
	AActor* emitter = emitterTid == 0 ? activator
		: emitterTid == targetTid	  ? target
									  : level->SelectActorFromTID(emitterTid, 0, nullptr);
	if (emitter != nullptr) CallActors(SpecialActorCalls.NoiseAlert, emitter, target, false, 0.);
	return 1;
}
