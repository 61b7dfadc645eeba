#include "game/savegame/savegame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <memory>
#include <zlib.h>

#include "console/cvar_info.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "filesystem/files.h"
#include "filesystem/resource_file.h"
#include "filesystem/zip_writer.h"
#include "level/game_serializer.h"
#include "level/hub_statistics.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "game/flow/play_ticker.h"
#include "world/world_state.h"
#include "level/statistics.h"
#include "game/network/tic_building.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "objects/garbage_collector.h"
#include "objects/random_serializer.h"
#include "objects/serializer.h"
#include "platform/system_services.h"
#include "utility/clock.h"
#include "utility/engine_errors.h"
#include "utility/user_paths.h"
#include "render/scene/scene_entry.h"
#include "scripting/frontend/actor_flags.h"
#include "world/player.h"
#include "simulation/actors/level_serialization.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "simulation/movement/bots/bots.h"
#include "textures/png_file.h"
#include "ui/savegame/save_names.h"
#include "ui/savegame/savegame_manager.h"
#include "ui/savegame/savegame_members.h"
#include "ui/savegame/savegame_wads.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "utility/version.h"

CVAR(Bool, save_formatted, false, Archived)
CVAR(Bool, storesavepic, true, Archived)
CVAR(Bool, longsavemessages, false, Archived)
CVAR(Bool, cl_waitforsave, true, Archived)
CVAR(Int, autosavenum, 0, Archived | NoSetInGame | GlobalSection)
CVAR(Bool, saveloadconfirmation, true, Archived)
CVAR(Int, quicksavenum, -1, Archived | NoSetInGame | GlobalSection)
CVAR(Bool, quicksaverotation, false, Archived)
CUSTOM_CVAR(Int, quicksaverotationcount, 4, Archived)
{
	if (self < 1)
	{
		self = 1;
	}
}

bool insave = false;
int nextautosave = -1;


namespace
{

// The name every archive carries; "Engine" is compared without case, so a
// hand-edited archive with the name in lower case still loads.
constexpr const char* SavegameEngineName = "VELMOR";
// MAPINFO "noautosavehint": the next autosave reuses this one's slot.
constexpr uint32_t LevelFlag2NoAutosaveHint = 0x40000000;
constexpr int SaveTicRate = 35;

// Variables the user or the configuration owns even when the server shares
// them: placeholders, unsaved ones and configuration-only ones.
constexpr uint32_t NotInSavegame = CVarFlags::NotSaved | CVarFlags::Ignored | CVarFlags::ConfigOnly;

FString SavegameSoftwareName()
{
	FString name;
	name.Format("Velmor %s", GetVersionString());
	return name;
}

void SetCodeOnlyInt(FIntCVar& variable, int value)
{
	UCVarValue rep;
	rep.Int = value;
	variable.ForceSet(rep, ECVarType::Int);
}

// The load failures share one form: the text with the file name in place of
// "%s", then a second text that names what was found, if anything.
FString LoadErrorText(const char* key, const char* detail = "")
{
	FString message = LocalStrings.GetString(key);
	message.Substitute("%s", savename);
	if (detail != nullptr && detail[0] != 0) message.AppendFormat(" %s", detail);
	return message;
}

// The file cannot be opened or is no archive the engine reads (a damaged or
// cut savegame): the reason, which tells the player what to mend, ends the
// message.
FString ReadErrorText(const std::string& reason)
{
	FString message = LocalStrings.GetString("TXT_COULDNOTREAD");
	message.Substitute("%s", savename);
	message.AppendFormat(": %s", reason.empty() ? LocalStrings.GetString("TXT_SGNOTANARCHIVE") : reason.c_str());
	return message;
}

FString VersionErrorText(const char* key, int expected, int found)
{
	FString message = LocalStrings.GetString(key);
	FString number;
	number.Format("%d", expected);
	message.Substitute("%e", number);
	number.Format("%d", found);
	message.Substitute("%d", number);
	// The name goes in last: a file name holding "%d" must stay as it is.
	message.Substitute("%s", savename);
	return message;
}

// Owns the raw bytes of one archive entry.
struct SavegameEntryBuffer : FileSys::FCompressedBuffer
{
	SavegameEntryBuffer() = default;
	explicit SavegameEntryBuffer(const FileSys::FCompressedBuffer& from) : FileSys::FCompressedBuffer(from) {}
	SavegameEntryBuffer(const SavegameEntryBuffer&) = delete;
	SavegameEntryBuffer& operator=(const SavegameEntryBuffer&) = delete;
	~SavegameEntryBuffer() { Clean(); }
};

// Whatever G_DoSaveGame's outcome, these must not outlive it: a frozen clock
// would stop the game and a kept snapshot would be written into the next
// hub visit as if the level had been left.
struct SaveCleanup
{
	bool frozen = false;
	FileSys::FCompressedBuffer info;
	FileSys::FCompressedBuffer globals;

	~SaveCleanup()
	{
		delete[] info.mBuffer;
		delete[] globals.mBuffer;
		if (Level != nullptr && Level->info != nullptr)
		{
			Level->info->Snapshot.Clean();
		}
		insave = false;
		if (frozen)
		{
			I_FreezeTime(false);
		}
	}
};

struct RestoreFlagCleanup
{
	~RestoreFlagCleanup() { savegamerestore = false; }
};

FSerializer& SerializeDeferredScript(FSerializer& arc, acsdefered_t& script)
{
	if (arc.BeginObject(nullptr))
	{
		arc("type", script.type)("script", script.script)("player", script.playernum);
		if (arc.BeginArray("args"))
		{
			const unsigned stored = arc.isReading() ? std::min(arc.ArraySize(), 4u) : 4u;
			for (unsigned i = 0; i < stored; i++)
			{
				arc(nullptr, script.args[i]);
			}
			arc.EndArray();
		}
		arc.EndObject();
	}
	return arc;
}

void WriteDeferredList(FSerializer& arc, level_info_t& info)
{
	if (info.DeferredScripts.Size() == 0 || info.MapName.IsEmpty())
	{
		return;
	}
	if (arc.BeginArray(info.MapName.GetChars()))
	{
		for (acsdefered_t& script : info.DeferredScripts)
		{
			SerializeDeferredScript(arc, script);
		}
		arc.EndArray();
	}
}

FString SavegameMapWad()
{
	if (Level == nullptr)
	{
		return FString();
	}
	int lump = fileSystem.CheckNumForName(Level->MapName.GetChars());
	if (lump < 0)
	{
		FString fullName;
		fullName.Format("maps/%s.wad", Level->MapName.GetChars());
		lump = fileSystem.CheckNumForFullName(fullName.GetChars());
	}
	if (lump < 0)
	{
		return FString();
	}
	const char* name = fileSystem.GetResourceFileName(fileSystem.GetFileContainer(lump));
	return name != nullptr ? FString(name) : FString();
}

FString SavegameBaseWad()
{
	const char* name = fileSystem.GetResourceFileName(fileSystem.iwadFile);
	return name != nullptr ? FString(name) : FString();
}

void WriteSavegameInfo(FSerializer& arc, const char* description)
{
	FString text = SavegameSoftwareName();
	arc.AddString("Software", text.GetChars());
	arc.AddString("Engine", SavegameEngineName);
	arc("Save Version", SaveVersion);
	arc.AddString("Title", description);
	arc.AddString("Current Map", Level->MapName.GetChars());
	text = SavegameBaseWad();
	arc.AddString("Game WAD", text.GetChars());
	text = SavegameMapWad();
	arc.AddString("Map WAD", text.GetChars());
	arc.AddString("Creation Time", myasctime());

	const int time = Level->time;
	FString comment;
	comment.Format("%s - %s\n%s: %02d:%02d:%02d", Level->MapName.GetChars(), Level->LevelName.GetChars(),
		LocalStrings.GetString("SAVECOMMENT_TIME"), time / 126000, (time / SaveTicRate % 3600) / 60,
		(time / SaveTicRate) % 60);
	arc.AddString("Comment", comment.GetChars());
}

void WriteSavegameGlobals(FSerializer& arc)
{
	G_SerializeHub(arc);
	C_SerializeCVars(arc, "servercvars", CVarFlags::ServerInfo);
	if (Level->time != 0 || Level->maptime != 0)
	{
		int ticrate = SaveTicRate;
		arc("ticrate", ticrate)("leveltime", Level->time);
	}
	uint8_t freeze = globalfreeze ? 1 : 0;
	arc("globalfreeze", freeze)("startpos", startpos)("laststartpos", laststartpos);
	STAT_Serialize(arc);
	StaticWriteRNGState(arc);
	P_WriteACSDefereds(arc);
	P_WriteACSVars(arc);
	G_WriteVisited(arc);
	if (NextSkill != -1)
	{
		arc("nextskill", NextSkill);
	}
}

// The picture as a stored member: PNG needs no second compression.
FileSys::FCompressedBuffer SavePicEntry(std::vector<uint8_t>& png)
{
	FileSys::FCompressedBuffer entry;
	entry.mSize = entry.mCompressedSize = png.size();
	entry.mMethod = FileSys::MethodStored;
	entry.mCRC32 = uint32_t(crc32(0L, png.data(), uInt(png.size())));
	entry.mBuffer = reinterpret_cast<char*>(png.data());
	entry.filename = "savepic.png";
	return entry;
}

// The level record that takes a stored map's state: a map without a record
// of its own shares the default one.
level_info_t* SavegameRecordForMap(const char* mapname)
{
	return FindLevelInfo(mapname, true);
}

// The level information record whose snapshot an archive entry holds, or
// null for an entry that holds none.
level_info_t* SnapshotRecord(const char* entryName)
{
	if (const char* suffix = strstr(entryName, ".map.json"))
	{
		const FString mapname(entryName, size_t(suffix - entryName));
		return SavegameRecordForMap(mapname.GetChars());
	}
	if (strstr(entryName, ".mapd.json") != nullptr)
	{
		return &DefaultLevelInfo;
	}
	return nullptr;
}

// Why the players of the archive's saved levels cannot be restored, or
// empty when they can, read before anything of the running game changes.
FString CheckSnapshotPlayers(FileSys::FResourceFile& resf)
{
	for (uint32_t i = 0; i < resf.EntryCount(); i++)
	{
		const char* name = resf.Entries()[i].name;
		if (name == nullptr || SnapshotRecord(name) == nullptr)
		{
			continue;
		}
		FString failure;
		try
		{
			SavegameEntryBuffer snapshot(resf.GetRawData(i));
			FSerializer arc;
			if (!arc.OpenReader(&snapshot) || arc.GetError()[0] != '\0')
			{
				failure = LocalStrings.GetString("TXT_FAILEDTOREADSG");
			}
			else
			{
				failure = CheckStoredPlayers(arc);
				arc.Close();
			}
		}
		catch (const FileSys::FileSystemException& error)
		{
			failure = error.what();
		}
		catch (const CRecoverableError& error)
		{
			failure = error.GetMessage();
		}
		if (failure.IsNotEmpty())
		{
			return FStringf("%s: %s", name, failure.GetChars());
		}
	}
	return FString();
}

bool HoldsSnapshotOf(FileSys::FResourceFile& resf, const level_info_t* record)
{
	for (uint32_t i = 0; i < resf.EntryCount(); i++)
	{
		const char* name = resf.Entries()[i].name;
		if (name != nullptr && SnapshotRecord(name) == record)
		{
			return true;
		}
	}
	return false;
}

} // namespace

void G_DoSaveGame(bool okForQuicksave, bool forceQuicksave, FString filename, const char* description)
{
	if (Level == nullptr || Level->lines.Size() == 0 || Level->sectors.Size() == 0 || gamestate != GS_LEVEL)
	{
		return;
	}
	if (demoplayback)
	{
		filename = G_BuildSaveName("demosave");
	}
	if (description == nullptr)
	{
		description = "";
	}

	SaveCleanup cleanup;
	if (cl_waitforsave)
	{
		I_FreezeTime(true);
		cleanup.frozen = true;
	}
	insave = true;
	Level->SnapshotLevel();

	FSerializer savegameinfo;
	FSerializer savegameglobals;
	savegameinfo.OpenWriter(true);
	savegameglobals.OpenWriter(save_formatted);
	SaveVersion = SAVEVER;

	FileSys::BufferWriter savepic;
	if (!storesavepic || !WriteSavePic(&players[consoleplayer], &savepic, SAVEPICWIDTH, SAVEPICHEIGHT))
	{
		savepic.GetBuffer()->clear();
		M_CreateDummyPNG(&savepic);
	}
	M_AppendPNGText(&savepic, "Software", SavegameSoftwareName().GetChars());
	M_AppendPNGText(&savepic, "Title", description);
	M_AppendPNGText(&savepic, "Current Map", Level->MapName.GetChars());
	M_FinishPNG(&savepic);

	WriteSavegameInfo(savegameinfo, description);
	WriteSavegameGlobals(savegameglobals);

	TArray<FileSys::FCompressedBuffer> content;
	TArray<FString> snapshotNames;
	content.Push(SavePicEntry(*savepic.GetBuffer()));
	cleanup.info = savegameinfo.GetCompressedOutput();
	cleanup.info.filename = "info.json";
	content.Push(cleanup.info);
	cleanup.globals = savegameglobals.GetCompressedOutput();
	cleanup.globals.filename = "globals.json";
	content.Push(cleanup.globals);
	TArray<FileSys::FCompressedBuffer> snapshots;
	G_WriteSnapshots(snapshotNames, snapshots);
	for (unsigned i = 0; i < snapshots.Size(); i++)
	{
		snapshots[i].filename = snapshotNames[i].GetChars();
		content.Push(snapshots[i]);
	}

	std::string reason;
	bool succeeded = cleanup.info.mBuffer != nullptr && cleanup.globals.mBuffer != nullptr;
	if (!succeeded)
	{
		reason = "the game's state could not be written out";
	}
	else if (!FileSys::WriteZip(filename.GetChars(), content.Data(), content.Size()))
	{
		// The system's reason tells the player what to mend: a read-only
		// folder, a full disk, a folder that is gone.
		reason = strerror(errno);
		succeeded = false;
	}
	else
	{
		// A file that cannot be opened as an archive again would only fail
		// later, when the player tries to load it.
		std::unique_ptr<FileSys::FResourceFile> check(FileSys::FResourceFile::OpenContainer(filename.GetChars(), reason));
		succeeded = check != nullptr;
		if (!succeeded && reason.empty())
		{
			reason = "the written file does not read back as an archive";
		}
	}
	if (succeeded)
	{
		savegameManager.NotifyNewSave(filename, description, okForQuicksave, forceQuicksave);
		LastSavegameName = filename;
		if (longsavemessages)
		{
			Printf("%s (%s)\n", LocalStrings.GetString("GGSAVED"), filename.GetChars());
		}
		else
		{
			Printf("%s\n", LocalStrings.GetString("GGSAVED"));
		}
	}
	else
	{
		Printf(PRINT_HIGH, "%s %s: %s\n", LocalStrings.GetString("TXT_SAVEFAILED"), filename.GetChars(), reason.c_str());
	}
	savegameinfo.Close();
	savegameglobals.Close();
}

bool G_DoLoadGame(FString* failure)
{
	const auto refuse = [failure](const FString& message) {
		Printf("%s\n", message.GetChars());
		if (failure != nullptr)
		{
			*failure = message;
		}
		return false;
	};
	const bool hidecon = gameaction == ga_loadgamehidecon;
	SetupLoadingCVars();
	if (gameaction != ga_autoloadgame)
	{
		demoplayback = false;
	}
	gameaction = ga_nothing;

	std::string reason;
	std::unique_ptr<FileSys::FResourceFile> resfile(FileSys::FResourceFile::OpenContainer(savename.GetChars(), reason));
	if (resfile == nullptr)
	{
		return refuse(ReadErrorText(reason));
	}
	const FString oversized = OversizedSavegameMember(*resfile);
	if (oversized.IsNotEmpty())
	{
		return refuse(ReadErrorText(oversized.GetChars()));
	}
	const int infoEntry = resfile->FindEntry("info.json");
	if (infoEntry < 0)
	{
		return refuse(LoadErrorText("TXT_NOINFOJSON"));
	}

	FSerializer arc;
	{
		bool opened = false;
		try
		{
			FileSys::FileReader info = resfile->GetEntryReader(uint32_t(infoEntry), FileSys::READERKIND_WINDOW, 0);
			opened = arc.OpenReader(info);
		}
		catch (const FileSys::FileSystemException&)
		{
			// A damaged member reads as one that is not JSON.
		}
		// The reader takes text that does not parse as an empty document; a
		// savegame whose information cannot be parsed is not loaded at all.
		if (!opened || arc.GetError()[0] != '\0')
		{
			return refuse(LoadErrorText("TXT_FAILEDTOREADSG"));
		}
	}

	SaveVersion = 0;
	arc("Save Version", SaveVersion);
	const char* text = arc.GetString("Engine");
	const FString engine = text != nullptr ? text : "";
	text = arc.GetString("Current Map");
	const FString map = text != nullptr ? text : "";

	if (engine.CompareNoCase(SavegameEngineName) != 0)
	{
		return refuse(engine.IsNotEmpty() ? LoadErrorText("TXT_OTHERENGINESG", engine.GetChars())
										  : LoadErrorText("TXT_INCOMPATIBLESG"));
	}
	if (SaveVersion < MINSAVEVER)
	{
		return refuse(VersionErrorText("TXT_TOOOLDSG", MINSAVEVER, SaveVersion));
	}
	if (SaveVersion > SAVEVER)
	{
		return refuse(VersionErrorText("TXT_TOONEWSG", SAVEVER, SaveVersion));
	}
	// Printed by the refusal, as every other reason.
	FString missing;
	if (!G_CheckSaveGameWads(arc, &missing))
	{
		return refuse(missing);
	}
	if (map.IsEmpty())
	{
		return refuse(LoadErrorText("TXT_NOMAPSG"));
	}
	// The level itself is in its snapshot: without one, the game would start
	// the map afresh around a player restored as saved (dead, or anywhere).
	if (!HoldsSnapshotOf(*resfile, SavegameRecordForMap(map.GetChars())))
	{
		return refuse(LoadErrorText("TXT_NOSNAPSHOTSG", map.GetChars()));
	}
	if (hidecon && gamestate == GS_FULLCONSOLE)
	{
		gamestate = GS_HIDECONSOLE;
	}
	arc.Close();

	const int globalsEntry = resfile->FindEntry("globals.json");
	if (globalsEntry < 0)
	{
		return refuse(LoadErrorText("TXT_NOGLOBALSJSON"));
	}
	SavegameEntryBuffer globals(resfile->GetRawData(uint32_t(globalsEntry)));
	if (!arc.OpenReader(&globals) || arc.GetError()[0] != '\0')
	{
		return refuse(LoadErrorText("TXT_SGINFOERR"));
	}
	const FString players = CheckSnapshotPlayers(*resfile);
	if (players.IsNotEmpty())
	{
		return refuse(ReadErrorText(players.GetChars()));
	}

	G_SerializeHub(arc);
	bglobal.RemoveAllBots(Level, true);
	RestoreFlagCleanup restoreFlag;
	savegamerestore = true;

	text = arc.GetString("importantcvars");
	if (text != nullptr && text[0] != '\0')
	{
		// Older archives kept the server settings as one info string.
		FString settings = text;
		uint8_t* cursor = reinterpret_cast<uint8_t*>(settings.LockBuffer());
		C_ReadCVars(&cursor, cursor + settings.Len() + 1, CVarFlags::ServerInfo);
		settings.UnlockBuffer();
	}
	else
	{
		C_SerializeCVars(arc, "servercvars", CVarFlags::ServerInfo);
	}

	unsigned ticrate = 1;
	unsigned leveltime = 0;
	arc("ticrate", ticrate)("leveltime", leveltime);
	if (Level != nullptr)
	{
		Level->time = ticrate == 0 ? 0 : int(uint64_t(leveltime) * SaveTicRate / ticrate);
	}
	uint8_t freeze = globalfreeze ? 1 : 0;
	arc("globalfreeze", freeze)("startpos", startpos)("laststartpos", laststartpos);
	globalfreeze = freeze != 0;

	G_ClearSnapshots();
	G_ReadSnapshots(resfile.get());
	resfile.reset();
	G_ReadVisited(arc);

	const bool demoplaybacksave = demoplayback;
	G_InitNew(map.GetChars(), false);
	demoplayback = demoplaybacksave;
	FinishLoadingCVars();
	savegamerestore = false;

	STAT_Serialize(arc);
	StaticReadRNGState(arc);
	P_ReadACSDefereds(arc);
	P_ReadACSVars(arc);
	NextSkill = -1;
	arc("nextskill", NextSkill);

	if (Level != nullptr && Level->info != nullptr)
	{
		Level->info->Snapshot.Clean();
	}
	LastSavegameName = savename;
	// The old level's objects are garbage now; collect them soon.
	GC::Threshold = GC::AllocBytes;
	arc.Close();
	return true;
}

void G_DoAutoSave()
{
	const int count = autosavecount <= 1 ? 1 : int(autosavecount);
	if (nextautosave == -1)
	{
		nextautosave = (autosavenum + 1) % count;
	}
	const int slot = nextautosave;
	SetCodeOnlyInt(autosavenum(), slot);

	FString name;
	name.Format("auto%02d", slot);
	const FString file = G_BuildSaveName(name.GetChars());
	if (Level != nullptr && (Level->flags2 & LevelFlag2NoAutosaveHint))
	{
		Level->flags2 &= ~LevelFlag2NoAutosaveHint;
	}
	else
	{
		nextautosave = (nextautosave + 1) % count;
	}
	FString description;
	description.Format("Autosave %s", myasctime());
	G_DoSaveGame(false, false, file, description.GetChars());
}

void G_DoQuickSave()
{
	const int count = quicksaverotationcount <= 1 ? 1 : int(quicksaverotationcount);
	const int slot = quicksavenum >= 0 ? (quicksavenum + 1) % count : 0;
	SetCodeOnlyInt(quicksavenum(), slot);

	FString name;
	name.Format("quick%02d", slot);
	const FString file = G_BuildSaveName(name.GetChars());
	FString description;
	description.Format("Quicksave %s", myasctime());
	G_DoSaveGame(true, true, file, description.GetChars());
}

void C_SerializeCVars(FSerializer& arc, const char* label, uint32_t filter)
{
	TArray<FBaseCVar*> variables;
	for (auto& pair : cvarMap)
	{
		FBaseCVar* variable = pair.Value;
		if (variable != nullptr && (variable->GetFlags() & filter) && !(variable->GetFlags() & NotInSavegame))
		{
			variables.Push(variable);
		}
	}
	std::sort(variables.begin(), variables.end(),
		[](FBaseCVar* a, FBaseCVar* b) { return strcmp(a->GetName(), b->GetName()) < 0; });

	if (!arc.BeginObject(label))
	{
		return;
	}
	if (arc.isWriting())
	{
		for (FBaseCVar* variable : variables)
		{
			FString value = variable->GetGenericRep(ECVarType::String).String;
			arc(variable->GetName(), value);
		}
	}
	else
	{
		// A savegame comes from outside: what it sets is not the user's own
		// setting, and only the variables of the filter can be reached.
		UnsafeContextScope unsafe(true);
		for (FBaseCVar* variable : variables)
		{
			const char* value = arc.GetString(variable->GetName());
			if (value != nullptr)
			{
				const FString copy = value;
				UCVarValue rep;
				rep.String = copy.GetChars();
				variable->SetGenericRep(rep, ECVarType::String);
			}
		}
	}
	arc.EndObject();
}

void G_WriteSnapshots(TArray<FString>& filenames, TArray<FileSys::FCompressedBuffer>& buffers)
{
	for (level_info_t& info : LevelInfos)
	{
		if (info.Snapshot.mBuffer != nullptr)
		{
			FString name = info.MapName + ".map.json";
			name.ToLower();
			filenames.Push(name);
			buffers.Push(static_cast<const FileSys::FCompressedBuffer&>(info.Snapshot));
		}
	}
	if (DefaultLevelInfo.Snapshot.mBuffer != nullptr)
	{
		FString name = DefaultLevelInfo.MapName + ".mapd.json";
		name.ToLower();
		filenames.Push(name);
		buffers.Push(static_cast<const FileSys::FCompressedBuffer&>(DefaultLevelInfo.Snapshot));
	}
}

void G_ReadSnapshots(FileSys::FResourceFile* resf)
{
	if (resf == nullptr)
	{
		return;
	}
	for (uint32_t i = 0; i < resf->EntryCount(); i++)
	{
		const char* name = resf->Entries()[i].name;
		level_info_t* info = name != nullptr ? SnapshotRecord(name) : nullptr;
		if (info == nullptr)
		{
			continue;
		}
		FileSys::FCompressedBuffer raw = resf->GetRawData(i);
		raw.filename = nullptr;
		info->Snapshot.Clean();
		static_cast<FileSys::FCompressedBuffer&>(info->Snapshot) = raw;
	}
}

void G_WriteVisited(FSerializer& arc)
{
	if (arc.BeginArray("visited"))
	{
		for (level_info_t& info : LevelInfos)
		{
			if (info.flags & LEVEL_VISITED)
			{
				arc(nullptr, info.MapName);
			}
		}
		arc.EndArray();
	}
	if (multiplayer && arc.BeginArray("randomclasses"))
	{
		for (int& choice : SinglePlayerClass)
		{
			arc(nullptr, choice);
		}
		arc.EndArray();
	}
	if (arc.BeginObject("playerclasses"))
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i])
			{
				FString key;
				key.Format("%d", i);
				SerializeActorClass(arc, key.GetChars(), players[i].cls, nullptr);
			}
		}
		arc.EndObject();
	}
}

void G_ReadVisited(FSerializer& arc)
{
	if (arc.BeginArray("visited"))
	{
		const unsigned count = arc.ArraySize();
		for (unsigned i = 0; i < count; i++)
		{
			FString mapname;
			arc(nullptr, mapname);
			if (level_info_t* info = SavegameRecordForMap(mapname.GetChars()))
			{
				info->flags |= LEVEL_VISITED;
			}
		}
		arc.EndArray();
	}
	if (arc.BeginArray("randomclasses"))
	{
		const unsigned count = std::min(arc.ArraySize(), unsigned(MAXPLAYERS));
		for (unsigned i = 0; i < count; i++)
		{
			arc(nullptr, SinglePlayerClass[i]);
		}
		arc.EndArray();
	}
	if (arc.BeginObject("playerclasses"))
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			FString key;
			key.Format("%d", i);
			SerializeActorClass(arc, key.GetChars(), players[i].cls, nullptr);
		}
		arc.EndObject();
	}
}

void P_WriteACSDefereds(FSerializer& arc)
{
	bool found = DefaultLevelInfo.DeferredScripts.Size() > 0;
	for (level_info_t& info : LevelInfos)
	{
		found = found || info.DeferredScripts.Size() > 0;
	}
	if (!found || !arc.BeginObject("deferred"))
	{
		return;
	}
	for (level_info_t& info : LevelInfos)
	{
		WriteDeferredList(arc, info);
	}
	WriteDeferredList(arc, DefaultLevelInfo);
	arc.EndObject();
}

void P_ReadACSDefereds(FSerializer& arc)
{
	P_RemoveDefereds();
	if (!arc.BeginObject("deferred"))
	{
		return;
	}
	while (const char* key = arc.GetKey())
	{
		const FString mapname = key;
		level_info_t* info = SavegameRecordForMap(mapname.GetChars());
		if (info == nullptr || !arc.BeginArray(nullptr))
		{
			continue;
		}
		const unsigned count = arc.ArraySize();
		for (unsigned i = 0; i < count; i++)
		{
			acsdefered_t script;
			SerializeDeferredScript(arc, script);
			info->DeferredScripts.Push(script);
		}
		arc.EndArray();
	}
	arc.EndObject();
}

CCMD(opensaves)
{
	FString folder = M_GetSavegamesPath();
	// Without a data folder savegames are written to the current folder.
	if (folder.IsEmpty())
	{
		folder = "./";
	}
	CreatePath(folder.GetChars());
	I_OpenShellFolder(folder.GetChars());
}
