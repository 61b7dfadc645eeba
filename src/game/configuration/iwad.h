#pragma once
// The base games: their descriptions read from IWADINFO, the search for
// their files and the choice of the one to run, which also lays down the
// start of the load list (engine archive, support archive, parent base game,
// the base game and its companions).

#include <cstdint>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

// One IWAD block of IWADINFO.
struct FIWADInfo
{
	FIWADInfo() = default;
	// A description that only names the game and its configuration, as the
	// configuration's auto-load set-up reads it.
	FIWADInfo(FString name, FString autoname, FString config, uint32_t flags)
		: Name(std::move(name)), Autoname(std::move(autoname)), Config(std::move(config)), Flags(flags)
	{
	}

	FString Name;
	// Dot-separated, most general part first: "doom.id.doom2.commercial".
	FString Autoname;
	// The file name under which a game asks for this base game.
	FString IWadname;
	FString SupportWAD;
	// Ranks entries sharing an IWadname; the highest wins.
	int32_t Preferred = 0;
	// Name of the game's configuration section group ("Doom", "Heretic", ...).
	FString Config;
	// Name of another entry whose file must be loaded first.
	FString Required;
	uint32_t BannerFgColor = 0;
	uint32_t BannerBgColor = 0xC0C0C0;
	FString StartupSong;
	// GAME_Doom ... GAME_Chex.
	int32_t GameType = 1;
	int32_t StartupType = 0;
	FString MapInfo;
	bool NoKeyboardCheats = false;
	bool SkipBexStringsIfLanguage = false;
	TArray<FString> Load;
	TArray<FString> MustContain;
	TArray<FString> DeleteLumps;
	uint32_t Flags = 0;
	// -1: not stated, so that the add-ons' GAMEINFO keeps its say.
	int32_t LoadWidescreen = -1;
	int32_t LoadBrightmaps = -1;
	int32_t LoadLights = -1;
	FString DiscordAppId;
	FString SteamAppId;
};

// One file that may be a base game.
struct FIWadCandidate
{
	FString Path;
	// The file of the entry named by Required; empty when none.
	FString RequiredPath;
	// Index into the manager's entries; -1 when not identified or unusable.
	int32_t InfoIndex = -1;
	// Why the file could not be read as an archive (damaged, cut short);
	// empty when it could, or when it is simply no archive.
	FString Problem = {};
};

// One base game offered to the platform's picker.
struct WadStuff
{
	// The file's base name, without folder and extension.
	FString Path;
	FString Name;
};

// The process-wide start-up description of the game: GAMEINFO fills it first;
// the chosen base game fills only what is still unstated.
struct FStartupGameInfo
{
	FString Name;
	uint32_t BannerFgColor = 0;
	uint32_t BannerBgColor = 0;
	FString StartupSong;
	FString DiscordAppId;
	FString SteamAppId;
	int32_t StartupType = 0;
	int32_t LoadLights = -1;
	int32_t LoadBrightmaps = -1;
	int32_t LoadWidescreen = -1;
};

extern FStartupGameInfo GameStartupInfo;

// The identification flags (IWADINFO "Flags") of the chosen base game.
extern uint32_t BaseGameFlags;

class FIWadManager
{
public:
	// Without an archive the manager starts with no entries (filled with
	// AddIWadInfo or ParseIWadInfo).
	FIWadManager() = default;
	// Reads IWADINFO from the engine archive and, when given, the support
	// archive; the last one holding it wins. A script error is not caught.
	FIWadManager(const char* engineArchive, const char* supportArchive);

	void AddIWadInfo(const FIWADInfo& info) { Infos.Push(info); }
	unsigned GetNumIWADs() const { return Infos.Size(); }
	const FIWADInfo& GetIWadInfo(unsigned index) const { return Infos[index]; }
	const TArray<FString>& GetNames() const { return Names; }
	const TArray<FString>& GetOrderNames() const { return OrderNames; }
	const TArray<FString>& GetSearchPaths() const { return SearchPaths; }
	const TArray<FIWadCandidate>& GetCandidates() const { return Candidates; }

	// With no result entry every IWAD block appends an entry and NAMES and
	// ORDER are read; with one only the first IWAD block is read into it.
	void ParseIWadInfo(const char* fileName, const char* data, int size, FIWADInfo* result = nullptr);

	void CollectSearchPaths();
	void AddIWADCandidates(const char* directory);
	// Both give the index of the identified entry or -1, and say in problem
	// why a file that could not be read as an archive was refused.
	int ScanIWAD(const char* path, FString& problem);
	int CheckIWADInfo(const char* path, FString& problem);
	void ValidateIWADs();
	FString IWADPathFileSearch(const FString& file);

	// The index of the chosen entry, -1 when the picker was cancelled. The
	// file list becomes the base of the load list.
	int IdentifyVersion(std::vector<std::string>& wadFiles, const char* requestedName, const char* engineArchive,
		const char* supportArchive);
	const FIWADInfo* FindIWAD(std::vector<std::string>& wadFiles, const char* requestedName,
		const char* engineArchive, const char* supportArchive);

private:
	TArray<FIWADInfo> Infos;
	TArray<FString> Names;
	TArray<FString> SearchPaths;
	TArray<FString> OrderNames;
	TArray<FIWadCandidate> Candidates;
	TArray<uint32_t> LumpsFound;
};

// The fatal text for a search that found no base game, naming the folder to
// put the games in and the configuration file to list other folders in.
FString IWadNotFoundMessage();

// Test access to the two flags that live for the whole process.
void IWad_ResetProcessFlags();
bool IWad_PickerShown();

EXTERN_CVAR(Bool, queryiwad)
EXTERN_CVAR(String, defaultiwad)
EXTERN_CVAR(Bool, disableautoload)
EXTERN_CVAR(Bool, autoloadlights)
EXTERN_CVAR(Bool, autoloadbrightmaps)
EXTERN_CVAR(Bool, autoloadwidescreen)
