#include "hud/mug_shot.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/skins.h"
#include "textures/textures.h"
#include "utility/random.h"

CVAR(Bool, st_oldouch, false, Archived)

TArray<FMugShotState> MugShotStateTable;

namespace
{
FRandom MugShotRandom;

// Player cheat bits the face reads.
constexpr uint32_t CheatGodModes = 0x2 | 0x2000000;
constexpr uint32_t CheatFrozen = 0x1040;
constexpr uint32_t CheatExtremeDeath = 0x400000;

// The table goes with the program; its strings and arrays are freed before
// the leak check of a test program looks.
struct MugShotTableCleanup
{
	~MugShotTableCleanup() { MugShotStateTable.Reset(); }
} mugShotTableCleanup;

int ScriptInt(DObject* object, const char* field, int fallback)
{
	const int* value = object != nullptr ? static_cast<int*>(object->ScriptVar(FName(field), nullptr)) : nullptr;
	return value != nullptr ? *value : fallback;
}
}

// ---------------------------------------------------------------------------

FGameTexture* FMugShotFrame::GetTexture(const char* defaultFace, const char* skinFace, int random, int level,
	int direction, bool usesLevels, bool health2, bool healthSpecial, bool directional) const
{
	if (GraphicNames.Size() == 0)
	{
		return nullptr;
	}
	int index = directional ? direction : random % int(GraphicNames.Size());
	index = std::clamp(index, 0, int(GraphicNames.Size()) - 1);
	const char* face = skinFace != nullptr && skinFace[0] != 0 ? skinFace : defaultFace;
	FString name(face != nullptr ? face : "");
	if (name.Len() > 3)
	{
		name.Truncate(3);
	}
	name += GraphicNames[unsigned(index)];
	if (usesLevels && name.Len() > 0)
	{
		// One character of the name counts the health level up.
		long position = long(name.Len()) - 1;
		if (health2 || (healthSpecial && index != 1))
		{
			position--;
		}
		if (position >= 0)
		{
			name.LockBuffer()[position] += char(level);
			name.UnlockBuffer();
		}
	}
	return TexMan.GetGameTexture(TexMan.CheckForTexture(name.GetChars(), TexUse_Any,
		TexLookup_AnyUseType | TexLookup_AllowSkinGraphic));
}

// ---------------------------------------------------------------------------

FMugShotState::FMugShotState(FName name) : StateName(name)
{
	RandomPick = MugShotRandom() & 255;
}

void FMugShotState::Tick()
{
	if (TicsLeft == -1)
	{
		return;
	}
	if (TicsLeft > 0)
	{
		TicsLeft--;
	}
	if (TicsLeft != 0)
	{
		return;
	}
	if (FrameIndex + 1 < FrameList.Size())
	{
		FrameIndex++;
		TicsLeft = FrameList[FrameIndex].FrameTics;
		RandomPick = MugShotRandom() & 255;
	}
	else
	{
		StateFlagBits |= FINISHED;
	}
}

void FMugShotState::Reset()
{
	TicsLeft = FrameList.Size() > 0 ? FrameList[0].FrameTics : -1;
	FrameIndex = 0;
	StateFlagBits &= ~FINISHED;
	RandomPick = MugShotRandom() & 255;
}

FMugShotState* FindMugShotState(FName name)
{
	const int index = FindMugShotStateIndex(name);
	return index >= 0 ? &MugShotStateTable[unsigned(index)] : nullptr;
}

int FindMugShotStateIndex(FName name)
{
	for (unsigned i = 0; i < MugShotStateTable.Size(); i++)
	{
		if (MugShotStateTable[i].StateName == name)
		{
			return int(i);
		}
	}
	return -1;
}

// ---------------------------------------------------------------------------

void FMugShot::Reset()
{
	ActiveState = nullptr;
	FireTics = 0;
	PainDirection = 1;
	HealthThisTic = HealthLastTic = -1;
	GrinPending = false;
	DamageFaceShowing = false;
	MayGoNormal = true;
	OuchShowing = false;
}

void FMugShot::Tick(player_t* player)
{
	if (ActiveState != nullptr)
	{
		ActiveState->Tick();
		if (ActiveState->IsFinished())
		{
			MayGoNormal = true;
			ActiveState = nullptr;
		}
	}
	if (player == nullptr)
	{
		return;
	}
	if (player->attackdown && (player->cheats & CheatFrozen) == 0 && player->ReadyWeapon != nullptr)
	{
		FireTics = std::min(FireTics + 1, 70);
	}
	else
	{
		FireTics = 0;
	}
	HealthLastTic = HealthThisTic;
	HealthThisTic = player->health;
}

bool FMugShot::SetState(const char* stateName, bool waitTillDone, bool reset)
{
	FMugShotState* state = FindMugShotState(FName(stateName, true));
	if (state == nullptr)
	{
		// A pain state of one damage type falls back to the generic one.
		if (const char* dot = strchr(stateName, '.'))
		{
			state = FindMugShotState(FName(FString(stateName, size_t(dot - stateName)).GetChars(), true));
		}
	}
	if (state == nullptr)
	{
		return false;
	}
	MayGoNormal = false;
	OuchShowing = false;
	if (state != ActiveState)
	{
		if (waitTillDone && ActiveState != nullptr && !ActiveState->IsFinished())
		{
			return false;
		}
		ActiveState = state;
		state->Reset();
		return true;
	}
	if (reset)
	{
		state->Reset();
	}
	return true;
}

FString FMugShot::DamageStateName(player_t* player, bool useOuch) const
{
	FString name = useOuch ? "ouch." : "pain.";
	name += player->LastDamageType.GetChars();
	return name;
}

int FMugShot::UpdateState(player_t* player, int stateFlags)
{
	if (player == nullptr)
	{
		return 0;
	}
	if (HealthThisTic < 1)
	{
		FString name = (stateFlags & XDEATHFACE) != 0 && (player->cheats & CheatExtremeDeath) != 0 ? "xdeath." : "death.";
		name += player->LastDamageType.GetChars();
		SetState(name.GetChars());
		MayGoNormal = true;
		return 0;
	}
	if ((stateFlags & DISABLEGRIN) == 0 && GrinPending && player->bonuscount != 0)
	{
		SetState("grin");
		return 0;
	}
	GrinPending = false;

	const int change = HealthLastTic - HealthThisTic;
	const bool ouch = st_oldouch ? -change > 20 : change > 20;
	const bool useOuch = ((HealthLastTic != -1 && ouch) || OuchShowing) && (stateFlags & DISABLEOUCH) == 0;

	if (player->damagecount != 0 && ((stateFlags & DISABLEPAIN) == 0 || useOuch))
	{
		int direction = 1;
		AActor* attacker = player->attacker;
		AActor* pawn = player->mo;
		if (attacker != nullptr && pawn != nullptr && attacker != pawn)
		{
			const double toAttacker =
				std::atan2(attacker->pos.Y - pawn->pos.Y, attacker->pos.X - pawn->pos.X) * (180 / 3.14159265358979323846);
			const double difference = DAngle::fromDeg(toAttacker - pawn->Angles.Yaw.Degrees()).Normalized180().Degrees();
			if (difference > 45)
			{
				direction = 2;
			}
			else if (difference < -45)
			{
				direction = 0;
			}
		}
		if (SetState(DamageStateName(player, useOuch).GetChars(), false, true))
		{
			DamageFaceShowing = ActiveState != nullptr;
			PainDirection = direction;
			OuchShowing = useOuch;
		}
		return direction;
	}
	if (DamageFaceShowing)
	{
		if (ActiveState == nullptr)
		{
			DamageFaceShowing = false;
		}
		else
		{
			if (SetState(DamageStateName(player, useOuch).GetChars()))
			{
				OuchShowing = useOuch;
			}
			return PainDirection;
		}
	}
	if (FireTics == 70 && (stateFlags & DISABLERAMPAGE) == 0)
	{
		SetState("rampage", !MayGoNormal);
		return 0;
	}
	if (MayGoNormal)
	{
		const AActor* pawn = player->mo;
		const bool god = (player->cheats & CheatGodModes) != 0 || (pawn != nullptr && (pawn->flags2 & MF2_INVULNERABLE) != 0);
		const char* name = god ? ((stateFlags & ANIMATEDGODMODE) != 0 ? "godanimated" : "god") : "normal";
		if (SetState(name))
		{
			MayGoNormal = true;
		}
	}
	return 0;
}

FGameTexture* FMugShot::GetFace(player_t* player, const char* defaultFace, int accuracy, int stateFlags)
{
	if (player == nullptr)
	{
		return nullptr;
	}
	const int direction = UpdateState(player, stateFlags);
	AActor* pawn = player->mo;
	int maximum = ScriptInt(pawn, "MugShotMaxHealth", 0);
	if (maximum < 0 && pawn != nullptr)
	{
		maximum = pawn->GetMaxHealth();
	}
	if (maximum == 0)
	{
		maximum = 100;
	}
	// The levels need a positive step: an accuracy below 1 or above the
	// maximum would divide by zero or count without end below zero health.
	int level = 0;
	if (accuracy >= 1 && maximum / accuracy >= 1)
	{
		const int step = maximum / accuracy;
		while (player->health < (accuracy - 1 - level) * step)
		{
			level++;
		}
	}
	if (ActiveState == nullptr || ActiveState->FrameList.Size() == 0)
	{
		return nullptr;
	}
	FString skinFace;
	if ((stateFlags & CUSTOM) == 0)
	{
		if (pawn != nullptr && pawn->alternative != nullptr && player->MorphedPlayerClass != nullptr)
		{
			if (AActor* defaults = GetDefaultByType(player->MorphedPlayerClass))
			{
				if (const FName* face = static_cast<FName*>(defaults->ScriptVar(FName("Face"), nullptr)))
				{
					skinFace = face->GetChars();
				}
			}
		}
		else
		{
			const int skin = player->userinfo.GetSkin();
			if (skin >= 0 && unsigned(skin) < PlayerSkins.Size())
			{
				skinFace = PlayerSkins[unsigned(skin)].Face;
			}
		}
	}
	const uint8_t bits = ActiveState->StateFlagBits;
	return ActiveState->GetCurrentFrame().GetTexture(defaultFace, skinFace.GetChars(), ActiveState->RandomPick, level,
		direction, (bits & FMugShotState::USES_LEVELS) != 0, (bits & FMugShotState::HEALTH2) != 0,
		(bits & FMugShotState::HEALTHSPECIAL) != 0, (bits & FMugShotState::DIRECTIONAL) != 0);
}
