// The bot manager: the roster of bots.cfg, adding bots through net command
// 16 and removing them through 17, rejoining a deathmatch's bots at the next
// level, keeping the brains across hub travel, and the console commands.

#include "simulation/movement/bots/bots.h"

#include <cstring>
#include <new>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "hud/status_bar.h"
#include "level/events.h"
#include "level/gamedefs/teams.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "simulation/movement/bots/bot_statistics.h"
#include "simulation/movement/position_check.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/scanner.h"
#include "utility/system_hooks.h"
#include "utility/user_paths.h"
#include "world/actor.h"
#include "world/byte_stream.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/user_info.h"
#include "world/world_state.h"

CVAR(Int, bot_next_color, 11, 0)
CVAR(Bool, bot_allowspy, false, 0)

FCajunMaster bglobal;

// Client-side: only the peer that asks draws, and the pick travels in the
// command, so the other peers' streams never depend on it.
static FRandom pr_botspawn("BotSpawn", true);

namespace
{

// The bot manager keeps actors of the level between tics.
void MarkBotMaster()
{
	GC::Mark(bglobal.RoamCursor);
	GC::Mark(bglobal.Body1);
	GC::Mark(bglobal.Body2);
}

const bool BotMarkerRegistered = (GC::AddMarkerFunc(&MarkBotMaster), true);

// The roster's file name as messages give it.
constexpr const char* BotsFile = "bots.cfg";
// The wait between two bots rejoining.
constexpr int JoinInterval = 80;

const char* const BotColors[11] = {
	"40 cf 00", "b0 b0 b0", "50 50 60", "8f 00 00", "ff ff ff", "ff af 3f",
	"bf 00 00", "00 00 ff", "00 00 7f", "ff ff 00", "cf df 90",
};

// Keys and values go into user info that is parsed on every peer; a
// backslash would start a pair of its own and a control character would
// end up in names on screen.
FString CleanUserInfoText(const char* text)
{
	FString clean;
	for (const char* p = text; *p != '\0'; p++)
	{
		const unsigned char c = static_cast<unsigned char>(*p);
		if (c == '\\' || c < 0x20 || c == 0x7f) continue;
		clean += char(c);
	}
	return clean;
}

void AppendPair(FString& info, const char* key, const char* value)
{
	info += '\\';
	info += key;
	info += '\\';
	info += value;
}

bool IsTeamNumber(const char* text)
{
	if (*text == '\0') return false;
	for (const char* p = text; *p != '\0'; p++)
	{
		if ((*p < '0' || *p > '9') && *p != '-') return false;
	}
	return true;
}

int ParseTeam(const char* value)
{
	if (IsTeamNumber(value))
	{
		const int team = int(strtol(value, nullptr, 10)) & 0xff;
		return FTeam::IsValid(unsigned(team)) ? team : BotNoTeam;
	}
	for (unsigned i = 0; i < Teams.Size(); i++)
	{
		if (Teams[i].Name.CompareNoCase(value) == 0) return int(i);
	}
	return BotNoTeam;
}

bool IsLiveBot(const player_t& player)
{
	return player.Bot != nullptr && !(player.Bot->Flags & FlagDestroyed);
}

void SyncLevelCount(FLevelLocals* level, int count)
{
	if (level == nullptr) level = Level;
	if (level != nullptr) level->botnum = count;
}

bool MaySetBots(int player)
{
	return player >= 0 && player < MAXPLAYERS && (player == Net_Arbitrator || players[player].settings_controller);
}

} // namespace

FCajunMaster::~FCajunMaster()
{
	ForgetBots();
}

FString M_GetCajunFolder()
{
	// The data folder ends in '/' (or is empty without a home, which leaves
	// a path relative to the current folder).
	FString folder = M_GetDocumentsPath();
	folder += "Velmor/ocajun/";
	return folder;
}

FString M_GetCajunPath(const char* file)
{
	FString path = M_GetCajunFolder();
	path += file;
	return FileExists(path) ? path : FString();
}

void FCajunMaster::ForgetBots()
{
	while (Roster != nullptr)
	{
		BotRosterEntry* next = Roster->Next;
		delete Roster;
		Roster = next;
	}
}

BotRosterEntry* FCajunMaster::RosterEntry(int index) const
{
	BotRosterEntry* entry = Roster;
	for (int i = 0; entry != nullptr && i < index; i++) entry = entry->Next;
	return index >= 0 ? entry : nullptr;
}

int FCajunMaster::RosterSize() const
{
	int count = 0;
	for (BotRosterEntry* entry = Roster; entry != nullptr; entry = entry->Next) count++;
	return count;
}

bool FCajunMaster::LoadBots()
{
	ForgetBots();
	const FString path = M_GetCajunPath(BotsFile);
	FScanner sc;
	if (path.IsNotEmpty())
	{
		if (!sc.OpenFile(path.GetChars()))
		{
			Printf("Unable to open %s. So no bots\n", path.GetChars());
			return false;
		}
	}
	else
	{
		// Without a roster of the player's own the engine archive's stands
		// in, so that addbot works on a fresh install; an add-on's file of
		// that name is no roster.
		const int archive = fileSystem.GetEngineArchive();
		const int lump = archive >= 0 ? fileSystem.CheckNumForFullName(BotsFile, archive) : -1;
		if (lump < 0)
		{
			DPrintf(1, "No bots.cfg, so no bots\n");
			return false;
		}
		sc.OpenLumpNum(lump);
	}

	int count = 0;
	while (sc.GetString())
	{
		if (!sc.Compare("{"))
		{
			sc.ScriptError("Unexpected token '%s'\n", sc.TokenText);
		}
		auto* entry = new BotRosterEntry;
		entry->UserInfo = "\\autoaim\\0\\movebob\\.25";
		bool gotClass = false;
		bool gotTeam = false;
		try
		{
			for (;;)
			{
				sc.MustGetString();
				if (sc.Compare("}")) break;
				const FString key = CleanUserInfoText(sc.TokenText);
				if (key.CompareNoCase("name") == 0)
				{
					sc.MustGetString();
					entry->Name = CleanUserInfoText(sc.TokenText);
					AppendPair(entry->UserInfo, "name", entry->Name.GetChars());
				}
				else if (key.CompareNoCase("aiming") == 0)
				{
					sc.MustGetNumber();
					entry->Skill.aiming = sc.Number;
				}
				else if (key.CompareNoCase("perfection") == 0)
				{
					sc.MustGetNumber();
					entry->Skill.perfection = sc.Number;
				}
				else if (key.CompareNoCase("reaction") == 0)
				{
					sc.MustGetNumber();
					entry->Skill.reaction = sc.Number;
				}
				else if (key.CompareNoCase("isp") == 0)
				{
					sc.MustGetNumber();
					entry->Skill.isp = sc.Number;
				}
				else if (key.CompareNoCase("team") == 0)
				{
					sc.MustGetString();
					const int team = ParseTeam(CleanUserInfoText(sc.TokenText).GetChars());
					AppendPair(entry->UserInfo, "team", FStringf("%d", team).GetChars());
					gotTeam = true;
				}
				else
				{
					if (key.CompareNoCase("playerclass") == 0) gotClass = true;
					sc.MustGetString();
					AppendPair(entry->UserInfo, key.GetChars(), CleanUserInfoText(sc.TokenText).GetChars());
				}
			}
		}
		catch (...)
		{
			delete entry;
			throw;
		}
		if (!gotClass) AppendPair(entry->UserInfo, "playerclass", "random");
		if (!gotTeam) AppendPair(entry->UserInfo, "team", "255");
		entry->LastTeam = BotNoTeam;
		entry->Next = Roster;
		Roster = entry;
		count++;
	}
	Printf("%d bots read from %s\n", count, BotsFile);
	return true;
}

void FCajunMaster::Init()
{
	BotCount = 0;
	SpawnTries = 0;
	RoamCursor = nullptr;
	Body1 = nullptr;
	Body2 = nullptr;
	JoinTimer = WantedBotCount * JoinInterval + JoinInterval;
	if (Roster == nullptr)
	{
		LoadBots();
		return;
	}
	for (BotRosterEntry* entry = Roster; entry != nullptr; entry = entry->Next) entry->State = BOTSTATE_AVAILABLE;
}

void FCajunMaster::Main(FLevelLocals* level)
{
	BotThinkCycles.Reset();
	if (demoplayback || gamestate != GS_LEVEL || consoleplayer != Net_Arbitrator || level == nullptr) return;
	const int wanted = WantedBotCount - BotCount;
	if (wanted <= 0 || level->frozenstate != 0) return;
	if (JoinTimer == wanted * JoinInterval)
	{
		const char* name = unsigned(SpawnTries) < RespawnNames.Size() ? RespawnNames[SpawnTries].GetChars() : nullptr;
		if (name == nullptr || !SpawnBot(name, BotNoColor)) WantedBotCount--;
		SpawnTries++;
	}
	JoinTimer--;
}

void FCajunMaster::End()
{
	RespawnNames.Clear();
	if (deathmatch == 0) return;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && IsLiveBot(players[i])) RespawnNames.Push(players[i].userinfo.GetName());
	}
	WantedBotCount = BotCount;
}

bool FCajunMaster::SpawnBot(const char* name, int color)
{
	// A roster put in place after the level started is read when it is
	// first needed.
	if (Roster == nullptr && !LoadBots())
	{
		// An unreadable file has said so already.
		if (M_GetCajunPath(BotsFile).IsEmpty())
		{
			Printf("Couldn't spawn bot: there is no %s in %s\n", BotsFile, M_GetCajunFolder().GetChars());
		}
		return false;
	}
	BotRosterEntry* chosen = nullptr;
	int index = 0;
	if (name != nullptr)
	{
		for (BotRosterEntry* entry = Roster; entry != nullptr; entry = entry->Next, index++)
		{
			if (entry->Name.CompareNoCase(name) == 0)
			{
				chosen = entry;
				break;
			}
		}
		if (chosen == nullptr)
		{
			Printf("couldn't find %s in %s\n", name, BotsFile);
			return false;
		}
		if (chosen->State == BOTSTATE_REQUESTED) return false;
		if (chosen->State == BOTSTATE_INGAME)
		{
			Printf("%s is already in the thick\n", name);
			return false;
		}
	}
	else
	{
		TArray<int> available;
		int i = 0;
		for (BotRosterEntry* entry = Roster; entry != nullptr; entry = entry->Next, i++)
		{
			if (entry->State == BOTSTATE_AVAILABLE) available.Push(i);
		}
		if (available.Size() == 0)
		{
			Printf("Couldn't spawn bot; no bot left in %s\n", BotsFile);
			return false;
		}
		index = available[unsigned(pr_botspawn()) % available.Size()];
		chosen = RosterEntry(index);
	}

	chosen->State = BOTSTATE_REQUESTED;
	FString info = chosen->UserInfo;
	if (color == BotNoColor && bot_next_color >= 0 && bot_next_color <= 10)
	{
		AppendPair(info, "color", BotColors[*bot_next_color]);
	}
	if (FTeam::IsValid(unsigned(chosen->LastTeam)))
	{
		AppendPair(info, "team", FStringf("%d\n", chosen->LastTeam).GetChars());
	}
	Net_WriteInt8(NETCMD_ADDBOT);
	Net_WriteInt8(uint8_t(index));
	Net_WriteString(info.GetChars());
	Net_WriteInt8(uint8_t(chosen->Skill.aiming));
	Net_WriteInt8(uint8_t(chosen->Skill.perfection));
	Net_WriteInt8(uint8_t(chosen->Skill.reaction));
	Net_WriteInt8(uint8_t(chosen->Skill.isp));
	return true;
}

void FCajunMaster::TryAddBot(FLevelLocals* level, FByteReader& stream, int player)
{
	const int index = stream.ReadInt8();
	const char* info = stream.ReadStringConst();
	botskill_t skill;
	skill.aiming = stream.ReadInt8();
	skill.perfection = stream.ReadInt8();
	skill.reaction = stream.ReadInt8();
	skill.isp = stream.ReadInt8();
	if (stream.Failed()) return;
	// Every peer runs what any peer sent; only the arbitrator and the
	// setting controllers may change who plays.
	if (!MaySetBots(player))
	{
		DPrintf(1, "Player %d may not add bots\n", player + 1);
		return;
	}
	// Only the peer that asked knows which of its entries this is; an index
	// past its roster names none.
	BotRosterEntry* entry = player == consoleplayer ? RosterEntry(index) : nullptr;
	if (DoAddBot(level, info, skill))
	{
		BotCount++;
		SyncLevelCount(level, BotCount);
		if (entry != nullptr) entry->State = BOTSTATE_INGAME;
	}
	else if (entry != nullptr)
	{
		entry->State = BOTSTATE_AVAILABLE;
	}
}

bool FCajunMaster::DoAddBot(FLevelLocals* level, const char* info, botskill_t skill)
{
	int slot = 0;
	while (slot < MAXPLAYERS && playeringame[slot]) slot++;
	if (slot == MAXPLAYERS)
	{
		Printf("The maximum of %d players/bots has been reached\n", MAXPLAYERS);
		return false;
	}
	if (level == nullptr) return false;

	player_t* player = &players[slot];
	player->userinfo.Reset(slot);
	D_ReadUserInfoStrings(slot, info, false);
	multiplayer = true;

	DBot* bot = Create<DBot>();
	bot->Flags |= FlagJustSpawned;
	bot->Level = level;
	level->Thinkers.Link(bot, StatnumBots);
	bot->Clear();
	player->Bot = bot;
	bot->player = player;
	bot->skill = skill;
	playeringame[slot] = true;
	player->mo = nullptr;
	player->playerstate = PST_ENTER;

	const int team = player->userinfo.GetTeam();
	if (teamplay && FTeam::IsValid(unsigned(team)))
	{
		Printf("%s joined the %s team\n", player->userinfo.GetName(), Teams[unsigned(team)].GetName());
	}
	else
	{
		Printf("%s joined the game\n", player->userinfo.GetName());
	}

	level->DoReborn(slot, true);
	level->localEventManager.PlayerEntered(slot, false);
	return true;
}

bool FCajunMaster::TryRemoveBots(FLevelLocals* level, int player)
{
	if (!MaySetBots(player))
	{
		DPrintf(1, "Player %d may not remove bots\n", player + 1);
		return false;
	}
	RemoveAllBots(level, true);
	return true;
}

void FCajunMaster::RemoveAllBots(FLevelLocals* level, bool fromlist)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		player_t& leaving = players[i];
		if (leaving.Bot == nullptr) continue;
		if (leaving.Bot->Flags & FlagDestroyed)
		{
			leaving.Bot = nullptr;
			continue;
		}
		AActor* pawn = leaving.mo;
		for (int j = 0; j < MAXPLAYERS; j++)
		{
			player_t& other = players[j];
			if (j == i || !playeringame[j] || IsLiveBot(other)) continue;
			if (pawn != nullptr && other.camera == pawn)
			{
				other.camera = other.mo;
				if (j == consoleplayer && StatusBar != nullptr)
				{
					StatusBar->AttachToPlayer(&other);
				}
			}
		}
		FLevelLocals* pawnLevel = pawn != nullptr && pawn->Level != nullptr ? pawn->Level : level;
		if (pawnLevel != nullptr)
		{
			pawnLevel->localEventManager.PlayerDisconnected(i);
			// 14: the disconnect scripts, run at once with the slot.
			pawnLevel->Behaviors.StartTypedScripts(14, pawn, true, i, true);
		}
		ClearPlayer(i, !fromlist);
	}
	if (fromlist) WantedBotCount = 0;
	BotCount = 0;
	SyncLevelCount(level, 0);
}

void FCajunMaster::ClearPlayer(int slot, bool keepTeam)
{
	if (slot < 0 || slot >= MAXPLAYERS) return;
	player_t* player = &players[slot];
	if (AActor* pawn = player->mo)
	{
		pawn->player = nullptr;
		pawn->Destroy();
		player->mo = nullptr;
	}
	const char* name = player->userinfo.GetName();
	for (BotRosterEntry* entry = Roster; entry != nullptr; entry = entry->Next)
	{
		if (name != nullptr && entry->Name.Compare(name) == 0)
		{
			entry->State = BOTSTATE_AVAILABLE;
			entry->LastTeam = keepTeam ? player->userinfo.GetTeam() : BotNoTeam;
			break;
		}
	}
	if (IsLiveBot(*player)) player->Bot->Destroy();
	player->~player_t();
	::new (player) player_t();
	player->userinfo.Reset(slot);
	playeringame[slot] = false;
}

void FCajunMaster::StartTravel()
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (players[i].Bot == nullptr) continue;
		if (players[i].Bot->Flags & FlagDestroyed) players[i].Bot = nullptr;
		else players[i].Bot->ChangeStatNum(StatnumTravel);
	}
}

void FCajunMaster::FinishTravel(FLevelLocals* level)
{
	int count = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (players[i].Bot == nullptr) continue;
		if (players[i].Bot->Flags & FlagDestroyed)
		{
			players[i].Bot = nullptr;
			continue;
		}
		players[i].Bot->ChangeStatNum(StatnumBots);
		players[i].Bot->Level = level;
		count++;
	}
	// The new level's support pass must know its bots.
	SyncLevelCount(level, count);
}

void FCajunMaster::SetBodyAt(FLevelLocals* level, const TVector3<double>& pos, int which)
{
	AActor** body = which == 1 ? &Body1 : which == 2 ? &Body2 : nullptr;
	if (body == nullptr || level == nullptr) return;
	if (*body != nullptr && ((*body)->Flags & FlagDestroyed)) *body = nullptr;
	if (*body != nullptr)
	{
		(*body)->SetOrigin(pos.X, pos.Y, pos.Z, false);
		return;
	}
	// A game without the marker class cannot aim ahead; the callers fall
	// back to the target's own position.
	PClass* cls = PClass::FindClass("CajunBodyNode");
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) return;
	*body = AActor::StaticSpawn(level, static_cast<PClassActor*>(cls), pos, NO_REPLACE);
}

bool FCajunMaster::IsLeader(player_t* player)
{
	if (player == nullptr || player->mo == nullptr) return false;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && IsLiveBot(players[i]) && players[i].Bot->mate == player->mo) return true;
	}
	return false;
}

bool FCajunMaster::IsDangerous(sector_t* sector)
{
	return sector != nullptr && sector->damageamount > 0;
}

bool FCajunMaster::SafeCheckPosition(AActor* actor, double x, double y, FCheckPosition& tm)
{
	// A move the bot only imagines must not pick anything up.
	const int savedFlags = actor->flags;
	actor->flags &= ~MF_PICKUP;
	const bool fits = P_CheckPosition(actor, DVector2(x, y), tm);
	actor->flags = savedFlags;
	return fits;
}

CCMD(addbot)
{
	if (gamestate != GS_LEVEL)
	{
		Printf("Bots cannot be added when not in a game!\n");
		return;
	}
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || !players[consoleplayer].settings_controller)
	{
		Printf("Only setting controllers can add bots\n");
		return;
	}
	if (argv.argc() > 2)
	{
		Printf("addbot [botname] : add a bot to the game\n");
		return;
	}
	bglobal.SpawnBot(argv.argc() > 1 ? argv[1] : nullptr, BotNoColor);
}

CCMD(removebots)
{
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || !players[consoleplayer].settings_controller)
	{
		Printf("Only setting controllers can remove bots\n");
		return;
	}
	Net_WriteInt8(NETCMD_REMOVEALLBOTS);
}

CCMD(freeze)
{
	if (SystemHooks.CheckCheatmode != nullptr && SystemHooks.CheckCheatmode(true, false)) return;
	if (netgame && (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || !players[consoleplayer].settings_controller))
	{
		Printf("Only setting controllers can use freeze mode\n");
		return;
	}
	// 37: the freeze cheat.
	Net_WriteInt8(NETCMD_GENERICCHEAT);
	Net_WriteInt8(37);
}

CCMD(listbots)
{
	int count = 0;
	for (BotRosterEntry* entry = bglobal.Roster; entry != nullptr; entry = entry->Next, count++)
	{
		Printf("%s%s\n", entry->Name.GetChars(), entry->State == BOTSTATE_INGAME ? " (active)" : "");
	}
	Printf("> %d bots\n", count);
}
