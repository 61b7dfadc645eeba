// The net commands: what each does on every node when its tic runs, and how
// each is stepped over. Every payload comes from a peer or a demo, so it is
// read through a bounded reader and nothing runs unless all of it was there.

#include <algorithm>

#include "common/audio/movies/screen_job.h"
#include "common/audio/music/music.h"
#include "common/audio/music/sound_pausing.h"
#include "common/audio/sound/sound_engine.h"
#include "game/cheats/cheats.h"
#include "world/world_state.h"
#include "level/events.h"
#include "game/network/network.h"
#include "hud/hud_messages.h"
#include "level/gamedefs/game_info.h"
#include "world/user_info.h"
#include "level/level_locals.h"
#include "world/weapon_slots.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/actors/inventory.h"
#include "simulation/actors/summon.h"
#include "level/script_starts.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/decals.h"
#include "simulation/movement/collision.h"
#include "simulation/specials/dialogues/conversations.h"
#include "simulation/specials/actions/specials.h"
#include "ui/savegame/save_names.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "console/cvar_definitions.h"

namespace
{

bool IsValidCode(int code)
{
	switch (code)
	{
	case 7:
	case 13:
	case 22:
	case 23:
	case 24:
	case 25:
	case 30:
	case 31:
	case 45:
	case 46:
	case 51:
	case 64:
		return false;
	default:
		return code >= NETCMD_MUSICCHANGE && code <= NETCMD_CHANGESKILL;
	}
}

// Commands that give, summon, warp, kill or run specials: in a network game
// any peer could send them, so they need the server's consent.
bool IsCheatCode(int code)
{
	switch (code)
	{
	case NETCMD_GENERICCHEAT:
	case NETCMD_GIVECHEAT:
	case NETCMD_SUMMON:
	case NETCMD_WARP:
	case NETCMD_SUMMONFRIEND:
	case NETCMD_MORPH:
	case NETCMD_SUMMONFOE:
	case NETCMD_TAKECHEAT:
	case NETCMD_KILLCLASS:
	case NETCMD_SUMMON2:
	case NETCMD_SUMMONFRIEND2:
	case NETCMD_SUMMONFOE2:
	case NETCMD_SUMMONMBF:
	case NETCMD_RUNSPECIAL:
	case NETCMD_REMOVECLASS:
	case NETCMD_MDK:
	case NETCMD_SETINV:
		return true;
	default:
		return false;
	}
}

// True when the command may run; a refused one has been consumed all the
// same, and its sender is told.
bool CheatAllowed(int code, int player, int cheat)
{
	if (!IsCheatCode(code) || !netgame || *sv_cheats)
	{
		return true;
	}
	// The chase camera is a viewing aid the server can allow on its own.
	if (code == NETCMD_GENERICCHEAT && cheat == CHT_CHASECAM && *sv_chasecam)
	{
		return true;
	}
	if (player == consoleplayer)
	{
		Printf("Cheats are not allowed in this game.\n");
	}
	return false;
}

bool ValidPlayer(int player)
{
	return player >= 0 && player < MAXPLAYERS;
}

const char* SenderName(int player)
{
	return players[player].userinfo.GetName();
}

AActor* Pawn(int player)
{
	return players[player].mo;
}

bool InLevel()
{
	return gamestate == GS_LEVEL;
}

void SkipWeapon(FByteReader& stream)
{
	if (stream.ReadInt8() & 0x80)
	{
		stream.Skip(1);
	}
}

// A CVar name of a server change: its length is the header's low six bits.
FString ReadCVarName(FByteReader& stream, uint8_t header)
{
	const size_t length = header & 0x3F;
	const uint8_t* name = stream.ReadBytes(length);
	return name != nullptr ? FString(reinterpret_cast<const char*>(name), length) : FString();
}

// Script and special arguments: a count, then that many int32 of which only
// the first keep ones are used.
int ReadArguments(FByteReader& stream, int count, int* args, int keep)
{
	for (int i = 0; i < count; i++)
	{
		const int32_t value = stream.ReadInt32();
		if (i < keep)
		{
			args[i] = value;
		}
	}
	return std::min(count, keep);
}

void PlayChatSound()
{
	S_Sound(CHAN_VOICE, CHANF_UI, FSoundID(GlobalSoundEngine->FindSound(gameinfo.chatSound.GetChars())), 1.f, ATTN_NONE);
}

void SayText(int player, uint8_t flags, const char* text)
{
	const char* name = SenderName(player);
	const int team = players[player].userinfo.GetTeam();
	const bool action = (flags & 2) != 0;
	// A team message from a player without a team goes to everyone.
	if (!(flags & 1) || team == TEAM_NONE)
	{
		if (action)
		{
			Printf(PRINT_CHAT, "\x1c+* %s\x1c+%s\x1c+\n", name, text);
		}
		else
		{
			Printf(PRINT_CHAT, "%s\x1c*: %s\x1c*\n", name, text);
		}
		PlayChatSound();
		return;
	}
	if (!ValidPlayer(consoleplayer) || players[consoleplayer].userinfo.GetTeam() != team)
	{
		return;
	}
	if (action)
	{
		Printf(PRINT_TEAMCHAT, "\x1c+* (%s\x1c+)%s\x1c+\n", name, text);
	}
	else
	{
		Printf(PRINT_TEAMCHAT, "(%s\x1c!): %s\x1c!\n", name, text);
	}
	PlayChatSound();
}

// A demo or a peer's stream may hold thousands of summons in one tic, each a
// spawn. Far above what a player types or binds (one a command, a handful a
// tic), and counted in the stream's tics, so every peer and every playback
// summons the same.
constexpr int MaxSummonsPerTic = 64;

// Whether the player may summon once more in the level's tic; the first
// summon refused in a tic is reported, at most every ten seconds a player.
bool SummonAllowed(int player, const char* className)
{
	if (player < 0 || player >= MAXPLAYERS || Level == nullptr)
	{
		return true;
	}
	static_assert(sizeof(FLevelLocals::SummonCounts) / sizeof(FLevelLocals::SummonCount) == MAXPLAYERS);
	FLevelLocals::SummonCount& count = Level->SummonCounts[player];
	const int tic = Level->time;
	if (count.tic != tic)
	{
		count.tic = tic;
		count.summons = 0;
	}
	if (count.summons < MaxSummonsPerTic)
	{
		count.summons++;
		return true;
	}
	if (count.summons++ == MaxSummonsPerTic && (count.reportedAt < 0 || tic < count.reportedAt || tic - count.reportedAt >= 350))
	{
		count.reportedAt = tic;
		Printf(PRINT_BOLD, "%s sent more than %d summons in one tic, the limit: %s and the rest of the tic's are "
			"ignored\n", players[player].userinfo.GetName(), MaxSummonsPerTic, className);
	}
	return false;
}

void Summon(int code, FByteReader& stream, int player)
{
	const char* className = stream.ReadStringConst();
	FSummonSetup setup;
	switch (code)
	{
	case NETCMD_SUMMONFRIEND:
	case NETCMD_SUMMONFRIEND2: setup.allegiance = ESummonAllegiance::Friendly; break;
	case NETCMD_SUMMONMBF: setup.allegiance = ESummonAllegiance::FriendlyMBF; break;
	case NETCMD_SUMMONFOE:
	case NETCMD_SUMMONFOE2: setup.allegiance = ESummonAllegiance::Hostile; break;
	default: break;
	}
	if (code == NETCMD_SUMMON2 || code == NETCMD_SUMMONFRIEND2 || code == NETCMD_SUMMONFOE2)
	{
		setup.hasPlacement = true;
		setup.angle = stream.ReadInt16();
		setup.tid = stream.ReadInt16();
		setup.special = stream.ReadInt8();
		for (int32_t& arg : setup.args)
		{
			arg = stream.ReadInt32();
		}
	}
	if (stream.Failed() || !CheatAllowed(code, player, 0) || Pawn(player) == nullptr || !SummonAllowed(player, className))
	{
		return;
	}
	P_SummonActor(Level, Pawn(player), player, FName(className), setup);
}

void RunScript(int code, FByteReader& stream, int player)
{
	const int script = stream.ReadInt16();
	const int count = stream.ReadInt8();
	int args[4] = {};
	const int used = ReadArguments(stream, count, args, 4);
	if (stream.Failed())
	{
		return;
	}
	const int flags = ACS_NET | (code == NETCMD_RUNSCRIPTALWAYS ? ACS_ALWAYS : 0);
	P_StartScript(Level, Pawn(player), nullptr, script, nullptr, args, used, flags);
}

void RunNamedScript(FByteReader& stream, int player)
{
	const char* name = stream.ReadStringConst();
	const int header = stream.ReadInt8();
	int args[4] = {};
	const int used = ReadArguments(stream, header & 0x7F, args, 4);
	if (stream.Failed())
	{
		return;
	}
	const int flags = ACS_NET | ((header & 0x80) ? ACS_ALWAYS : 0);
	P_StartScript(Level, Pawn(player), nullptr, FName(name), nullptr, args, used, flags);
}

void RunSpecial(FByteReader& stream, int player)
{
	const int special = stream.ReadInt16();
	const int count = stream.ReadInt8();
	int args[5] = {};
	ReadArguments(stream, count, args, 5);
	if (stream.Failed() || !CheatAllowed(NETCMD_RUNSPECIAL, player, 0))
	{
		return;
	}
	P_ExecuteSpecial(Level, special, nullptr, Pawn(player), false, args[0], args[1], args[2], args[3], args[4]);
}

void SetController(FByteReader& stream, bool add)
{
	const int target = stream.ReadInt8();
	if (stream.Failed() || !ValidPlayer(target))
	{
		return;
	}
	players[target].settings_controller = add;
	if (consoleplayer == target || consoleplayer == Net_Arbitrator)
	{
		Printf(add ? "%s has been added to the controller list.\n" : "%s has been removed from the controller list.\n",
			SenderName(target));
	}
}

// The class named for the kill and remove commands, null (and said so) when
// it is no actor class.
PClass* ActorClass(const char* name)
{
	PClass* cls = PClass::FindClass(name);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		Printf("%s is not an actor class.\n", name);
		return nullptr;
	}
	return cls;
}

void NetworkCommand(FByteReader& stream, int player)
{
	const char* name = stream.ReadStringConst();
	const int length = stream.ReadInt16();
	// The length is the sender's word: a negative one, or one beyond what
	// the tic holds, would hand the handlers memory that is not the command.
	if (length < 0 || size_t(length) > stream.Remaining())
	{
		stream.Fail();
	}
	const uint8_t* payload = stream.ReadBytes(size_t(std::max(length, 0)));
	if (stream.Failed())
	{
		return;
	}
	FNetworkCommand command(player, FName(name), payload, size_t(length));
	if (Level != nullptr)
	{
		Level->localEventManager.NetCommand(command);
	}
}

// A server variable's new value: its name, then the value in the type the
// header's top bits give.
void ChangeServerInfo(FByteReader& stream, int player)
{
	const uint8_t header = stream.ReadInt8();
	const FString name = ReadCVarName(stream, header);
	UCVarValue value;
	ECVarType type;
	switch (header >> 6)
	{
	case 0: type = ECVarType::Bool; value.Bool = stream.ReadInt8() != 0; break;
	case 1: type = ECVarType::Int; value.Int = stream.ReadInt32(); break;
	case 2: type = ECVarType::Float; value.Float = stream.ReadFloat(); break;
	default: type = ECVarType::String; value.String = stream.ReadStringConst(); break;
	}
	if (!stream.Failed() && name.Len() > 0)
	{
		D_DoServerInfoChange(player, name.GetChars(), type, value);
	}
}

// One bit of a server flag variable set or cleared.
void ChangeServerFlag(FByteReader& stream, int player)
{
	const uint8_t header = stream.ReadInt8();
	const FString name = ReadCVarName(stream, header);
	const uint8_t bit = stream.ReadInt8();
	if (!stream.Failed() && name.Len() > 0)
	{
		D_DoServerFlagChange(player, name.GetChars(), bit & 0x1F, (bit & 0x20) != 0);
	}
}

// An item given or taken by the "give" and "take" cheats; others are told of a
// peer's gift.
void GiveOrTakeCheat(int code, FByteReader& stream, int player)
{
	player_t& sender = players[player];
	const char* item = stream.ReadStringConst();
	const int amount = stream.ReadInt32();
	if (stream.Failed() || !CheatAllowed(code, player, 0))
	{
		return;
	}
	if (code == NETCMD_TAKECHEAT)
	{
		cht_Take(&sender, item, amount);
		return;
	}
	cht_Give(&sender, item, amount);
	if (player != consoleplayer)
	{
		FString who = LocalStrings.GetString("TXT_X_CHEATS");
		who.Substitute("%s", SenderName(player));
		Printf("%s: give %s\n", who.GetChars(), item);
	}
}

// The map change of the "changemap" cheat; NETCMD_CHANGEMAP also names the
// start position.
void ChangeMap(int code, FByteReader& stream)
{
	const int position = code == NETCMD_CHANGEMAP ? stream.ReadInt8() : 0;
	const char* map = stream.ReadStringConst();
	if (!stream.Failed() && Level != nullptr)
	{
		Level->flags |= LEVEL_CHANGEMAPCHEAT;
		Level->ChangeLevel(map, position, 0, -1);
	}
}

// A living player uses or drops an item of its inventory, while the game runs.
void UseOrDropInventory(int code, FByteReader& stream, player_t& sender)
{
	const int item = stream.ReadInt32();
	const int amount = code == NETCMD_INVDROP ? stream.ReadInt32() : 0;
	if (stream.Failed() || !InLevel() || paused || sender.playerstate == PST_DEAD || sender.mo == nullptr)
	{
		return;
	}
	if (code == NETCMD_INVUSE)
	{
		P_UseInventory(sender.mo, item);
	}
	else
	{
		P_DropInventory(sender.mo, item, amount);
	}
}

// Pauses the game for the player, or resumes it, with the sound.
void TogglePause(int player)
{
	if (!InLevel())
	{
		return;
	}
	if (paused)
	{
		paused = 0;
		S_ResumeSound(false);
	}
	else
	{
		paused = player + 1;
		S_PauseSound(false, false);
	}
}

// Saves the game on every node, under the description and file the sender
// chose.
void SaveGame(FByteReader& stream, int player)
{
	const char* file = stream.ReadStringConst();
	const char* description = stream.ReadStringConst();
	if (stream.Failed())
	{
		return;
	}
	if (InLevel())
	{
		savedescription = description;
		// A peer's path means nothing here: only its file name is kept,
		// in this node's own savegame folder.
		savegamefile = player == consoleplayer ? FString(file) : G_BuildSaveName(ExtractFileBase(file, true).GetChars());
	}
	gameaction = ga_savegame;
}

// The field of view of every player in the game.
void SetFovForAll(FByteReader& stream)
{
	const float fov = stream.ReadFloat();
	if (stream.Failed())
	{
		return;
	}
	if (ValidPlayer(consoleplayer) && fov != players[consoleplayer].DesiredFOV)
	{
		Printf("FOV%s set to %g\n", consoleplayer == Net_Arbitrator ? " for everyone" : "", fov);
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i])
		{
			players[i].DesiredFOV = fov;
		}
	}
}

// The "warp" cheat: the sender's body moved to the position.
void Warp(int code, FByteReader& stream, int player)
{
	player_t& sender = players[player];
	const int x = stream.ReadInt16();
	const int y = stream.ReadInt16();
	const int z = stream.ReadInt16();
	if (!stream.Failed() && CheatAllowed(code, player, 0) && sender.mo != nullptr)
	{
		P_TeleportMove(sender.mo, TVector3<double>(x, y, z), true);
	}
}

// The "morph" cheat: the sender becomes the class; the sender's node says how it
// went.
void MorphCheat(int code, FByteReader& stream, int player)
{
	player_t& sender = players[player];
	const char* className = stream.ReadStringConst();
	if (stream.Failed() || !CheatAllowed(code, player, 0))
	{
		return;
	}
	// The name comes from a peer: only an actor class reaches the scripts.
	PClass* cls = PClass::FindClass(className);
	const bool actorClass = cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor));
	const FString message = actorClass ? cht_Morph(&sender, cls, false) : FString();
	if (player == consoleplayer)
	{
		Printf("%s\n", message.Len() > 0 ? message.GetChars() : "Morph failed.");
	}
}

// Kills the monsters, or removes the actors, of one class.
void KillOrRemoveClass(int code, FByteReader& stream, int player)
{
	const char* className = stream.ReadStringConst();
	if (stream.Failed() || !CheatAllowed(code, player, 0))
	{
		return;
	}
	PClass* cls = ActorClass(className);
	if (cls == nullptr)
	{
		return;
	}
	if (code == NETCMD_KILLCLASS)
	{
		const int killed = Level != nullptr ? Level->Massacre(false, cls->ClassName) : 0;
		Printf("Killed %d monsters of type %s.\n", killed, className);
	}
	else
	{
		const int removed = Level != nullptr ? Level->RemoveActors(cls->ClassName) : 0;
		Printf("Removed %d actors of type %s.\n", removed, className);
	}
}

// A change to the sender's weapon slots, read by the slot code itself.
void WeaponSlotCommand(int code, FByteReader& stream, int player)
{
	const uint8_t* start = stream.Position();
	const uint8_t* cursor = start;
	if (P_ReadSlotCommand(code, player, cursor, start + stream.Remaining()))
	{
		stream.Skip(size_t(cursor - start));
	}
	else
	{
		stream.Fail();
	}
}

// The sender's reply in a conversation, or its end.
void ConversationReply(int code, FByteReader& stream, int player)
{
	const size_t length = code == NETCMD_CONVERSATION ? 3 : 0;
	const uint8_t* reply = stream.ReadBytes(length);
	if (!stream.Failed())
	{
		P_ConversationCommand(code, player, reply, length);
	}
}

// A script event the sender called, with its three arguments.
void NetEvent(FByteReader& stream, int player)
{
	const char* name = stream.ReadStringConst();
	stream.ReadInt8(); // the argument count: three always follow
	const int arg1 = stream.ReadInt32();
	const int arg2 = stream.ReadInt32();
	const int arg3 = stream.ReadInt32();
	const bool manual = stream.ReadInt8() != 0;
	if (!stream.Failed() && Level != nullptr)
	{
		Level->localEventManager.Console(player, name, arg1, arg2, arg3, manual, false);
	}
}

// The "setinv" cheat: the amount of an item the sender holds.
void SetInventoryCheat(int code, FByteReader& stream, int player)
{
	player_t& sender = players[player];
	const char* item = stream.ReadStringConst();
	const int amount = stream.ReadInt32();
	const bool beyondMax = stream.ReadInt8() != 0;
	if (!stream.Failed() && CheatAllowed(code, player, 0))
	{
		cht_SetInv(&sender, item, amount, beyondMax);
	}
}

}

void Net_DoCommand(int code, FByteReader& stream, int player)
{
	if (!IsValidCode(code))
	{
		I_Error("Unknown net command: %d", code);
	}
	if (!ValidPlayer(player))
	{
		stream.Fail();
		return;
	}
	player_t& sender = players[player];

	switch (code)
	{
	case NETCMD_MUSICCHANGE:
	{
		const char* music = stream.ReadStringConst();
		if (!stream.Failed())
		{
			S_ChangeMusic(music, 0, true, false);
		}
		break;
	}
	case NETCMD_PRINT:
	{
		const char* text = stream.ReadStringConst();
		if (!stream.Failed())
		{
			Printf("%s", text);
		}
		break;
	}
	case NETCMD_CENTERPRINT:
	{
		const char* text = stream.ReadStringConst();
		if (!stream.Failed())
		{
			C_MidPrint(nullptr, text);
		}
		break;
	}
	case NETCMD_USERINFOCHANGED:
	{
		const char* info = stream.ReadStringConst();
		if (!stream.Failed())
		{
			D_ReadUserInfoStrings(player, info, true);
		}
		break;
	}
	case NETCMD_SERVERINFOCHANGED:
		ChangeServerInfo(stream, player);
		break;
	case NETCMD_SERVERFLAGCHANGED:
		ChangeServerFlag(stream, player);
		break;
	case NETCMD_GENERICCHEAT:
	{
		const int cheat = stream.ReadInt8();
		if (!stream.Failed() && CheatAllowed(code, player, cheat))
		{
			cht_DoCheat(&sender, cheat);
		}
		break;
	}
	case NETCMD_GIVECHEAT:
	case NETCMD_TAKECHEAT:
		GiveOrTakeCheat(code, stream, player);
		break;
	case NETCMD_SAYTEXT:
	{
		const uint8_t flags = stream.ReadInt8();
		const char* text = stream.ReadStringConst();
		if (!stream.Failed())
		{
			SayText(player, flags, text);
		}
		break;
	}
	case NETCMD_CHANGEMAPSTART:
	case NETCMD_CHANGEMAP:
		ChangeMap(code, stream);
		break;
	case NETCMD_KILLSELF:
		cht_Suicide(&sender);
		break;
	case NETCMD_ADDBOT:
		bglobal.TryAddBot(Level, stream, player);
		break;
	case NETCMD_REMOVEALLBOTS:
		if (bglobal.TryRemoveBots(Level, player))
		{
			Printf("Removed all bots\n");
		}
		break;
	case NETCMD_INVUSEALL:
		if (InLevel() && sender.mo != nullptr)
		{
			P_UseAllInventory(sender.mo);
		}
		break;
	case NETCMD_INVUSE:
	case NETCMD_INVDROP:
		UseOrDropInventory(code, stream, sender);
		break;
	case NETCMD_PAUSE:
		TogglePause(player);
		break;
	case NETCMD_SAVEGAME:
		SaveGame(stream, player);
		break;
	case NETCMD_SUMMON:
	case NETCMD_SUMMONFRIEND:
	case NETCMD_SUMMONFOE:
	case NETCMD_SUMMON2:
	case NETCMD_SUMMONFRIEND2:
	case NETCMD_SUMMONFOE2:
	case NETCMD_SUMMONMBF:
		Summon(code, stream, player);
		break;
	case NETCMD_FOVFORALL:
		SetFovForAll(stream);
		break;
	case NETCMD_MYFOV:
	{
		const float fov = stream.ReadFloat();
		if (!stream.Failed())
		{
			sender.DesiredFOV = fov;
		}
		break;
	}
	case NETCMD_RUNSCRIPT:
	case NETCMD_RUNSCRIPTALWAYS:
		RunScript(code, stream, player);
		break;
	case NETCMD_RUNNAMEDSCRIPT:
		RunNamedScript(stream, player);
		break;
	case NETCMD_WARP:
		Warp(code, stream, player);
		break;
	case NETCMD_CENTERVIEW:
		sender.centering = true;
		break;
	case NETCMD_SPRAY:
	{
		const char* decal = stream.ReadStringConst();
		if (!stream.Failed() && sender.mo != nullptr)
		{
			SprayDecal(sender.mo, decal);
		}
		break;
	}
	case NETCMD_CROUCHTOGGLE:
		if (InLevel() && sender.mo != nullptr && sender.health >= 1 && !P_IsPlayerTotallyFrozen(&sender))
		{
			sender.crouching = sender.crouchdir < 0 ? 1 : -1;
		}
		break;
	case NETCMD_CHECKAUTOSAVE:
		if (!multiplayer && !demoplayback && ValidPlayer(consoleplayer) &&
			players[consoleplayer].playerstate == PST_LIVE && *disableautosave <= 1 && *autosavecount != 0)
		{
			Net_WriteInt8(NETCMD_DOAUTOSAVE);
		}
		break;
	case NETCMD_DOAUTOSAVE:
		gameaction = ga_autosave;
		break;
	case NETCMD_MORPH:
		MorphCheat(code, stream, player);
		break;
	case NETCMD_ADDCONTROLLER:
	case NETCMD_DELCONTROLLER:
		SetController(stream, code == NETCMD_ADDCONTROLLER);
		break;
	case NETCMD_KILLCLASS:
	case NETCMD_REMOVECLASS:
		KillOrRemoveClass(code, stream, player);
		break;
	case NETCMD_ADDSLOTDEFAULT:
	case NETCMD_ADDSLOT:
	case NETCMD_SETSLOT:
	case NETCMD_CLEARWEAPONSLOTS:
		WeaponSlotCommand(code, stream, player);
		break;
	case NETCMD_CONVERSATION:
	case NETCMD_CONVNULL:
	case NETCMD_CONVCLOSE:
		ConversationReply(code, stream, player);
		break;
	case NETCMD_RUNSPECIAL:
		RunSpecial(stream, player);
		break;
	case NETCMD_SETPITCHLIMIT:
	{
		const int up = stream.ReadInt8();
		const int down = stream.ReadInt8();
		if (!stream.Failed())
		{
			sender.SetPitchLimits(up, down);
		}
		break;
	}
	case NETCMD_RESETCAMERA:
		sender.camera = sender.mo;
		break;
	case NETCMD_LEVELCHANGE:
		if (Level != nullptr)
		{
			Level->ChangeLevel(nullptr, 0, 0, -1);
		}
		break;
	case NETCMD_NETEVENT:
		NetEvent(stream, player);
		break;
	case NETCMD_MDK:
	{
		const char* damageType = stream.ReadStringConst();
		if (!stream.Failed() && CheatAllowed(code, player, 0))
		{
			cht_DoMDK(&sender, damageType);
		}
		break;
	}
	case NETCMD_SETINV:
		SetInventoryCheat(code, stream, player);
		break;
	case NETCMD_ENDOFTIC:
		EndScreenJob();
		break;
	case NETCMD_NETCOMMAND:
		NetworkCommand(stream, player);
		break;
	case NETCMD_CHANGESKILL:
	{
		const int skill = stream.ReadInt32();
		if (!stream.Failed())
		{
			NextSkill = skill;
		}
		break;
	}
	default:
		break;
	}
}

void Net_SkipCommand(int code, FByteReader& stream)
{
	switch (code)
	{
	case NETCMD_MUSICCHANGE:
	case NETCMD_PRINT:
	case NETCMD_CENTERPRINT:
	case NETCMD_USERINFOCHANGED:
	case NETCMD_CHANGEMAPSTART:
	case NETCMD_SUMMON:
	case NETCMD_SUMMONFRIEND:
	case NETCMD_SPRAY:
	case NETCMD_MORPH:
	case NETCMD_SUMMONFOE:
	case NETCMD_KILLCLASS:
	case NETCMD_SUMMONMBF:
	case NETCMD_REMOVECLASS:
	case NETCMD_MDK:
		stream.SkipString();
		break;
	case NETCMD_INVUSE:
	case NETCMD_FOVFORALL:
	case NETCMD_MYFOV:
	case NETCMD_CHANGESKILL:
		stream.Skip(4);
		break;
	case NETCMD_GENERICCHEAT:
	case 13: // stepped over although no node runs it
	case NETCMD_ADDCONTROLLER:
	case NETCMD_DELCONTROLLER:
		stream.Skip(1);
		break;
	case NETCMD_RUNSCRIPT:
	case NETCMD_RUNSCRIPTALWAYS:
	case NETCMD_RUNSPECIAL:
	{
		stream.Skip(2);
		const int count = stream.ReadInt8();
		stream.Skip(4 * size_t(count));
		break;
	}
	case NETCMD_SUMMON2:
	case NETCMD_SUMMONFRIEND2:
	case NETCMD_SUMMONFOE2:
		stream.SkipString();
		stream.Skip(25);
		break;
	case NETCMD_ADDSLOTDEFAULT:
	case NETCMD_ADDSLOT:
		stream.Skip(1);
		SkipWeapon(stream);
		break;
	case NETCMD_GIVECHEAT:
	case NETCMD_TAKECHEAT:
		stream.SkipString();
		stream.Skip(4);
		break;
	case NETCMD_SERVERINFOCHANGED:
	{
		const uint8_t header = stream.ReadInt8();
		stream.Skip(header & 0x3F);
		switch (header >> 6)
		{
		case 0: stream.Skip(1); break;
		case 1:
		case 2: stream.Skip(4); break;
		default: stream.SkipString(); break;
		}
		break;
	}
	case NETCMD_SERVERFLAGCHANGED:
	{
		const uint8_t header = stream.ReadInt8();
		stream.Skip((header & 0x3F) + 1u);
		break;
	}
	case NETCMD_CLEARWEAPONSLOTS:
		stream.Skip(1);
		[[fallthrough]];
	case NETCMD_SETSLOT:
	{
		stream.Skip(1);
		const int count = stream.ReadInt8();
		for (int i = 0; i < count && !stream.Failed(); i++)
		{
			SkipWeapon(stream);
		}
		break;
	}
	case NETCMD_SAYTEXT:
	case NETCMD_CHANGEMAP:
		stream.Skip(1);
		stream.SkipString();
		break;
	case NETCMD_SAVEGAME:
		stream.SkipString();
		stream.SkipString();
		break;
	case NETCMD_NETEVENT:
		stream.SkipString();
		stream.Skip(14);
		break;
	case NETCMD_SETINV:
		stream.SkipString();
		stream.Skip(5);
		break;
	case NETCMD_INVDROP:
		stream.Skip(8);
		break;
	case NETCMD_CONVERSATION:
		stream.Skip(3);
		break;
	case NETCMD_NETCOMMAND:
	{
		stream.SkipString();
		const int length = stream.ReadInt16();
		if (length < 0)
		{
			stream.Fail();
		}
		stream.Skip(size_t(std::max(length, 0)));
		break;
	}
	case NETCMD_SETPITCHLIMIT:
		stream.Skip(2);
		break;
	case NETCMD_ADDBOT:
		stream.Skip(1);
		stream.SkipString();
		stream.Skip(4);
		break;
	case NETCMD_RUNNAMEDSCRIPT:
	{
		stream.SkipString();
		const int header = stream.ReadInt8();
		stream.Skip(4 * size_t(header & 0x7F));
		break;
	}
	case NETCMD_WARP:
		stream.Skip(6);
		break;
	default:
		break;
	}
}

bool Net_RunCommands(const uint8_t* data, size_t length, int player)
{
	FByteReader stream(data, length);
	while (!stream.AtEnd())
	{
		const int code = stream.ReadInt8();
		Net_DoCommand(code, stream, player);
		if (stream.Failed())
		{
			Printf(PRINT_BOLD, "\034GDropped network command %d from player %d: it does not fit the tic's data\n", code,
				player);
			return false;
		}
	}
	return true;
}
