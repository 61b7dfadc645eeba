#include "simulation/actors/ai/boss_death.h"

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/printf.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapload/binary_records.h"
#include "objects/thinker_iterator.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/doors.h"
#include "simulation/specials/movers/floors.h"
#include "world/player.h"
#include "console/cvar_definitions.h"

namespace
{

// Level flags of the boss specials, from the map definition.
enum : uint32_t
{
	LEVEL_MAP07SPECIAL = 0x10,
	LEVEL_BRUISERSPECIAL = 0x20,
	LEVEL_CYBORGSPECIAL = 0x40,
	LEVEL_SPIDERSPECIAL = 0x80,
	LEVEL_SPECACTIONSMASK = 0x300,
	LEVEL_SPECLOWERFLOOR = 0x100,
	LEVEL_SPECOPENDOOR = 0x200,
	LEVEL_SPECLOWERFLOORTOHIGHEST = 0x300,
	LEVEL_HEADSPECIAL = 0x100000,
	LEVEL_MINOTAURSPECIAL = 0x200000,
	LEVEL_SORCERER2SPECIAL = 0x400000,
	LEVEL_SPECKILLMONSTERS = 0x800000,
	LEVEL_ANYBOSSSPECIAL = 0x10 | 0x20 | 0x40 | 0x80 | 0x100000 | 0x200000 | 0x400000,
	LEVEL3_E1M8SPECIAL = 0x800,
	LEVEL3_E2M8SPECIAL = 0x1000,
	LEVEL3_E3M8SPECIAL = 0x2000,
	LEVEL3_E4M8SPECIAL = 0x4000,
	LEVEL3_E4M6SPECIAL = 0x8000,
	LEVEL3_ANYBOSSSPECIAL = 0xF800,
	COMPATF_ANYBOSSDEATH = 0x200000,
	// A special number with this bit is an old-style line type to translate.
	SPECIAL_TRANSLATE = 0x40000000,
};

constexpr int BOSS_TAG = 666;
constexpr int SECOND_BOSS_TAG = 667;

// The floors of the boss specials move at one unit a tic and crush nothing.
void StartBossFloor(FLevelLocals* level, DFloor::EFloor kind, int tag)
{
	EV_DoFloor(level, kind, nullptr, tag, 1, 0, -1, 0, false);
}

PClassActor* ReplacedClass(PClassActor* cls, FLevelLocals* level)
{
	PClassActor* replacee = GetReplacee(cls, level);
	return replacee != nullptr ? replacee : cls;
}

void RunSpecialAction(FLevelLocals* level, const FSpecialActionEntry& entry, AActor* actor)
{
	int special = entry.Action;
	int args[5] = { entry.Args[0], entry.Args[1], entry.Args[2], entry.Args[3], entry.Args[4] };
	if (special & SPECIAL_TRANSLATE)
	{
		maplinedef_t record {};
		record.special = int16_t(special & 0xFFFF);
		record.tag = int16_t(entry.Args[0] & 0xFFFF);
		line_t line {};
		level->TranslateLineDef(&line, &record);
		special = line.special;
		for (int i = 0; i < 5; i++)
		{
			args[i] = line.args[i];
		}
	}
	P_ExecuteSpecial(level, special, nullptr, actor, false, args[0], args[1], args[2], args[3], args[4]);
}

bool Qualifies(FLevelLocals* level, FName type, uint32_t flags8)
{
	if (level->i_compatflags & COMPATF_ANYBOSSDEATH)
	{
		return true;
	}
	const uint32_t flags = level->flags, flags3 = level->flags3;
	return ((flags & LEVEL_MAP07SPECIAL) && (flags8 & (MF8_MAP07BOSS1 | MF8_MAP07BOSS2))) ||
		((flags & LEVEL_BRUISERSPECIAL) && type == FName("BaronOfHell")) ||
		((flags & LEVEL_CYBORGSPECIAL) && type == FName("Cyberdemon")) ||
		((flags & LEVEL_SPIDERSPECIAL) && type == FName("SpiderMastermind")) ||
		((flags & LEVEL_HEADSPECIAL) && type == FName("Ironlich")) ||
		((flags & LEVEL_MINOTAURSPECIAL) && type == FName("Minotaur")) ||
		((flags & LEVEL_SORCERER2SPECIAL) && type == FName("Sorcerer2")) ||
		((flags3 & LEVEL3_E1M8SPECIAL) && (flags8 & MF8_E1M8BOSS)) ||
		((flags3 & LEVEL3_E2M8SPECIAL) && (flags8 & MF8_E2M8BOSS)) ||
		((flags3 & LEVEL3_E3M8SPECIAL) && (flags8 & MF8_E3M8BOSS)) ||
		((flags3 & LEVEL3_E4M8SPECIAL) && (flags8 & MF8_E4M8BOSS)) ||
		((flags3 & LEVEL3_E4M6SPECIAL) && (flags8 & MF8_E4M6BOSS));
}

// Both map-07 bosses replaced by one class: killing its last one does what
// killing the last of each would have done.
bool Map07BossesShareReplacement(FLevelLocals* level, FName type)
{
	if (type != FName("Fatso") && type != FName("Arachnotron"))
	{
		return false;
	}
	PClass* fatso = FindActorClass("Fatso");
	PClass* arachnotron = FindActorClass("Arachnotron");
	if (fatso == nullptr || arachnotron == nullptr)
	{
		return false;
	}
	return (GetDefaultByType(fatso)->flags8 & MF8_MAP07BOSS1) &&
		(GetDefaultByType(arachnotron)->flags8 & MF8_MAP07BOSS2) &&
		GetReplacement(fatso, level) == GetReplacement(arachnotron, level);
}

}

bool CheckBossDeath(AActor* actor)
{
	bool anyoneAlive = false;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		anyoneAlive |= playeringame[i] && players[i].health > 0;
	}
	if (!anyoneAlive || actor->Level == nullptr)
	{
		return false;
	}
	PClassActor* cls = actor->GetClass();
	const FName replaced = ReplacedClass(cls, actor->Level)->ClassName;
	TThinkerIterator<AActor> iterator(actor->Level);
	for (AActor* other; (other = iterator.Next()) != nullptr;)
	{
		// A frozen boss is not dead until it shatters.
		if (other == actor || (other->health <= 0 && !(other->flags & MF_ICECORPSE)))
		{
			continue;
		}
		if (other->GetClass() == cls || ReplacedClass(other->GetClass(), actor->Level)->ClassName == replaced)
		{
			return false;
		}
	}
	return true;
}

void A_BossDeath(AActor* actor)
{
	FLevelLocals* level = actor->Level;
	if (level == nullptr)
	{
		return;
	}
	PClassActor* cls = actor->GetClass();
	PClassActor* replacee = ReplacedClass(cls, level);
	const FName mytype = cls->ClassName;
	const FName type = replacee->ClassName;
	uint32_t flags8 = actor->flags8;
	if (type != mytype)
	{
		flags8 |= GetDefaultByType(replacee)->flags8;
	}

	if (level->info != nullptr)
	{
		bool checked = false;
		for (const FSpecialActionEntry& entry : level->info->SpecialActions)
		{
			if (entry.Type != type && entry.Type != mytype)
			{
				continue;
			}
			if (!checked)
			{
				if (!CheckBossDeath(actor))
				{
					return;
				}
				checked = true;
			}
			RunSpecialAction(level, entry, actor);
		}
	}

	if (!(level->flags & LEVEL_ANYBOSSSPECIAL) && !(level->flags3 & LEVEL3_ANYBOSSSPECIAL))
	{
		return;
	}
	if (!Qualifies(level, type, flags8) || !CheckBossDeath(actor))
	{
		return;
	}
	if (level->flags & LEVEL_SPECKILLMONSTERS)
	{
		level->Massacre(false, NAME_None);
	}
	if (level->flags & LEVEL_MAP07SPECIAL)
	{
		const bool shared = Map07BossesShareReplacement(level, type);
		if ((flags8 & MF8_MAP07BOSS1) || shared)
		{
			StartBossFloor(level, DFloor::floorLowerToLowest, BOSS_TAG);
		}
		if ((flags8 & MF8_MAP07BOSS2) || shared)
		{
			StartBossFloor(level, DFloor::floorRaiseByTexture, SECOND_BOSS_TAG);
		}
		return;
	}
	switch (level->flags & LEVEL_SPECACTIONSMASK)
	{
	case LEVEL_SPECLOWERFLOOR:
		StartBossFloor(level, DFloor::floorLowerToLowest, BOSS_TAG);
		return;
	case LEVEL_SPECOPENDOOR:
		EV_DoDoor(level, DDoor::doorOpen, nullptr, nullptr, BOSS_TAG, 8, 0, 0, 0);
		return;
	case LEVEL_SPECLOWERFLOORTOHIGHEST:
		StartBossFloor(level, DFloor::floorLowerToHighest, BOSS_TAG);
		return;
	default:
		break;
	}
	if ((deathmatch || alwaysapplydmflags) && (dmflags & DF_NO_EXIT))
	{
		return;
	}
	level->ExitLevel(0, false);
}

int FLevelLocals::Massacre(bool excludeFriends, FName className)
{
	PClass* cls = className == NAME_None ? RUNTIME_CLASS(AActor) : PClass::FindClass(className);
	if (cls == nullptr)
	{
		return 0;
	}
	int killed = 0;
	FThinkerIterator iterator(this, cls);
	for (DThinker* thinker; (thinker = iterator.Next()) != nullptr;)
	{
		auto* actor = static_cast<AActor*>(thinker);
		if (!(actor->flags2 & MF2_DORMANT) && (actor->flags3 & MF3_ISMONSTER) &&
			(!excludeFriends || !(actor->flags & MF_FRIENDLY)))
		{
			killed += actor->Massacre() ? 1 : 0;
		}
	}
	return killed;
}

int FLevelLocals::RemoveActors(FName className)
{
	PClass* found = PClass::FindClass(className);
	if (found == nullptr || !found->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		return 0;
	}
	PClassActor* cls = static_cast<PClassActor*>(found);
	PClassActor* replacement = GetReplacement(cls, this);
	int removed = 0;
	TThinkerIterator<AActor> iterator(this);
	while (AActor* actor = iterator.Next())
	{
		if (actor->GetClass() != cls && actor->GetClass() != replacement)
		{
			continue;
		}
		if (actor->player != nullptr && actor->player->mo == actor)
		{
			Printf("Cannot remove live players!\n");
			continue;
		}
		actor->ClearCounters();
		actor->Destroy();
		removed++;
	}
	return removed;
}

void A_Pain(AActor* self)
{
	if (self->player != nullptr && self->alternative == nullptr)
	{
		const char* base = self->health < 25 ? "*pain25" : self->health < 50 ? "*pain50" :
			self->health < 75 ? "*pain75" : "*pain100";
		FSoundID sound;
		const FName damageType = self->player->LastDamageType;
		if (damageType != NAME_None)
		{
			FString name;
			name.Format("%s-%s", base, damageType.GetChars());
			sound = PlayerSoundOf(self, FName(name.GetChars()));
			if (!sound.isvalid())
			{
				name.Format("*pain-%s", damageType.GetChars());
				sound = PlayerSoundOf(self, FName(name.GetChars()));
			}
		}
		if (!sound.isvalid())
		{
			sound = PlayerSoundOf(self, FName(base));
		}
		S_Sound(self, CHAN_VOICE, 0, sound, 1.f, ATTN_NORM);
		return;
	}
	if (self->PainSound.isvalid())
	{
		S_Sound(self, CHAN_VOICE, 0, self->PainSound, 1.f, ATTN_NORM);
	}
}

void A_ClassBossHealth(AActor* self)
{
	// special1 marks the boost as given: the action runs on every entry of
	// its state, and the health must grow only once.
	if (multiplayer && !deathmatch && self->special1 == 0)
	{
		self->health *= 5;
		self->special1 = 1;
	}
}
