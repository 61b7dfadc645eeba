// The DeHackEd blocks that change classes and states: Thing, Frame, Sound,
// Sprite, Ammo, Weapon, Cheat and Misc.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "common/audio/sound/sound_engine.h"
#include "world/world_state.h"
#include "simulation/movement/decal_library.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/frontend/dehacked_tables.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/states/state_definitions.h"
#include "simulation/movement/effects.h"
#include "textures/palette.h"
#include "world/sprites.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/render_style.h"
#include "simulation/actors/state_tics.h"

namespace
{
constexpr double FixedUnit = 65536.;

const uint32_t BloodColors[] = {
	0, 0xFFCCCCCC, 0xFF63AF57, 0xFF6357AF, 0xFFFFD300, 0xFF333333, 0xFFFF30FF, 0xFFFFFFFF, 0xFFFF8000,
};

// The offset of the sprite names in each game executable a Sprite block's
// "Offset" key refers to, by internal Doom version.
const int SpriteNameOffsets[] = {129044, 129044, 129044, 129284, 129380};

const char* const ThingMBF21Bits[] = {
	"LOGRAV", "SHORTMRANGE", "DMGIGNORED", "NORADIUSDMG", "FORCERADIUSDMG", "HIGHERMPROB", "RANGEHALF",
	"NOTHRESHOLD", "LONGMELEE", "BOSS", "MAP07BOSS1", "MAP07BOSS2", "E1M8BOSS", "E2M8BOSS", "E3M8BOSS",
	"E4M6BOSS", "E4M8BOSS", "RIP", "FULLVOLSOUNDS",
};

struct WeaponBit
{
	const char* Name;
	int Value;
};
const WeaponBit WeaponMBF21Bits[] = {
	{"NOTHRUST", 0}, {"SILENT", 0x10}, {"NOAUTOFIRE", 0x1}, {"FLEEMELEE", 0x8000}, {"AUTOSWITCHFROM", 0x200},
	{"NOAUTOSWITCHTO", 0x80000},
};

const char* const FrameMBF21Bits[] = {"SKILL5FAST"};

FRenderStyle LegacyStyle(int number)
{
	return LegacyRenderStyles[number >= 0 && number < STYLE_Count ? number : 0];
}

bool EndsWith(const char* key, const char* suffix)
{
	const size_t length = strlen(key);
	const size_t suffixLength = strlen(suffix);
	return length > suffixLength && strcasecmp(key + length - suffixLength, suffix) == 0;
}

bool StartsWith(const char* key, const char* prefix)
{
	return strncasecmp(key, prefix, strlen(prefix)) == 0;
}

bool IsSeparator(char c)
{
	return c == ',' || c == '+' || c == '|' || c == ' ' || c == '\t' || c == '\f' || c == '\r';
}

// Calls token for every token of a bit list; the text is changed in place.
template<class TokenFunc>
void ForEachBitToken(char* text, TokenFunc&& token)
{
	char* p = text;
	while (*p != 0)
	{
		while (*p != 0 && IsSeparator(*p))
		{
			p++;
		}
		if (*p == 0)
		{
			break;
		}
		char* start = p;
		while (*p != 0 && !IsSeparator(*p))
		{
			p++;
		}
		if (*p != 0)
		{
			*p++ = 0;
		}
		token(start);
	}
}

bool IsNumberToken(const char* token)
{
	for (const char* p = token; *p != 0; p++)
	{
		if (!isdigit(static_cast<unsigned char>(*p)) && *p != '-')
		{
			return false;
		}
	}
	return true;
}

// An MBF21 bit list over a table of mnemonics; false when no token was
// accepted.
template<class NameAt>
bool ReadMBF21Bits(char* text, int tableSize, NameAt&& nameAt, uint32_t& bits)
{
	bool accepted = false;
	bits = 0;
	ForEachBitToken(text, [&](char* token) {
		if (IsNumberToken(token))
		{
			bits |= uint32_t(strtoll(token, nullptr, 10));
			accepted = true;
			return;
		}
		for (int i = 0; i < tableSize; i++)
		{
			if (strcasecmp(token, nameAt(i)) == 0)
			{
				bits |= 1u << i;
				accepted = true;
				return;
			}
		}
		DPrintf(1, "Unknown bit mnemonic %s\n", token);
	});
	return accepted;
}

// The 64-bit value of a key; false (after the message) for values that do
// not fit a 32-bit field either signed or unsigned.
bool ReadThingValue(const char* key, const char* value, int64_t& result)
{
	errno = 0;
	result = strtoll(value, nullptr, 10);
	if (errno == ERANGE || result < -2147483648LL || result > 4294967295LL)
	{
		FString shown = value;
		shown.StripRight();
		Printf("Bad numeric constant %s for %s\n", shown.GetChars(), key);
		return false;
	}
	return true;
}

// False when the key's prefix names no sound of the thing.
bool SetThingSound(AActor* info, const char* key, char* value, int number)
{
	int sound = DehSoundForNumber(number - 1, false);
	const char* p = value;
	while (*p == ' ' || *p == '\t')
	{
		p++;
	}
	if (sound == 0 && !isdigit(static_cast<unsigned char>(*p)) && *p != '-')
	{
		DehTrim(value);
		sound = GlobalSoundEngine->FindSound(value).index();
	}
	FSoundID id(sound);
	if (StartsWith(key, "Alert")) info->SeeSound = id;
	else if (StartsWith(key, "Attack")) info->AttackSound = id;
	else if (StartsWith(key, "Pain")) info->PainSound = id;
	else if (StartsWith(key, "Death")) info->DeathSound = id;
	else if (StartsWith(key, "Action")) info->ActiveSound = id;
	else if (StartsWith(key, "Rip"))
	{
		if (auto* rip = DehVar<FSoundID>(info, FName("RipSound")))
		{
			*rip = id;
		}
	}
	else return false;
	return true;
}

// The state keys by prefix; the player (Thing 1) has no attack states of
// its own to move.
struct ThingStateKey
{
	const char* prefix;
	const char* label;
	bool player;
};

const ThingStateKey* FindThingStateKey(const char* key)
{
	static const ThingStateKey keys[] = {{"Initial", "Spawn", true}, {"First moving", "See", true},
		{"Injury", "Pain", true}, {"Close attack", "Melee", false}, {"Far attack", "Missile", false},
		{"Death", "Death", true}, {"Exploding", "XDeath", true}, {"Respawn", "Raise", true}};
	for (const ThingStateKey& entry : keys)
	{
		if (StartsWith(key, entry.prefix)) return &entry;
	}
	return nullptr;
}

void ApplyThingBits(AActor* info, char* value, int thingNumber, bool& hadStealth)
{
	uint32_t words[3] = {};
	bool given[3] = {};
	hadStealth = false;
	ForEachBitToken(value, [&](char* token) {
		if (IsNumberToken(token))
		{
			words[0] |= uint32_t(strtoll(token, nullptr, 10));
			given[0] = true;
			return;
		}
		if (strcasecmp(token, "STEALTH") == 0)
		{
			hadStealth = true;
		}
		for (const auto& bit : ThingBits)
		{
			if (strcasecmp(token, bit.Name) == 0)
			{
				words[bit.WhichFlags] |= 1u << bit.Bit;
				given[bit.WhichFlags] = true;
				return;
			}
		}
		DPrintf(1, "Unknown bit mnemonic %s\n", token);
	});

	if (given[0])
	{
		uint32_t value0 = words[0];
		if (value0 & 0x0C000000)
		{
			info->Translation = 0x30000 | (((value0 >> 26) & 3) - 1);
			value0 &= ~0x0C000000u;
		}
		if (value0 & 0x10000000)
		{
			value0 &= ~0x10000000u;
			info->flags6 |= MF6_TOUCHY;
		}
		if (value0 & 0x20000000)
		{
			value0 &= ~0x20000000u;
			info->flags6 |= MF6_VULNERABLE;
			info->flags3 |= MF3_NOBLOCKMONST;
			info->flags4 |= MF4_FORCERADIUSDMG | MF4_DONTHARMCLASS;
			info->bounceflags = (value0 & MF_MISSILE) ? 0x41006 : 0x4102F;
			if (!(value0 & MF_MISSILE) && (info->effects & FX_ROCKET))
			{
				info->effects = uint8_t((info->effects & ~FX_ROCKET) | FX_GRENADE);
			}
			info->bouncefactor = 0.45;
			info->wallbouncefactor = 0.85;
			if (!info->IsSentient())
			{
				value0 |= MF_NOBLOOD;
			}
		}
		// Bit 30 was the old friendly bit; a patch naming STEALTH means the
		// stealth flag that took its place.
		if ((value0 & 0x40000000) && !hadStealth)
		{
			value0 &= ~0x40000000u;
			value0 |= MF_FRIENDLY;
			info->flags3 |= MF3_NOBLOCKMONST;
		}
		if (value0 & 0x80000000)
		{
			value0 &= ~0x80000000u;
			words[2] |= 0x2;
			given[2] = true;
		}
		if (value0 & MF_MISSILE)
		{
			info->flags2 |= MF2_NOTELEPORT | MF2_ACTIVATEIMPACT | MF2_ACTIVATEPCROSS;
		}
		else if (info->flags & MF_MISSILE)
		{
			info->flags2 &= ~MF2_NOTELEPORT;
		}
		if (thingNumber == 1)
		{
			value0 |= MF_FRIENDLY;
		}
		info->flags = value0;
	}
	if (given[1])
	{
		uint32_t value1 = words[1];
		if (value1 & 0x4)
		{
			value1 &= ~0x4u;
			info->bounceflags = 0xAF;
		}
		if (value1 & 0x20000000)
		{
			value1 &= ~0x20000000u;
			info->DamageType = FName("Ice");
		}
		if (value1 & 0x10000000)
		{
			value1 &= ~0x10000000u;
			info->DamageType = FName("Fire");
		}
		if (value1 & 0x1)
		{
			value1 &= ~0x1u;
			info->Gravity = 0.25;
		}
		info->flags2 = value1;
	}
	if (given[2])
	{
		const uint32_t value2 = words[2];
		if (value2 & 7)
		{
			info->Alpha = (value2 & 1) ? 0.25 : (value2 & 2) ? 0.5 : 0.75;
			info->RenderStyle = LegacyStyle(STYLE_Translucent);
			info->renderflags &= ~RF_ORVIKTRANS;
		}
		if (value2 & 8)
		{
			info->renderflags |= RF_INVISIBLE;
		}
		else
		{
			info->renderflags &= ~RF_INVISIBLE;
		}
	}
	DPrintf(4, "Bits: %d,%d (0x%08x,0x%08x)\n", int(info->flags), int(info->flags2), info->flags, info->flags2);
}

void ApplyThingMBF21Bits(AActor* info, char* value)
{
	uint32_t bits;
	if (!ReadMBF21Bits(value, int(std::size(ThingMBF21Bits)), [](int i) { return ThingMBF21Bits[i]; }, bits))
	{
		return;
	}
	info->Gravity = 1;
	info->MinMissileChance = 200;
	info->meleethreshold = 0;
	info->maxtargetrange = 0;
	info->missilechancemult = 1;
	info->flags2 &= ~(MF2_BOSS | MF2_RIPPER);
	info->flags3 &= ~(MF3_NORADIUSDMG | MF3_NOTARGET | MF3_FULLVOLDEATH);
	info->flags4 &= ~(MF4_QUICKTORETALIATE | MF4_FORCERADIUSDMG);
	info->flags8 &= ~(MF8_FULLVOLSEE | MF8_E1M8BOSS | MF8_E2M8BOSS | MF8_E3M8BOSS | MF8_E4M8BOSS | MF8_E4M6BOSS |
		MF8_MAP07BOSS1 | MF8_MAP07BOSS2);
	const uint32_t bossFlags[] = {MF8_MAP07BOSS1, MF8_MAP07BOSS2, MF8_E1M8BOSS, MF8_E2M8BOSS, MF8_E3M8BOSS,
		MF8_E4M6BOSS, MF8_E4M8BOSS};
	for (int i = 0; i <= 18; i++)
	{
		if (!(bits & (1u << i)))
		{
			continue;
		}
		switch (i)
		{
		case 0: info->Gravity = 0.125; break;
		case 1: info->maxtargetrange = 896; break;
		case 2: info->flags3 |= MF3_NOTARGET; break;
		case 3: info->flags3 |= MF3_NORADIUSDMG; break;
		case 4: info->flags4 |= MF4_FORCERADIUSDMG; break;
		case 5: info->MinMissileChance = 160; break;
		case 6: info->missilechancemult = 0.5; break;
		case 7: info->flags4 |= MF4_QUICKTORETALIATE; break;
		case 8: info->meleethreshold = 196; break;
		case 9:
			info->flags2 |= MF2_BOSS;
			info->flags3 |= MF3_NORADIUSDMG;
			break;
		case 17: info->flags2 |= MF2_RIPPER; break;
		case 18:
			info->flags8 |= MF8_FULLVOLSEE;
			info->flags3 |= MF3_FULLVOLDEATH;
			break;
		default: info->flags8 |= bossFlags[i - 10]; break;
		}
	}
	DPrintf(4, "MBF21 Bits: %d (0x%08x)\n", int(info->flags), info->flags);
}

void SetStyle(AActor* info, int number)
{
	info->RenderStyle = LegacyStyle(number);
}
}

namespace
{

// One Thing block being read: the class it changes and what its keys have
// set that the end of the block looks at.
struct ThingPatch
{
	ThingPatch(int thingNumber, PClassActor* type, AActor* info) : thingNumber(thingNumber), type(type), info(info) {}

	int thingNumber;
	PClassActor* type;
	AActor* info;
	bool hadHeight = false;
	bool hadPhysicalHeight = false;
	bool hadPassHeight = false;
	bool hadStyle = false;
	bool hadAlpha = false;
	bool statesUsed = false;
	FStateDefinitions statedef;
};

// The keys of sizes, speeds, chances and health; false for any other key.
bool PatchThingNumber(ThingPatch& patch, const char* key, int val)
{
	AActor* info = patch.info;
	const double fixed = val / FixedUnit;
	if (strcasecmp(key, "Hit points") == 0) info->health = val;
	else if (strcasecmp(key, "Reaction time") == 0) info->reactiontime = val;
	else if (strcasecmp(key, "Pain chance") == 0) info->PainChance = int16_t(val);
	else if (strcasecmp(key, "Height") == 0)
	{
		if (!patch.hadPhysicalHeight) info->Height = fixed;
		if (!patch.hadPassHeight) info->projectilepassheight = 0;
		patch.hadHeight = true;
	}
	else if (strcasecmp(key, "Missile damage") == 0)
	{
		info->Damage = val;
		info->DamageFunc = nullptr;
	}
	else if (strcasecmp(key, "Speed") == 0) info->Speed = val;
	else if (strcasecmp(key, "Width") == 0) info->radius = fixed;
	else if (strcasecmp(key, "fast speed") == 0)
	{
		if (auto* fastSpeed = DehVar<double>(info, NAME_FastSpeed))
		{
			*fastSpeed = val > 255 ? fixed : double(val);
		}
	}
	else if (strcasecmp(key, "melee range") == 0) info->meleerange = fixed - 20;
	else if (strcasecmp(key, "Melee threshold") == 0) info->meleethreshold = fixed;
	else if (strcasecmp(key, "Max target range") == 0) info->maxtargetrange = fixed;
	else if (strcasecmp(key, "Min missile chance") == 0) info->MinMissileChance = uint8_t(int(fixed));
	else if (strcasecmp(key, "Missile chance multiplier") == 0) info->missilechancemult = fixed;
	else if (strcasecmp(key, "Projectile pass height") == 0) info->projectilepassheight = fixed;
	else if (strcasecmp(key, "Physical height") == 0) info->Height = fixed;
	else if (strcasecmp(key, "Mass") == 0) info->Mass = val;
	else return false;
	return true;
}

// The keys of how the thing looks: translucency, style, scale, decal,
// blood; false for any other key.
bool PatchThingLook(ThingPatch& patch, const char* key, char* value, int val)
{
	AActor* info = patch.info;
	if (strcasecmp(key, "Translucency") == 0)
	{
		info->Alpha = val / FixedUnit;
		info->RenderStyle = LegacyStyle(STYLE_Translucent);
		info->renderflags &= ~RF_ORVIKTRANS;
		patch.hadStyle = patch.hadAlpha = true;
	}
	else if (strcasecmp(key, "Alpha") == 0)
	{
		info->Alpha = atof(value);
		patch.hadAlpha = true;
	}
	else if (strcasecmp(key, "Scale") == 0)
	{
		float scale = float(atof(value));
		scale = scale < 1.f / 65536 ? 1.f / 65536 : scale > 256.f ? 256.f : scale;
		info->Scale = {scale, scale};
	}
	else if (strcasecmp(key, "Decal") == 0)
	{
		DehTrim(value);
		if (const FDecalTemplate* decal = DecalLibrary.GetDecalByName(value))
		{
			info->DecalGeneratorDef = const_cast<FDecalTemplate*>(decal);
		}
		else
		{
			Printf("Thing %d: Unknown decal %s\n", patch.thingNumber, value);
		}
	}
	else if (strcasecmp(key, "Render Style") == 0)
	{
		DehTrim(value);
		const int style = FindStyle(value);
		if (style >= 0)
		{
			SetStyle(info, style);
			patch.hadStyle = true;
		}
	}
	else if (strcasecmp(key, "blood color") == 0)
	{
		const int index = val >= 0 && val <= 8 ? val : 0;
		info->BloodColor = BloodColors[index];
		info->BloodTranslation = index == 0 ? 0 : uint32_t(CreateBloodTranslation(PalEntry(BloodColors[index])).index());
	}
	else return false;
	return true;
}

// The keys kept in the class's information: groups, the dropped item and
// the editor number; false for any other key.
bool PatchThingInfo(ThingPatch& patch, const char* key, int val)
{
	PClassActor* type = patch.type;
	if (strcasecmp(key, "infighting group") == 0)
	{
		if (val < 0)
		{
			Printf("Infighting groups must be >= 0 (check your dehacked)\n");
		}
		ActorInfo(type)->InfightingGroup = val < 0 ? 0 : val;
	}
	else if (strcasecmp(key, "projectile group") == 0) ActorInfo(type)->ProjectileGroup = val < 0 ? -1 : val;
	else if (strcasecmp(key, "splash group") == 0)
	{
		if (val < 0)
		{
			Printf("Splash groups must be >= 0 (check your dehacked)\n");
		}
		ActorInfo(type)->SplashGroup = val < 0 ? 0 : val;
	}
	else if (strcasecmp(key, "dropped item") == 0)
	{
		PClassActor* dropped = DehClassForThing(val - 1, false);
		FActorInfo* actorInfo = ActorInfo(type);
		if (dropped != nullptr)
		{
			auto* item = static_cast<FDropItem*>(ClassDataAllocator.Alloc(sizeof(FDropItem)));
			new (item) FDropItem{nullptr, dropped->ClassName, 255, -1};
			actorInfo->DropItems = item;
		}
		else if (val == -1)
		{
			actorInfo->DropItems = nullptr;
		}
	}
	else if (strcasecmp(key, "ID #") == 0) ActorInfo(type)->DoomEdNum = int16_t(val);
	else return false;
	return true;
}

// The keys of flags and texts; false for any other key.
bool PatchThingFlagsAndTexts(ThingPatch& patch, const char* key, char* value, int val)
{
	AActor* info = patch.info;
	if (strcasecmp(key, "No Ice Death") == 0)
	{
		if (val) info->flags4 |= MF4_NOICEDEATH;
		else info->flags4 &= ~MF4_NOICEDEATH;
	}
	else if (strcasecmp(key, "MBF21 Bits") == 0) ApplyThingMBF21Bits(info, value);
	else if (strcasecmp(key, "Bits") == 0)
	{
		bool hadStealth;
		ApplyThingBits(info, value, patch.thingNumber, hadStealth);
	}
	else if (strcasecmp(key, "Tag") == 0)
	{
		DehTrim(value);
		info->SetTag(value);
	}
	else if (strcasecmp(key, "Obituary") == 0 || strcasecmp(key, "Melee obituary") == 0 ||
		strcasecmp(key, "Self obituary") == 0)
	{
		DehTrim(value);
		const char* field = key[0] == 'O' || key[0] == 'o' ? "Obituary" : (key[0] == 'M' || key[0] == 'm') ? "HitObituary" : "SelfObituary";
		if (auto* text = DehVar<FString>(info, FName(field)))
		{
			*text = value;
		}
	}
	else return false;
	return true;
}

// A "<label> frame" key: the state of that label; false when the key's
// prefix names no state.
bool PatchThingState(ThingPatch& patch, const char* key, int val)
{
	FState* state = DehStateForFrame(val, false);
	if (!patch.statesUsed)
	{
		patch.statedef.MakeStateDefines(patch.type);
		patch.statesUsed = true;
		DehStatesChanged = true;
	}
	const ThingStateKey* entry = FindThingStateKey(key);
	if (entry == nullptr)
	{
		return false;
	}
	if (patch.thingNumber == 1 && !entry->player)
	{
		return true;
	}
	if (state == nullptr && strcmp(entry->label, "Spawn") == 0)
	{
		AActor* root = GetDefaultByType(RUNTIME_CLASS(AActor));
		state = root != nullptr ? root->SpawnState : nullptr;
	}
	patch.statedef.SetStateLabel(entry->label, state, DefineState);
	return true;
}

void PatchThingKey(ThingPatch& patch, const char* key, char* value, int val)
{
	if (PatchThingNumber(patch, key, val) || PatchThingLook(patch, key, value, val) || PatchThingInfo(patch, key, val)
		|| PatchThingFlagsAndTexts(patch, key, value, val))
	{
		return;
	}
	// Every other key is named, whatever its length: a misspelt "Hit
	// pointz" changes nothing, and the patch's author should hear of it.
	bool known = false;
	if (EndsWith(key, " frame"))
	{
		known = PatchThingState(patch, key, val);
	}
	else if (EndsWith(key, " sound"))
	{
		known = SetThingSound(patch.info, key, value, val);
	}
	if (!known)
	{
		DehUnknownKey(key, "Thing", patch.thingNumber);
	}
}

// What follows from the block as a whole: heights, the shadow's style,
// speeds in fixed point, pickups, the monster flags and the states.
void FinishThingPatch(ThingPatch& patch, uint32_t oldFlags)
{
	AActor* info = patch.info;
	const int thingNumber = patch.thingNumber;
	if (thingNumber >= 1 && (info->flags & MF_SPAWNCEILING) && !patch.hadHeight && !patch.hadPhysicalHeight &&
		unsigned(thingNumber) <= OrgHeights.Size())
	{
		info->Height = OrgHeights[thingNumber - 1];
		info->projectilepassheight = 0;
	}
	if ((info->flags ^ oldFlags) & MF_SHADOW)
	{
		if (info->flags & MF_SHADOW)
		{
			if (!patch.hadStyle) SetStyle(info, STYLE_OptFuzzy);
			if (!patch.hadAlpha) info->Alpha = 0.5;
		}
		else if (!patch.hadStyle)
		{
			SetStyle(info, STYLE_Normal);
		}
	}
	if (std::fabs(info->Speed) >= 256)
	{
		info->Speed /= FixedUnit;
	}
	if (info->flags & MF_SPECIAL)
	{
		DehAddPickupCandidate(patch.type);
	}
	if (thingNumber != 1)
	{
		if (info->flags & MF_COUNTKILL)
		{
			info->flags2 |= MF2_CANPASS | MF2_CANPUSHWALLS | MF2_ACTIVATEMCROSS;
			info->flags3 |= MF3_ISMONSTER;
		}
		else
		{
			info->flags2 &= ~(MF2_CANPUSHWALLS | MF2_ACTIVATEMCROSS);
			info->flags3 &= ~MF3_ISMONSTER;
		}
	}
	info->flags4 |= MF4_CANUSEWALLS;
	if (patch.statesUsed)
	{
		patch.statedef.InstallStates(patch.type, info);
	}
}

}

int PatchThing(int thingNumber, int)
{
	PClassActor* type = DehClassForThing(thingNumber - 1, false);
	AActor* info = type != nullptr ? GetDefaultByType(type) : nullptr;
	if (info != nullptr)
	{
		DPrintf(4, "Thing %d\n", thingNumber);
	}
	else
	{
		Printf("Thing %d out of range or invalid.\n", thingNumber);
	}

	const uint32_t oldFlags = info != nullptr ? info->flags : 0;
	ThingPatch patch(thingNumber, type, info);
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		const char* key = Deh.Line1;
		char* value = Deh.Line2;
		int64_t number64;
		if (!ReadThingValue(key, value, number64))
		{
			continue;
		}
		// Physical height and projectile pass height must come in pairs even
		// for a thing the patch cannot change.
		if (strcasecmp(key, "Physical height") == 0)
		{
			patch.hadPhysicalHeight = true;
		}
		else if (strcasecmp(key, "Projectile pass height") == 0)
		{
			patch.hadPassHeight = true;
		}
		if (info != nullptr)
		{
			PatchThingKey(patch, key, value, int(uint32_t(number64)));
		}
	}

	if (patch.hadPhysicalHeight && !patch.hadPassHeight)
	{
		I_Error("Thing %d: DEHACKED actors that set 'Physical height' must also set 'Projectile pass height'\n", thingNumber);
	}
	if (patch.hadPassHeight && !patch.hadPhysicalHeight)
	{
		I_Error("Thing %d: DEHACKED actors that set 'Projectile pass height' must also set 'Physical height'\n", thingNumber);
	}
	if (info != nullptr)
	{
		FinishThingPatch(patch, oldFlags);
	}
	return result;
}

int PatchSound(int, int)
{
	return DehSkipKeys();
}

int PatchFrame(int frameNumber, int)
{
	FState* state = DehStateForFrame(frameNumber, false);
	int tics = 0, subnumber = 0, misc1 = 0;
	DehStateArgs args;
	if (state != nullptr)
	{
		DPrintf(4, "Frame %d\n", frameNumber);
		// Frames 47 and 48 were given their own durations by the original
		// executable, whatever the state table said.
		if (frameNumber == 47)
		{
			tics = 5;
		}
		else if (frameNumber == 48)
		{
			tics = 4;
		}
		else
		{
			tics = state->Tics;
			if (state->TicRange != 0)
			{
				tics += int(pr_statetics.GenRand32() % (uint32_t(state->TicRange) + 1));
			}
		}
		subnumber = state->Frame | (state->GetFullbright() ? 0x8000 : 0);
		misc1 = state->Misc1;
	}
	else
	{
		Printf("Frame %d out of range\n", frameNumber);
	}

	int result;
	while ((result = ReadDehLine()) == 1)
	{
		if (state == nullptr)
		{
			continue;
		}
		const char* key = Deh.Line1;
		char* value = Deh.Line2;
		const int64_t value64 = strtoll(value, nullptr, 10);
		const int val = int(value64);
		if (strcasecmp(key, "Duration") == 0) tics = val < 0 ? -1 : val >= 32767 ? 32767 : val;
		else if (strcasecmp(key, "Unknown 1") == 0) misc1 = val;
		else if (strcasecmp(key, "Unknown 2") == 0) state->Misc2 = val;
		else if (strcasecmp(key, "Next frame") == 0)
		{
			state->NextState = DehStateForFrame(val, false);
			DehStatesChanged = true;
		}
		else if (strcasecmp(key, "Sprite number") == 0) PendingSpriteNumbers[state] = val;
		else if (strcasecmp(key, "Sprite subnumber") == 0) subnumber = val;
		else if (StartsWith(key, "Args"))
		{
			const char digit = key[4];
			if (strlen(key) == 5 && digit >= '1' && digit <= '8')
			{
				args.Args[digit - '1'] = value64;
				args.ArgsUsed |= 1u << (digit - '1');
			}
			else
			{
				Printf("Invalid frame arg %d\n", digit - '1');
			}
		}
		else if (strcasecmp(key, "MBF21 Bits") == 0)
		{
			uint32_t bits;
			if (ReadMBF21Bits(value, int(std::size(FrameMBF21Bits)), [](int i) { return FrameMBF21Bits[i]; }, bits))
			{
				if (bits & 1) state->StateFlags |= STF_FAST;
				else state->StateFlags &= ~STF_FAST;
			}
			DPrintf(4, "MBF21 Bits: %d (0x%08x)\n", int(state->StateFlags), unsigned(state->StateFlags));
		}
		else
		{
			DehUnknownKey(key, "Frame", frameNumber);
		}
	}

	if (state != nullptr)
	{
		state->StateFlags |= STF_DEHACKED;
		if (subnumber & 0x7FC0)
		{
			Printf("Frame %d: Subnumber must be in range [0,63]\n", frameNumber);
		}
		state->Tics = int16_t(tics);
		state->Misc1 = misc1;
		state->Frame = uint8_t(subnumber & 63);
		if (subnumber & 0x8000) state->StateFlags |= STF_FULLBRIGHT;
		else state->StateFlags &= ~STF_FULLBRIGHT;
		StateArgs[state] = args;
	}
	return result;
}

int PatchSprite(int spriteNumber, int)
{
	// Negative numbers used to index before the table.
	const bool valid = spriteNumber >= 0 && unsigned(spriteNumber) < OrgSprNamesAtLoad;
	if (valid)
	{
		DPrintf(4, "Sprite %d\n", spriteNumber);
	}
	else
	{
		Printf("Sprite %d out of range.\n", spriteNumber);
	}
	int offset = 0;
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		if (strcasecmp(Deh.Line1, "Offset") == 0)
		{
			offset = atoi(Deh.Line2);
		}
		else
		{
			DehUnknownKey(Deh.Line1, "Sprite", spriteNumber);
		}
	}
	if (valid && offset > 0 && !DehExtendedNumbering)
	{
		const int version = Deh.dversion >= 0 && Deh.dversion <= 4 ? Deh.dversion : 3;
		const int newNumber = (offset - SpriteNameOffsets[version] - 22044) / 8;
		if (unsigned(newNumber) >= OrgSprNames.Size())
		{
			Printf("Sprite name %d out of range.\n", newNumber);
		}
		else if (unsigned(spriteNumber) < OrgSprNames.Size())
		{
			const int engineSprite = DehFindSpriteAtLoad(DehSpriteNameValue(OrgSprNames[spriteNumber].c));
			if (engineSprite >= 0 && unsigned(engineSprite) < SpriteDefinitions.Size())
			{
				memcpy(SpriteDefinitions[engineSprite].name, OrgSprNames[newNumber].c, 4);
				ClearSpriteIndexCache();
			}
		}
	}
	return result;
}

int PatchAmmo(int ammoNumber, int)
{
	PClassActor* ammoType = nullptr;
	AActor* defaults = nullptr;
	if (ammoNumber >= 0 && ammoNumber < 4 && unsigned(ammoNumber) < AmmoNames.Size() && AmmoNames[ammoNumber] != nullptr)
	{
		ammoType = AmmoNames[ammoNumber];
		defaults = GetDefaultByType(ammoType);
		DPrintf(4, "Ammo %d.\n", ammoNumber);
	}
	else
	{
		Printf("Ammo %d out of range.\n", ammoNumber);
	}
	int* maxAmount = DehVar<int>(defaults, FName("MaxAmount"));
	int* amount = DehVar<int>(defaults, FName("Amount"));
	const int oldAmount = amount != nullptr ? *amount : 0;

	int result;
	while ((result = ReadDehLine()) == 1)
	{
		if (defaults == nullptr)
		{
			continue;
		}
		if (strcasecmp(Deh.Line1, "Max ammo") == 0)
		{
			if (maxAmount) *maxAmount = atoi(Deh.Line2);
		}
		else if (strcasecmp(Deh.Line1, "Per ammo") == 0)
		{
			if (amount) *amount = atoi(Deh.Line2);
		}
		else
		{
			DehUnknownKey(Deh.Line1, "Ammo", ammoNumber);
		}
	}
	if (defaults == nullptr || maxAmount == nullptr || amount == nullptr)
	{
		return result;
	}
	if (int* backpackMax = DehVar<int>(defaults, FName("BackpackMaxAmount"))) *backpackMax = 2 * *maxAmount;
	if (int* backpackAmount = DehVar<int>(defaults, FName("BackpackAmount"))) *backpackAmount = *amount;

	const int newAmount = *amount;
	if (newAmount == oldAmount)
	{
		return result;
	}
	auto scaled = [&](int value) { return oldAmount == 0 ? 0 : int(int64_t(value) * newAmount / oldAmount); };
	PClass* weaponClass = PClass::FindClass(NAME_Weapon);
	for (PClassActor* cls : AllActorClasses)
	{
		if (cls == ammoType)
		{
			continue;
		}
		AActor* other = GetDefaultByType(cls);
		if (other == nullptr)
		{
			continue;
		}
		if (cls->IsDescendantOf(ammoType))
		{
			if (int* otherMax = DehVar<int>(other, FName("MaxAmount"))) *otherMax = *maxAmount;
			if (int* otherAmount = DehVar<int>(other, FName("Amount"))) *otherAmount = scaled(*otherAmount);
		}
		else if (weaponClass != nullptr && cls->IsDescendantOf(weaponClass))
		{
			static const char* const typeNames[2] = {"AmmoType1", "AmmoType2"};
			static const char* const giveNames[2] = {"AmmoGive1", "AmmoGive2"};
			for (int i = 0; i < 2; i++)
			{
				auto* type = DehVar<PClassActor*>(other, FName(typeNames[i]));
				auto* give = DehVar<int>(other, FName(giveNames[i]));
				if (type != nullptr && give != nullptr && *type == ammoType)
				{
					*give = scaled(*give);
				}
			}
		}
	}
	return result;
}

int PatchWeapon(int weaponNumber, int)
{
	PClassActor* type = nullptr;
	AActor* info = nullptr;
	if (weaponNumber >= 0 && weaponNumber <= 8 && unsigned(weaponNumber) < WeaponNames.Size() &&
		WeaponNames[weaponNumber] != nullptr)
	{
		type = WeaponNames[weaponNumber];
		info = GetDefaultByType(type);
		DPrintf(4, "Weapon %d\n", weaponNumber);
	}
	else
	{
		Printf("Weapon %d out of range.\n", weaponNumber);
	}

	FStateDefinitions statedef;
	bool statesUsed = false;
	FState* bobbingState = nullptr;
	bool hadBobbing = false;
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		if (info == nullptr)
		{
			continue;
		}
		const char* key = Deh.Line1;
		char* value = Deh.Line2;
		const int val = atoi(value);
		if (strlen(key) > 6 && EndsWith(key, " frame"))
		{
			FState* state = DehStateForFrame(val, false);
			if (!statesUsed)
			{
				statedef.MakeStateDefines(type);
				statesUsed = true;
				DehStatesChanged = true;
			}
			// The patch format names the raise sequence "Deselect" and the
			// lowering one "Select".
			const char* label = nullptr;
			if (StartsWith(key, "Deselect")) label = "Select";
			else if (StartsWith(key, "Select")) label = "Deselect";
			else if (StartsWith(key, "Bobbing"))
			{
				label = "Ready";
				bobbingState = state;
				hadBobbing = true;
			}
			else if (StartsWith(key, "Shooting")) label = "Fire";
			else if (StartsWith(key, "Firing")) label = "Flash";
			if (label != nullptr)
			{
				statedef.SetStateLabel(label, state, DefineState);
			}
		}
		else if (strcasecmp(key, "Ammo type") == 0)
		{
			PClassActor* ammo = nullptr;
			if (val >= 0 && val < 12 && unsigned(val) < AmmoNames.Size())
			{
				ammo = AmmoNames[val];
			}
			else if (AmmoNames.Size() > 5)
			{
				// 5 is "no ammunition" in the base game's table; a shorter
				// table has no such entry to fall back on.
				ammo = AmmoNames[5];
			}
			if (auto* ammoType = DehVar<PClassActor*>(info, FName("AmmoType1")))
			{
				*ammoType = ammo;
			}
			if (ammo != nullptr)
			{
				const int* ammoAmount = DehVar<int>(GetDefaultByType(ammo), FName("Amount"));
				if (int* give = DehVar<int>(info, FName("AmmoGive1")); give != nullptr && ammoAmount != nullptr)
				{
					*give = *ammoAmount * 2;
				}
				if (int* use = DehVar<int>(info, NAME_AmmoUse1); use != nullptr && *use == 0)
				{
					*use = 1;
				}
			}
		}
		else if (strcasecmp(key, "Decal") == 0)
		{
			DehTrim(value);
			if (const FDecalTemplate* decal = DecalLibrary.GetDecalByName(value))
			{
				info->DecalGeneratorDef = const_cast<FDecalTemplate*>(decal);
			}
			else
			{
				Printf("Weapon %d: Unknown decal %s\n", weaponNumber, value);
			}
		}
		else if (strcasecmp(key, "Ammo use") == 0 || strcasecmp(key, "Ammo per shot") == 0)
		{
			if (int* use = DehVar<int>(info, NAME_AmmoUse1))
			{
				*use = val;
			}
			// Remembered until FinishDehPatch, which otherwise works the
			// ammunition use out from the firing frames.
			info->flags6 |= MF6_INTRYMOVE;
		}
		else if (strcasecmp(key, "Min ammo") == 0)
		{
			if (int* minimum = DehVar<int>(info, FName("MinSelAmmo1"))) *minimum = val;
		}
		else if (strcasecmp(key, "MBF21 Bits") == 0)
		{
			uint32_t bits;
			if (ReadMBF21Bits(value, int(std::size(WeaponMBF21Bits)), [](int i) { return WeaponMBF21Bits[i].Name; }, bits))
			{
				if (int* kickback = DehVar<int>(info, FName("Kickback"))) *kickback = (bits & 1) ? 0 : 100;
				int weaponFlags = 0;
				for (int i = 1; i < int(std::size(WeaponMBF21Bits)); i++)
				{
					if (bits & (1u << i)) weaponFlags |= WeaponMBF21Bits[i].Value;
				}
				if (int* flagsVar = DehVar<int>(info, FName("WeaponFlags"))) *flagsVar = weaponFlags;
			}
			const int* flagsVar = DehVar<int>(info, FName("WeaponFlags"));
			const int shown = flagsVar != nullptr ? *flagsVar : 0;
			DPrintf(4, "MBF21 Bits: %d (0x%08x)\n", shown, unsigned(shown));
		}
		else
		{
			DehUnknownKey(key, "Weapon", weaponNumber);
		}
	}

	if (info == nullptr)
	{
		return result;
	}
	if (hadBobbing)
	{
		if (auto* readySound = DehVar<FSoundID>(info, FName("ReadySound")))
		{
			// Frame 67 is the chainsaw's idle frame, which hums.
			const bool saw = bobbingState != nullptr && bobbingState == DehStateForFrame(67, true);
			*readySound = saw ? GlobalSoundEngine->FindSound("weapons/sawidle") : FSoundID();
		}
	}
	auto* ammoType = DehVar<PClassActor*>(info, FName("AmmoType1"));
	if (ammoType != nullptr && *ammoType == nullptr)
	{
		if (int* use = DehVar<int>(info, NAME_AmmoUse1)) *use = 0;
	}
	if (statesUsed)
	{
		statedef.InstallStates(type, info);
	}
	return result;
}

int PatchCheats(int, int)
{
	DPrintf(3, "Dehacked cheats support removed by request\n");
	return DehSkipKeys();
}

namespace
{
struct MiscKey
{
	const char* Name;
	int32_t DehInfo::*Field;
};

const MiscKey MiscKeys[] = {
	{"Initial Health", &DehInfo::InitialHealth},
	{"Initial Bullets", &DehInfo::InitialBullets},
	{"Max Health", &DehInfo::MaxHealth},
	{"Max Armor", &DehInfo::MaxArmor},
	{"Green Armor Class", &DehInfo::GreenAC},
	{"Blue Armor Class", &DehInfo::BlueAC},
	{"Max Soulsphere", &DehInfo::MaxSoulsphere},
	{"Soulsphere Health", &DehInfo::SoulsphereHealth},
	{"Megasphere Health", &DehInfo::MegaHealth},
	{"God Mode Health", &DehInfo::GodModeHealth},
	{"IDFA Armor", &DehInfo::IdfaArmor},
	{"IDFA Armor Class", &DehInfo::IdfaAC},
	{"IDKFA Armor", &DehInfo::IdkfaArmor},
	{"IDKFA Armor Class", &DehInfo::IdkfaAC},
	{"No Autofreeze", &DehInfo::NoAutofreeze},
};

struct PowerColor
{
	const char* Name;
	const char* Class;
};

const PowerColor PowerColors[] = {
	{"Invulnerability", "PowerInvulnerable"},
	{"Berserk", "PowerStrength"},
	{"Invisibility", "PowerInvisibility"},
	{"Radiation Suit", "PowerIronFeet"},
	{"Infrared", "PowerLightAmp"},
	{"Tome of Power", "PowerWeaponLevel2"},
	{"Wings of Wrath", "PowerFlight"},
	{"Speed", "PowerSpeed"},
	{"Minotaur", "PowerMinotaur"},
};

AActor* DefaultsOf(const char* className)
{
	PClass* cls = PClass::FindClass(className);
	return cls != nullptr ? GetDefaultByType(cls) : nullptr;
}

void SetIntVar(AActor* defaults, const char* name, int value)
{
	if (int* field = DehVar<int>(defaults, FName(name)))
	{
		*field = value;
	}
}

void SetArmor(const char* className, int armorClass)
{
	AActor* armor = DefaultsOf(className);
	if (armor == nullptr)
	{
		return;
	}
	SetIntVar(armor, "SaveAmount", 100 * armorClass);
	if (double* percent = DehVar<double>(armor, FName("SavePercent")))
	{
		*percent = armorClass == 1 ? 33.335 : 50;
	}
}

bool ReadPowerColor(const char* key, const char* value)
{
	static const char prefix[] = "Powerup Color ";
	if (strncasecmp(key, prefix, sizeof(prefix) - 1) != 0)
	{
		return false;
	}
	const char* colorName = key + sizeof(prefix) - 1;
	for (const auto& power : PowerColors)
	{
		if (strcasecmp(colorName, power.Name) != 0)
		{
			continue;
		}
		int red, green, blue;
		float alpha;
		if (sscanf(value, "%d %d %d %f", &red, &green, &blue, &alpha) != 4)
		{
			Printf("Bad powerup color description \"%s\" for %s\n", value, key);
			return true;
		}
		if (int* blend = DehVar<int>(DefaultsOf(power.Class), FName("BlendColor")))
		{
			auto clampColor = [](int c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
			if (alpha > 0)
			{
				const int alphaByte = alpha > 1 ? 255 : int(alpha * 255);
				*blend = int(uint32_t(alphaByte) << 24 | uint32_t(clampColor(red)) << 16 |
					uint32_t(clampColor(green)) << 8 | uint32_t(clampColor(blue)));
			}
			else
			{
				*blend = 0;
			}
		}
		return true;
	}
	return false;
}
}

int PatchMisc(int, int)
{
	DPrintf(4, "Misc\n");
	int result;
	while ((result = ReadDehLine()) == 1)
	{
		const char* key = Deh.Line1;
		char* value = Deh.Line2;
		bool found = false;
		for (const auto& miscKey : MiscKeys)
		{
			if (strcasecmp(key, miscKey.Name) == 0)
			{
				deh.*miscKey.Field = atoi(value);
				found = true;
				break;
			}
		}
		if (found)
		{
			continue;
		}
		if (strcasecmp(key, "BFG Cells/Shot") == 0) deh.BFGCells = atoi(value);
		else if (strcasecmp(key, "Rocket Explosion Style") == 0)
		{
			DehTrim(value);
			const int style = FindStyle(value);
			if (style >= 0) deh.ExplosionStyle = uint8_t(style);
		}
		else if (strcasecmp(key, "Rocket Explosion Alpha") == 0) deh.ExplosionAlpha = atof(value);
		else if (strcasecmp(key, "Monsters Infight") == 0) infighting = atoi(value);
		else if (strcasecmp(key, "Monsters Ignore Each Other") == 0) infighting = atoi(value) != 0 ? -1 : 0;
		else if (!ReadPowerColor(key, value))
		{
			Printf("Unknown miscellaneous info %s.\n", key);
		}
	}

	SetArmor("GreenArmor", deh.GreenAC);
	SetArmor("BlueArmor", deh.BlueAC);
	if (AActor* bonus = DefaultsOf("ArmorBonus")) SetIntVar(bonus, "MaxSaveAmount", deh.MaxArmor);
	if (AActor* bonus = DefaultsOf("HealthBonus")) SetIntVar(bonus, "MaxAmount", -1);
	if (AActor* sphere = DefaultsOf("Soulsphere"))
	{
		SetIntVar(sphere, "Amount", deh.SoulsphereHealth);
		SetIntVar(sphere, "MaxAmount", deh.MaxSoulsphere);
	}
	if (AActor* mega = DefaultsOf("MegasphereHealth"))
	{
		SetIntVar(mega, "MaxAmount", deh.MegaHealth);
		SetIntVar(mega, "Amount", deh.MegaHealth);
	}
	if (PClass* player = PClass::FindClass("DoomPlayer"))
	{
		GetDefaultByType(player)->health = deh.InitialHealth;
		for (FDropItem* item = ActorInfo(player)->DropItems; item != nullptr; item = item->Next)
		{
			if (item->Name == FName("Clip"))
			{
				item->Amount = deh.InitialBullets;
			}
		}
	}
	if (infighting != -1)
	{
		// 221 was the value of the old "monsters infight" hack.
		infighting = infighting == 221 ? 1 : 0;
	}
	return result;
}
