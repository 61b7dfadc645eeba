#include "game/cheats/cheat_keys.h"

#include <cstdio>
#include <iterator>

#include "game/cheats/cheat_permission.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/printf.h"
#include "game/network/network.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "ui/automap/automap.h"
#include "utility/checks.h"
#include "utility/string_table.h"
#include "console/cvar_definitions.h"
#include "draw2d/video.h"

CVAR(Bool, nocheats, false, Archived)
CVAR(Bool, allcheats, false, 0)

// A word's bytes with its end mark; "\0" in the text is an argument slot.
#define CHEAT_WORD(text) reinterpret_cast<const uint8_t*>(text "\xff")

namespace
{

// ---------------------------------------------------------------------------
// Words waiting to be settled. Three Strife words (for cheats 1, 19 and 33)
// and the fourteen Chex words are not fixed yet; these stand-ins hold their
// places, so that the tables keep their order and actions. Settling a word
// changes its text here and nowhere else; the Chex level word keeps its two
// argument slots.
const uint8_t* const UnsettledWords[] = {
	CHEAT_WORD("qzsa"),      // Strife: cheat 1
	CHEAT_WORD("qzsb"),      // Strife: cheat 19
	CHEAT_WORD("qzsc"),      // Strife: cheat 33
	CHEAT_WORD("qzca"),      // Chex: position
	CHEAT_WORD("qzcb"),      // Chex: map reveal
	CHEAT_WORD("qzcc"),      // Chex: cheat 18
	CHEAT_WORD("qzcd"),      // Chex: cheat 4
	CHEAT_WORD("qzce"),      // Chex: cheat 5
	CHEAT_WORD("qzcf"),      // Chex: cheat 1
	CHEAT_WORD("qzcg"),      // Chex: cheat 6
	CHEAT_WORD("qzch"),      // Chex: cheat 7
	CHEAT_WORD("qzci"),      // Chex: cheat 8
	CHEAT_WORD("qzcj"),      // Chex: cheat 9
	CHEAT_WORD("qzck"),      // Chex: cheat 10
	CHEAT_WORD("qzcl"),      // Chex: cheat 11
	CHEAT_WORD("qzcm"),      // Chex: cheat 3
	CHEAT_WORD("qzcn\0\0"),  // Chex: level
};
static_assert(sizeof(UnsettledWords) / sizeof(UnsettledWords[0]) == 17);
// ---------------------------------------------------------------------------

bool CheatGeneric(cheatseq_t* cheat)
{
	Net_WriteInt8(NETCMD_GENERICCHEAT);
	Net_WriteInt8(cheat->Args[0]);
	return true;
}

// The typed characters go to one command (no ';' splitting), so a word's
// arguments cannot run anything beyond it.
void RunWithArguments(const char* command, const cheatseq_t* cheat)
{
	char text[64];
	snprintf(text, sizeof(text), "%s %c%c", command, cheat->Args[0], cheat->Args[1]);
	C_DoCommand(text);
}

bool CheatMusic(cheatseq_t* cheat)
{
	RunWithArguments("idmus", cheat);
	return true;
}

bool CheatLevel(cheatseq_t* cheat)
{
	RunWithArguments("idclev", cheat);
	return true;
}

bool CheatHubVisit(cheatseq_t* cheat)
{
	RunWithArguments("hxvisit", cheat);
	return true;
}

bool CheatMapChange(cheatseq_t* cheat)
{
	char text[64];
	snprintf(text, sizeof(text), "changemap %s %c", Level != nullptr ? Level->MapName.GetChars() : "", cheat->Args[0]);
	C_DoCommand(text);
	return true;
}

bool CheatPosition(cheatseq_t*)
{
	C_DoCommand("toggle idmypos");
	return true;
}

bool CheatMapReveal(cheatseq_t*)
{
	if (automapactive)
	{
		am_cheat = (am_cheat + 1) % 3;
	}
	return automapactive;
}

bool CheatBeholdMenu(cheatseq_t*)
{
	Printf("%s\n", LocalStrings.GetString("STSTR_BEHOLD"));
	return false;
}

bool CheatPowerMenu(cheatseq_t*)
{
	Printf("Bzrk, Inviso, Mask, Health, Pack, Stats\n");
	return false;
}

bool CheatTicker(cheatseq_t*)
{
	ticker = !ticker;
	Printf("%s\n", LocalStrings.GetString(ticker ? "TXT_CHEATTICKERON" : "TXT_CHEATTICKEROFF"));
	return true;
}

bool CheatSoundStatistics(cheatseq_t*)
{
	AddCommandString("stat sounddebug");
	return true;
}

constexpr uint8_t Checked = 0;
constexpr uint8_t NoCheck = 1;

constexpr cheatseq_t Generic(const uint8_t* word, uint8_t cheat)
{
	return { word, nullptr, Checked, 0, { cheat, 0 }, CheatGeneric };
}

constexpr cheatseq_t Action(const uint8_t* word, uint8_t dontCheck, bool (*handler)(cheatseq_t*))
{
	return { word, nullptr, dontCheck, 0, { 0, 0 }, handler };
}

cheatseq_t DoomCheats[] = {
	Action(CHEAT_WORD("idmus\0\0"), NoCheck, CheatMusic),
	Action(CHEAT_WORD("idbehold"), NoCheck, CheatBeholdMenu),
	Action(CHEAT_WORD("idmypos"), NoCheck, CheatPosition),
	Action(CHEAT_WORD("iddt"), Checked, CheatMapReveal),
	Generic(CHEAT_WORD("iddqd"), 18),
	Generic(CHEAT_WORD("idkfa"), 4),
	Generic(CHEAT_WORD("idfa"), 5),
	Generic(CHEAT_WORD("idspispopd"), 1),
	Generic(CHEAT_WORD("idclip"), 1),
	Generic(CHEAT_WORD("idbeholdv"), 6),
	Generic(CHEAT_WORD("idbeholds"), 7),
	Generic(CHEAT_WORD("idbeholdi"), 8),
	Generic(CHEAT_WORD("idbeholdr"), 9),
	Generic(CHEAT_WORD("idbeholda"), 10),
	Generic(CHEAT_WORD("idbeholdl"), 11),
	Generic(CHEAT_WORD("idchoppers"), 3),
	Action(CHEAT_WORD("idclev\0\0"), NoCheck, CheatLevel),
};

// The last two repeat Doom's words with Heretic's own effects; with every
// game's words active they are left out, so that Doom's take them.
cheatseq_t HereticCheats[] = {
	Action(CHEAT_WORD("noise"), NoCheck, CheatSoundStatistics),
	Action(CHEAT_WORD("ticker"), NoCheck, CheatTicker),
	Action(CHEAT_WORD("ravmap"), Checked, CheatMapReveal),
	Generic(CHEAT_WORD("quicken"), 0),
	Generic(CHEAT_WORD("kitty"), 1),
	Generic(CHEAT_WORD("rambo"), 5),
	Generic(CHEAT_WORD("shazam"), 23),
	Generic(CHEAT_WORD("ponce"), 24),
	Generic(CHEAT_WORD("skel"), 25),
	Generic(CHEAT_WORD("cockadoodledoo"), 22),
	Generic(CHEAT_WORD("massacre"), 19),
	Action(CHEAT_WORD("engage\0\0"), NoCheck, CheatLevel),
	Generic(CHEAT_WORD("gimmea"), 38),
	Generic(CHEAT_WORD("gimmeb"), 39),
	Generic(CHEAT_WORD("gimmec"), 40),
	Generic(CHEAT_WORD("gimmed"), 41),
	Generic(CHEAT_WORD("gimmee"), 42),
	Generic(CHEAT_WORD("gimmef"), 43),
	Generic(CHEAT_WORD("gimmeg"), 44),
	Generic(CHEAT_WORD("gimmeh"), 45),
	Generic(CHEAT_WORD("gimmei"), 46),
	Generic(CHEAT_WORD("gimmej"), 47),
	Generic(CHEAT_WORD("gimmez"), 48),
	Generic(CHEAT_WORD("idkfa"), 26),
	Generic(CHEAT_WORD("iddqd"), 27),
};
constexpr size_t HereticSharedWords = 23;

cheatseq_t HexenCheats[] = {
	Generic(CHEAT_WORD("satan"), 0),
	Generic(CHEAT_WORD("casper"), 1),
	Generic(CHEAT_WORD("nra"), 5),
	Generic(CHEAT_WORD("clubmed"), 24),
	Generic(CHEAT_WORD("locksmith"), 25),
	Generic(CHEAT_WORD("indiana"), 28),
	Generic(CHEAT_WORD("sherlock"), 29),
	Action(CHEAT_WORD("visit\0\0"), Checked, CheatHubVisit),
	Generic(CHEAT_WORD("deliverance"), 22),
	Generic(CHEAT_WORD("butcher"), 19),
	Generic(CHEAT_WORD("conan"), 26),
	Action(CHEAT_WORD("where"), NoCheck, CheatPosition),
	Action(CHEAT_WORD("mapsco"), Checked, CheatMapReveal),
};

cheatseq_t StrifeCheats[] = {
	Action(CHEAT_WORD("spin\0\0"), NoCheck, CheatMusic),
	Action(CHEAT_WORD("gps"), NoCheck, CheatPosition),
	Action(CHEAT_WORD("topo"), Checked, CheatMapReveal),
	Action(CHEAT_WORD("dots"), NoCheck, CheatTicker),
	Generic(CHEAT_WORD("omnipotent"), 18),
	Generic(CHEAT_WORD("gripper"), 32),
	Generic(CHEAT_WORD("jimmy"), 25),
	Generic(CHEAT_WORD("boomstix"), 5),
	Generic(UnsettledWords[0], 1),
	Generic(UnsettledWords[1], 19),
	Action(CHEAT_WORD("pumpup"), NoCheck, CheatPowerMenu),
	Generic(CHEAT_WORD("pumpupb"), 7),
	Generic(CHEAT_WORD("pumpupi"), 12),
	Generic(CHEAT_WORD("pumpupm"), 13),
	Generic(CHEAT_WORD("pumpuph"), 15),
	Generic(CHEAT_WORD("pumpupp"), 16),
	Generic(CHEAT_WORD("pumpups"), 17),
	Generic(CHEAT_WORD("pumpupt"), 14),
	Action(CHEAT_WORD("rift\0\0"), NoCheck, CheatLevel),
	Generic(UnsettledWords[2], 33),
	Action(CHEAT_WORD("scoot\0"), Checked, CheatMapChange),
	Generic(CHEAT_WORD("lego"), 34),
};

// The last word repeats Doom's; with every game's words active it is left
// out.
cheatseq_t ChexCheats[] = {
	Action(UnsettledWords[3], NoCheck, CheatPosition),
	Action(UnsettledWords[4], Checked, CheatMapReveal),
	Generic(UnsettledWords[5], 18),
	Generic(UnsettledWords[6], 4),
	Generic(UnsettledWords[7], 5),
	Generic(UnsettledWords[8], 1),
	Generic(UnsettledWords[9], 6),
	Generic(UnsettledWords[10], 7),
	Generic(UnsettledWords[11], 8),
	Generic(UnsettledWords[12], 9),
	Generic(UnsettledWords[13], 10),
	Generic(UnsettledWords[14], 11),
	Generic(UnsettledWords[15], 3),
	Action(UnsettledWords[16], NoCheck, CheatLevel),
	Action(CHEAT_WORD("idmus\0\0"), NoCheck, CheatMusic),
};
constexpr size_t ChexSharedWords = 14;

cheatseq_t ExtraCheats[] = {
	Generic(CHEAT_WORD("tntem"), 19),
};

static_assert(std::size(DoomCheats) == 17);
static_assert(std::size(HereticCheats) == 25);
static_assert(std::size(HexenCheats) == 13);
static_assert(std::size(StrifeCheats) == 22);
static_assert(std::size(ChexCheats) == 15);
static_assert(std::size(ExtraCheats) == 1);

void RestartWord(cheatseq_t& cheat)
{
	cheat.Pos = cheat.Sequence;
	cheat.CurrentArg = 0;
}

// Advances every word of the table by the event's key; true when the key is
// to be eaten.
bool CheatAddKey(std::span<cheatseq_t> table, const event_t* event)
{
	if (event->type != EV_KeyDown)
	{
		return false;
	}
	const uint8_t key = uint8_t(event->data2 & 0xFF);
	bool eat = false;
	// Every word advances, even after one ate the key, so that words sharing
	// a beginning stay in step.
	for (cheatseq_t& cheat : table)
	{
		if (cheat.Pos == nullptr)
		{
			RestartWord(cheat);
		}
		if (*cheat.Pos == 0)
		{
			VELMOR_CHECK_INDEX(cheat.CurrentArg, std::size(cheat.Args));
			cheat.Args[cheat.CurrentArg++] = key;
			cheat.Pos++;
			eat = true;
		}
		else if (*cheat.Pos == key)
		{
			cheat.Pos++;
		}
		else
		{
			// A wrong key is not tried as the word's first letter again.
			RestartWord(cheat);
		}

		if (*cheat.Pos == CHEAT_END)
		{
			RestartWord(cheat);
			if (cheat.DontCheck || !CheckCheatmode(true))
			{
				eat |= cheat.Handler(&cheat);
			}
		}
		else if (cheat.Pos - cheat.Sequence >= 3)
		{
			// Far enough into a word that the key is surely meant for it.
			eat = true;
		}
	}
	return eat;
}

}

std::span<cheatseq_t> ST_CheatTable(ECheatTable table)
{
	switch (table)
	{
	case ECheatTable::Doom: return DoomCheats;
	case ECheatTable::Heretic: return HereticCheats;
	case ECheatTable::Hexen: return HexenCheats;
	case ECheatTable::Strife: return StrifeCheats;
	case ECheatTable::Chex: return ChexCheats;
	case ECheatTable::Extra: return ExtraCheats;
	}
	return {};
}

void ST_ResetCheats()
{
	for (std::span<cheatseq_t> table : { std::span<cheatseq_t>(DoomCheats), std::span<cheatseq_t>(HereticCheats),
			 std::span<cheatseq_t>(HexenCheats), std::span<cheatseq_t>(StrifeCheats),
			 std::span<cheatseq_t>(ChexCheats), std::span<cheatseq_t>(ExtraCheats) })
	{
		for (cheatseq_t& cheat : table)
		{
			cheat.Pos = nullptr;
			cheat.CurrentArg = 0;
		}
	}
}

bool ST_Responder(event_t* event)
{
	if (nocheats || cl_blockcheats != 0 || (gameinfo.noTypedCheats && !allcheats))
	{
		return false;
	}
	if (allcheats)
	{
		if (CheatAddKey(DoomCheats, event))
		{
			return true;
		}
		return CheatAddKey(std::span<cheatseq_t>(HereticCheats).first(HereticSharedWords), event) ||
			CheatAddKey(HexenCheats, event) || CheatAddKey(StrifeCheats, event) ||
			CheatAddKey(std::span<cheatseq_t>(ChexCheats).first(ChexSharedWords), event) ||
			CheatAddKey(ExtraCheats, event);
	}
	switch (gameinfo.gametype)
	{
	case GAME_Doom: return CheatAddKey(DoomCheats, event);
	case GAME_Heretic: return CheatAddKey(HereticCheats, event);
	case GAME_Hexen: return CheatAddKey(HexenCheats, event);
	case GAME_Strife: return CheatAddKey(StrifeCheats, event);
	case GAME_Chex: return CheatAddKey(ChexCheats, event);
	default: return false;
	}
}
