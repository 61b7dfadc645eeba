// The console commands that maps made for another engine carry in their
// level info or run from scripts: the few this engine can honour are mapped
// to its own actions, everything else is skipped.

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/dispatch.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

constexpr int DmflagNoJump = 0x10000;
constexpr int DmflagNoMonsters = 0x1000;
constexpr int ChangeResetInventory = 2;
constexpr int ChangeNoMonsters = 4;
constexpr int ChangeResetHealth = 32;

struct FGimmeItem
{
	const char* prefix;
	const char* item;
};

// Compared in this order over the prefix's length only: a longer word such
// as "rockets" matches its prefix.
const FGimmeItem GimmeItems[] = {
	{ "health", "health" },
	{ "ammo", "ammo" },
	{ "armor", "greenarmor" },
	{ "keys", "keys" },
	{ "weapons", "weapons" },
	{ "chainsaw", "chainsaw" },
	{ "shotgun", "shotgun" },
	{ "supershotgun", "supershotgun" },
	{ "rocket", "rocketlauncher" },
	{ "plasma", "plasmarifle" },
	{ "bfg", "BFG9000" },
	{ "chaingun", "chaingun" },
	{ "berserk", "Berserk" },
	{ "map", "Allmap" },
	{ "fullmap", "Allmap" },
};

void Gimme(FScanner& sc)
{
	while (sc.GetString())
	{
		for (const FGimmeItem& entry : GimmeItems)
		{
			if (strncasecmp(sc.TokenText, entry.prefix, strlen(entry.prefix)) != 0) continue;
			char command[80];
			snprintf(command, sizeof(command), "give %.72s", entry.item);
			C_DoCommand(command);
			break;
		}
	}
}

void SetViewHeight(player_t& player, double height)
{
	if (player.mo != nullptr)
	{
		PSymbol* symbol = player.mo->GetClass()->FindSymbol(NAME_ViewHeight, true);
		if (symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PField)))
		{
			if (auto* field = static_cast<double*>(player.mo->ScriptVar(NAME_ViewHeight, nullptr))) *field = height;
		}
	}
	player.viewheight = height;
	if (player.crouchfactor != 1)
	{
		player.crouchfactor = 1;
		player.crouching = 0;
		player.crouchdir = 0;
		player.crouchoffset = 0;
		player.crouchviewdelta = 0;
		player.viewheight = player.mo != nullptr ? ActorScriptDouble(player.mo, NAME_ViewHeight, 41) : 0;
	}
}

// The hexadecimal number at the start of the word, after an optional "0x".
uint32_t LeadingHex(const char* text)
{
	if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
	uint32_t value = 0;
	for (;; text++)
	{
		const char c = *text;
		int digit;
		if (c >= '0' && c <= '9') digit = c - '0';
		else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
		else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
		else break;
		value = value * 16 + uint32_t(digit);
	}
	return value;
}

}

void FS_MapCmd(FLevelLocals* level, FScanner& sc)
{
	sc.MustGetString();
	char mapname[9];
	snprintf(mapname, sizeof(mapname), "%s", sc.TokenText);

	int flags = ChangeResetInventory | ChangeResetHealth;
	if (dmflags & DmflagNoMonsters) flags |= ChangeNoMonsters;
	int skill = -1;
	while (sc.GetString())
	{
		if (strcasecmp(sc.TokenText, "-skill") == 0)
		{
			sc.MustGetNumber();
			const int lastSkill = int(SkillList.Size()) - 1;
			skill = sc.Number <= 0 ? 0 : sc.Number - 1;
			if (skill > lastSkill) skill = lastSkill;
		}
		else if (strcasecmp(sc.TokenText, "-monsters") == 0)
		{
			sc.MustGetNumber();
			if (sc.Number != 0) flags &= ~ChangeNoMonsters;
			else flags |= ChangeNoMonsters;
		}
		else if (strcasecmp(sc.TokenText, "-noresetplayers") == 0)
		{
			flags &= ~(ChangeResetInventory | ChangeResetHealth);
		}
	}
	level->ChangeLevel(mapname, 0, flags, skill);
}

void FS_EmulateCmd(FLevelLocals* level, const char* text)
{
	// The scanner reads ";" as the start of a comment, so the commands are
	// cut apart here; each command's scanner sees the text up to the next
	// ";", and what it leaves unread there is skipped.
	const FString all = text;
	long start = 0;
	while (start <= long(all.Len()))
	{
		long end = all.IndexOf(';', start);
		if (end < 0) end = long(all.Len());
		const long segment = start;
		FScanner sc;
		sc.OpenString("RUNCMD", all.Mid(size_t(start), size_t(end - start)));
		start = end + 1;
		if (!sc.GetString()) continue;
		const char* word = sc.TokenText;
		if (strcasecmp(word, "GIMME") == 0)
		{
			Gimme(sc);
		}
		else if (strcasecmp(word, "ALLOWJUMP") == 0)
		{
			sc.MustGetNumber();
			const int current = dmflags;
			dmflags = sc.Number == 0 ? (current | DmflagNoJump) : (current & ~DmflagNoJump);
		}
		else if (strcasecmp(word, "gravity") == 0)
		{
			sc.MustGetFloat();
			level->gravity = float(sc.Float * 800);
		}
		else if (strcasecmp(word, "viewheight") == 0)
		{
			sc.MustGetFloat();
			for (player_t& player : players) SetViewHeight(player, sc.Float);
		}
		else if (strcasecmp(word, "map") == 0)
		{
			// The map command reads its options to the end of the text, over
			// any further ";".
			FString rest = all.Mid(size_t(segment));
			rest.ReplaceChars(';', ' ');
			FScanner options;
			options.OpenString("RUNCMD", rest);
			options.GetString();
			FS_MapCmd(level, options);
			return;
		}
		else if (strcasecmp(word, "gr_fogdensity") == 0)
		{
			sc.MustGetNumber();
			level->fogdensity = int(int64_t(sc.Number) * 70 / 400);
			level->outsidefogdensity = 0;
			level->skyfog = 0;
			if (level->info != nullptr) level->info->OutsideFog = 0;
		}
		else if (strcasecmp(word, "gr_fogcolor") == 0)
		{
			sc.MustGetString();
			level->fadeto = LeadingHex(sc.TokenText);
		}
	}
}
