#include "game/configuration/iwad.h"

#include <cstring>
#include <memory>
#include <strings.h>

#include "console/colors.h"
#include "console/config_file.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "filesystem/find_file.h"
#include "game/configuration/configuration.h"
#include "game/configuration/data_file_search.h"
#include "game/configuration/game_config_file.h"
#include "game/configuration/game_data_fixups.h"
#include "platform/launcher_folders.h"
#include "platform/system_services.h"
#include "utility/user_paths.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/scanner.h"
#include "utility/string_table.h"
#include "draw2d/language_setting.h"

CVAR(Bool, queryiwad, true, Archived | GlobalSection)
CVAR(String, defaultiwad, "", Archived | GlobalSection)
CVAR(Int, i_loadsupportwad, 1, Archived | GlobalSection)
CVAR(Bool, disableautoload, false, Archived | GlobalSection)
CVAR(Bool, autoloadlights, false, Archived | GlobalSection)
CVAR(Bool, autoloadbrightmaps, false, Archived | GlobalSection)
CVAR(Bool, autoloadwidescreen, true, Archived | GlobalSection)

FStartupGameInfo GameStartupInfo;
uint32_t BaseGameFlags = 0;

namespace
{

// Both outlive every manager: a restart must neither show the picker again
// nor forget that the requested name already matched.
bool nameMatched = false;
bool pickerShown = false;

bool HasBaseGameArchiveExtension(const char* path)
{
	const char* dot = strrchr(path, '.');
	if (dot == nullptr || strchr(dot, '/') != nullptr) return false;
	return strcasecmp(dot, ".iwad") == 0 || strcasecmp(dot, ".ipk3") == 0 || strcasecmp(dot, ".ipk7") == 0;
}

void ReadStringList(FScanner& sc, TArray<FString>& list)
{
	do
	{
		sc.MustGetString();
		list.Push(sc.TokenText);
	} while (sc.CheckString(","));
}

void ReadNameBlock(FScanner& sc, TArray<FString>& list)
{
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		list.Push(sc.TokenText);
	}
}

void ParseIWadBlock(FScanner& sc, FIWADInfo& info)
{
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		struct StringKey
		{
			const char* key;
			FString FIWADInfo::*field;
		};
		static const StringKey stringKeys[] = {
			{"Name", &FIWADInfo::Name},
			{"Autoname", &FIWADInfo::Autoname},
			{"SupportWAD", &FIWADInfo::SupportWAD},
			{"Config", &FIWADInfo::Config},
			{"Mapinfo", &FIWADInfo::MapInfo},
			{"Required", &FIWADInfo::Required},
			{"StartupSong", &FIWADInfo::StartupSong},
			{"DiscordAppId", &FIWADInfo::DiscordAppId},
			{"SteamAppId", &FIWADInfo::SteamAppId},
		};
		bool handled = false;
		for (const StringKey& key : stringKeys)
		{
			if (!sc.Compare(key.key)) continue;
			sc.MustGetStringName("=");
			sc.MustGetString();
			info.*key.field = sc.TokenText;
			handled = true;
			break;
		}
		if (handled) continue;

		if (sc.Compare("IWadname"))
		{
			sc.MustGetStringName("=");
			sc.MustGetString();
			info.IWadname = sc.TokenText;
			if (sc.CheckString(","))
			{
				sc.MustGetNumber();
				info.Preferred = sc.Number;
			}
		}
		else if (sc.Compare("Game"))
		{
			sc.MustGetStringName("=");
			sc.MustGetString();
			static const char* const games[] = {"Doom", "Heretic", "Hexen", "Strife", "Chex", nullptr};
			static const int32_t gameTypes[] = {1, 2, 4, 8, 16};
			int game = sc.MatchString(games);
			if (game < 0) sc.ScriptError("Bad syntax.");
			info.GameType = gameTypes[game];
		}
		else if (sc.Compare("NoKeyboardCheats"))
		{
			info.NoKeyboardCheats = true;
		}
		else if (sc.Compare("SkipBexStringsIfLanguage"))
		{
			info.SkipBexStringsIfLanguage = true;
		}
		else if (sc.Compare("Compatibility"))
		{
			sc.MustGetStringName("=");
			static const char* const names[] = {"Shareware", "Extended", "Teaser2", "Shorttex", "Stairs", "Poly1",
				"Poly2", "nosectionmerge", nullptr};
			static const uint32_t bits[] = {GI_SHAREWARE, GI_MENUHACK_EXTENDED, GI_TEASER2, GI_COMPATSHORTTEX,
				GI_COMPATSTAIRS, GI_COMPATPOLY1, GI_COMPATPOLY2, GI_NOSECTIONMERGE};
			do
			{
				sc.MustGetString();
				int flag = sc.MatchString(names);
				if (flag < 0) sc.ScriptError("Bad syntax.");
				info.Flags |= bits[flag];
			} while (sc.CheckString(","));
		}
		else if (sc.Compare("MustContain") || sc.Compare("DeleteLumps") || sc.Compare("Load"))
		{
			TArray<FString>& list = sc.Compare("MustContain") ? info.MustContain
				: sc.Compare("DeleteLumps")                  ? info.DeleteLumps
															 : info.Load;
			sc.MustGetStringName("=");
			ReadStringList(sc, list);
		}
		else if (sc.Compare("BannerColors"))
		{
			sc.MustGetStringName("=");
			sc.MustGetString();
			info.BannerFgColor = uint32_t(V_GetColor(sc.TokenText));
			sc.MustGetStringName(",");
			sc.MustGetString();
			info.BannerBgColor = uint32_t(V_GetColor(sc.TokenText));
		}
		else if (sc.Compare("IgnoreTitlePatches"))
		{
			sc.MustGetStringName("=");
			sc.MustGetNumber();
			if (sc.Number != 0)
				info.Flags |= GI_IGNORETITLEPATCHES;
			else
				info.Flags &= ~uint32_t(GI_IGNORETITLEPATCHES);
		}
		else if (sc.Compare("StartupType"))
		{
			sc.MustGetStringName("=");
			sc.MustGetString();
			static const char* const types[] = {"DOOM", "HERETIC", "HEXEN", "STRIFE", nullptr};
			info.StartupType = sc.MatchString(types) + 1;
		}
		else if (sc.Compare("LoadLights") || sc.Compare("LoadBrightmaps") || sc.Compare("LoadWidescreen"))
		{
			int32_t& field = sc.Compare("LoadLights") ? info.LoadLights
				: sc.Compare("LoadBrightmaps")        ? info.LoadBrightmaps
													  : info.LoadWidescreen;
			sc.MustGetStringName("=");
			sc.MustGetNumber();
			field = sc.Number;
		}
		else
		{
			sc.ScriptError("Unknown keyword '%s'", sc.TokenText);
		}
	}
	if (info.MapInfo.IsEmpty()) info.MapInfo = "mapinfo/mindefaults.txt";
}

FString StripTrailingSlash(FString path)
{
	path.Substitute("\\", "/");
	if (path.Len() > 0 && path[path.Len() - 1] == '/') path.Truncate(path.Len() - 1);
	return path;
}

FString BaseName(const FString& path)
{
	FString name = path;
	long slash = name.LastIndexOf('/');
	if (slash >= 0) name = name.Mid(size_t(slash + 1));
	long dot = name.LastIndexOf('.');
	if (dot > 0) name.Truncate(size_t(dot));
	return name;
}

FString FolderOf(const FString& path)
{
	long slash = path.LastIndexOf('/');
	return slash >= 0 ? path.Left(size_t(slash + 1)) : FString();
}

}

void IWad_ResetProcessFlags()
{
	nameMatched = false;
	pickerShown = false;
}

bool IWad_PickerShown()
{
	return pickerShown;
}

FString IWadNotFoundMessage()
{
	FString documents, userSupport, localSupport;
	M_GetMacSearchDirectories(documents, userSupport, localSupport);
	if (documents.IsNotEmpty() && documents[documents.Len() - 1] != '/') documents += '/';
	FString configPath = GameConfig != nullptr ? FString(GameConfig->GetPathName()) : M_GetConfigPath(false);
	FString message;
	message.Format("Cannot find a game IWAD (doom.wad, doom2.wad, heretic.wad, etc.).\n"
				   "Did you install Velmor properly? You can do either of the following:\n\n"
				   "1. Place one or more of these wads in %s\n"
				   "2. Edit your %s and add the directories\n"
				   "of your iwads to the list beneath [IWADSearch.Directories]",
		documents.GetChars(), configPath.GetChars());
	return message;
}

FIWadManager::FIWadManager(const char* engineArchive, const char* supportArchive)
{
	FileSys::FileSystem archives;
	FileSys::LumpFilterInfo filter;
	GetReserved(filter);
	std::vector<std::string> files;
	files.push_back(engineArchive != nullptr ? engineArchive : "");
	if (supportArchive != nullptr) files.push_back(supportArchive);
	archives.InitMultipleFiles(files, &filter, nullptr, true);
	// The texts the start-up shows before the game's own data is loaded.
	LocalStrings.LoadStrings(archives, *language);
	int lump = archives.CheckNumForName("IWADINFO");
	if (lump < 0) return;
	FileSys::FileData text = archives.ReadFile(lump);
	ParseIWadInfo("IWADINFO", static_cast<const char*>(text.data()), int(archives.FileLength(lump)));
}

void FIWadManager::ParseIWadInfo(const char*, const char* data, int size, FIWADInfo* result)
{
	FScanner sc;
	sc.OpenMem("IWADINFO", data, size);
	// Commas separate list values; the classic rules would swallow them.
	sc.SetCMode(true);
	bool blockRead = false;
	while (sc.GetString())
	{
		if (sc.Compare("IWAD"))
		{
			if (result != nullptr && blockRead)
			{
				sc.ScriptMessage("Multiple IWAD records ignored");
				return;
			}
			FIWADInfo info;
			ParseIWadBlock(sc, result != nullptr ? *result : info);
			if (result == nullptr) Infos.Push(info);
			blockRead = true;
		}
		else if (result == nullptr && sc.Compare("NAMES"))
		{
			ReadNameBlock(sc, Names);
		}
		else if (result == nullptr && sc.Compare("ORDER"))
		{
			ReadNameBlock(sc, OrderNames);
		}
		else
		{
			sc.ScriptError("Unknown keyword '%s'", sc.TokenText);
		}
	}
}

void FIWadManager::CollectSearchPaths()
{
	SearchPaths.Clear();
	if (GameConfig != nullptr && GameConfig->SetSection("IWADSearch.Directories"))
	{
		const char* key;
		const char* value;
		while (GameConfig->NextInSection(key, value))
		{
			if (strcasecmp(key, "Path") != 0) continue;
			FString path = NicePath(value);
			if (path.IsNotEmpty()) SearchPaths.Push(path);
		}
	}
	for (const TArray<FString>& more : {I_GetGogPaths(), I_GetSteamPath(), I_GetBethesdaPath()})
	{
		for (const FString& path : more) SearchPaths.Push(path);
	}
	for (FString& path : SearchPaths) path = StripTrailingSlash(path);
}

void FIWadManager::AddIWADCandidates(const char* directory)
{
	std::vector<FileSys::FileListEntry> list;
	if (!FileSys::ScanDirectory(list, directory, "*", true)) return;
	for (const FileSys::FileListEntry& entry : list)
	{
		if (entry.folder) continue;
		FString path = entry.filePath.c_str();
		if (HasBaseGameArchiveExtension(entry.fileName.c_str())) Candidates.Push({path, "", -1});
		for (const FString& name : Names)
		{
			if (name.CompareNoCase(entry.fileName.c_str()) == 0) Candidates.Push({path, "", -1});
		}
	}
}

namespace
{
// Only a real container counts as a base game: a damaged archive must not
// pass as a single loose lump. The reason a file with an archive's signature
// was refused goes to problem.
bool IsReadableContainer(const char* path, FString& problem)
{
	std::string reason;
	std::unique_ptr<FileSys::FResourceFile> archive(FileSys::FResourceFile::OpenContainer(path, reason));
	problem = reason.c_str();
	return archive != nullptr;
}
}

int FIWadManager::ScanIWAD(const char* path, FString& problem)
{
	if (!IsReadableContainer(path, problem))
	{
		if (problem.IsNotEmpty())
		{
			Printf("\x1cG%s: %s\nFile has been removed from the list of IWADs\n", path, problem.GetChars());
		}
		return -1;
	}
	FileSys::FileSystem check;
	std::vector<std::string> files{path};
	if (!check.InitMultipleFiles(files, nullptr, nullptr, true)) return -1;

	LumpsFound.Resize(Infos.Size());
	for (uint32_t& word : LumpsFound) word = 0;

	const auto match = [this](const char* name, size_t length) {
		for (unsigned j = 0; j < Infos.Size(); j++)
		{
			const TArray<FString>& wanted = Infos[j].MustContain;
			for (unsigned k = 0; k < wanted.Size(); k++)
			{
				if (wanted[k].Len() == length && strncasecmp(wanted[k].GetChars(), name, length) == 0)
				{
					LumpsFound[j] |= 1u << (k % 32);
				}
			}
		}
	};

	for (int lump = 0; lump < check.GetNumEntries(); lump++)
	{
		const char* shortName = check.GetFileShortName(lump);
		match(shortName, strnlen(shortName, 8));
		const char* fullName = check.GetFileFullName(lump, false);
		if (fullName != nullptr && strncasecmp(fullName, "maps/", 5) == 0)
		{
			const char* mapName = fullName + 5;
			const char* dot = strchr(mapName, '.');
			match(mapName, dot != nullptr ? size_t(dot - mapName) : strlen(mapName));
		}
	}

	for (unsigned j = 0; j < Infos.Size(); j++)
	{
		const unsigned count = Infos[j].MustContain.Size();
		const uint32_t mask = count >= 32 ? 0xffffffffu : (1u << count) - 1;
		if (LumpsFound[j] == mask)
		{
			DPrintf(3, "Identified %s as %s\n", path, Infos[j].Name.GetChars());
			return int(j);
		}
	}
	return -1;
}

int FIWadManager::CheckIWADInfo(const char* path, FString& problem)
{
	FileSys::FileSystem check;
	std::vector<std::string> files{path};
	if (!IsReadableContainer(path, problem) || !check.InitMultipleFiles(files, nullptr, nullptr, true))
	{
		Printf("\x1cG%s: Unable to open as resource file%s%s\nFile has been removed from the list of IWADs\n", path,
			problem.IsEmpty() ? "." : ": ", problem.GetChars());
		return -1;
	}
	int lump = check.CheckNumForName("IWADINFO");
	if (lump < 0)
	{
		Printf("\x1cG%s: Unable to find IWADINFO\nFile has been removed from the list of IWADs\n", path);
		return -1;
	}
	try
	{
		FileSys::FileData text = check.ReadFile(lump);
		FIWADInfo result;
		ParseIWadInfo(path, static_cast<const char*>(text.data()), int(check.FileLength(lump)), &result);
		for (unsigned i = 0; i < Infos.Size(); i++)
		{
			if (Infos[i].Name.Compare(result.Name) == 0) return int(i);
		}
		OrderNames.Push(result.Name);
		Infos.Push(result);
		return int(Infos.Size() - 1);
	}
	catch (const CRecoverableError& error)
	{
		Printf("\x1cG%s: %s\nFile has been removed from the list of IWADs\n", path, error.GetMessage());
		return -1;
	}
	catch (const FileSys::FileSystemException& error)
	{
		Printf("\x1cG%s: %s\nFile has been removed from the list of IWADs\n", path, error.what());
		return -1;
	}
}

void FIWadManager::ValidateIWADs()
{
	for (FIWadCandidate& candidate : Candidates)
	{
		const char* path = candidate.Path.GetChars();
		candidate.InfoIndex = HasBaseGameArchiveExtension(path) ? CheckIWADInfo(path, candidate.Problem)
																: ScanIWAD(path, candidate.Problem);
	}
}

FString FIWadManager::IWADPathFileSearch(const FString& file)
{
	for (const FString& folder : SearchPaths)
	{
		FString path = folder + "/" + file;
		if (FileExists(path)) return path;
	}
	return FString();
}

int FIWadManager::IdentifyVersion(std::vector<std::string>& wadFiles, const char* requestedName,
	const char* engineArchive, const char* supportArchive)
{
	CollectSearchPaths();
	for (const FString& folder : SearchPaths) AddIWADCandidates(folder.GetChars());
	const unsigned searched = Candidates.Size();

	const char* requestedFile = Args != nullptr ? Args->CheckValue("-iwad") : nullptr;
	if (requestedFile != nullptr)
	{
		for (const char* extension : {".wad", ".pk3", ".iwad", ".ipk3", ".ipk7"})
		{
			if (Candidates.Size() != searched) break;
			FString name = requestedFile;
			name.Substitute("\\", "/");
			DefaultExtension(name, extension);
			if (name[0] == '/')
			{
				if (FileExists(name)) Candidates.Push({name, "", -1});
				continue;
			}
			for (const FString& folder : SearchPaths)
			{
				FString path;
				path.Format("%s/%s", folder.GetChars(), name.GetChars());
				if (FileExists(path)) Candidates.Push({path, "", -1});
			}
		}
	}
	const bool addedByOption = Candidates.Size() != searched;

	unsigned firstRequested = searched;
	for (unsigned i = Candidates.Size(); i-- > 0;)
	{
		const char* path = Candidates[i].Path.GetChars();
		if (FileExists(path) && FileReadable(path)) continue;
		if (i < searched) firstRequested--;
		Candidates.Delete(i);
	}

	ValidateIWADs();

	for (FIWadCandidate& candidate : Candidates)
	{
		if (candidate.InfoIndex < 0) continue;
		const FString& required = Infos[candidate.InfoIndex].Required;
		if (required.IsEmpty()) continue;
		const FIWadCandidate* parent = nullptr;
		for (const FIWadCandidate& other : Candidates)
		{
			if (other.InfoIndex >= 0 && Infos[other.InfoIndex].Name.Compare(required) == 0)
			{
				parent = &other;
				break;
			}
		}
		if (parent != nullptr)
			candidate.RequiredPath = parent->Path;
		else
			candidate.InfoIndex = -1;
	}

	// A named base game that cannot be used must not turn silently into
	// another one: the user would play a game they did not ask for.
	if (requestedFile != nullptr && firstRequested == Candidates.Size())
		I_FatalError("Cannot find or read the IWAD '%s'", requestedFile);

	TArray<int> picks; // indexes into Candidates
	if (addedByOption)
	{
		for (unsigned i = firstRequested; i < Candidates.Size(); i++)
		{
			if (Candidates[i].InfoIndex < 0) continue;
			picks.Push(int(i));
			break;
		}
		if (picks.Size() == 0)
		{
			// A damaged copy of a real game is told from a file that is no
			// game: the player needs a good copy, not another file.
			for (unsigned i = firstRequested; i < Candidates.Size(); i++)
			{
				const FIWadCandidate& candidate = Candidates[i];
				if (candidate.Problem.IsNotEmpty())
				{
					I_FatalError("'%s' cannot be used as an IWAD: %s", candidate.Path.GetChars(),
						candidate.Problem.GetChars());
				}
			}
			I_FatalError("'%s' is not a known IWAD", requestedFile);
		}
	}
	else if (requestedName != nullptr && *requestedName != 0)
	{
		int best = -1;
		int32_t bestPreference = -1;
		for (unsigned i = 0; i < Candidates.Size(); i++)
		{
			if (Candidates[i].InfoIndex < 0) continue;
			const FIWADInfo& info = Infos[Candidates[i].InfoIndex];
			if (info.IWadname.CompareNoCase(requestedName) != 0) continue;
			if (info.Preferred > bestPreference)
			{
				best = int(i);
				bestPreference = info.Preferred;
			}
		}
		if (best >= 0)
		{
			picks.Push(best);
			nameMatched = true;
		}
	}
	if (picks.Size() == 0)
	{
		// A game found in several folders is offered once, from the folder
		// searched first. The copies stay among the candidates (the list says
		// what was found); only the pick list leaves them out.
		std::vector<bool> ranked(Candidates.Size(), false);
		for (const FString& orderName : OrderNames)
		{
			bool found = false;
			for (unsigned i = 0; i < Candidates.Size(); i++)
			{
				const FIWadCandidate& candidate = Candidates[i];
				if (candidate.InfoIndex < 0 || Infos[candidate.InfoIndex].Name.Compare(orderName) != 0) continue;
				if (!found) picks.Push(int(i));
				found = true;
				ranked[i] = true;
			}
		}
		for (unsigned i = 0; i < Candidates.Size(); i++)
		{
			if (Candidates[i].InfoIndex >= 0 && !ranked[i]) picks.Push(int(i));
		}
	}

	if (picks.Size() == 0) I_FatalError("%s", IWadNotFoundMessage().GetChars());

	const bool ask = queryiwad && (Args == nullptr || Args->CheckParm("-iwad") == 0) && !nameMatched;
	int choice = 0;
	if (ask || picks.Size() > 1)
	{
		int defaultIndex = 0;
		const char* wanted = defaultiwad;
		if (wanted != nullptr && *wanted != 0)
		{
			for (unsigned i = 0; i < picks.Size(); i++)
			{
				if (Infos[Candidates[picks[i]].InfoIndex].Name.CompareNoCase(wanted) == 0)
				{
					defaultIndex = int(i);
					break;
				}
			}
		}
		choice = defaultIndex;
		if (!pickerShown)
		{
			TArray<WadStuff> wads;
			for (int pick : picks)
			{
				const FIWadCandidate& candidate = Candidates[pick];
				wads.Push({BaseName(candidate.Path), Infos[candidate.InfoIndex].Name});
			}
			int autoloadFlags = (disableautoload ? 1 : 0) | (autoloadlights ? 2 : 0) |
				(autoloadbrightmaps ? 4 : 0) | (autoloadwidescreen ? 8 : 0);
			FString extraArgs;
			int picked = I_PickIWad(&wads[0], int(wads.Size()), queryiwad, defaultIndex, autoloadFlags, extraArgs);
			if (picked < 0) return -1;
			if (picked >= int(picks.Size())) picked = defaultIndex;
			extraArgs.StripLeftRight();
			if (extraArgs.IsNotEmpty() && Args != nullptr) Args->AppendArgsString(extraArgs);
			disableautoload = (autoloadFlags & 1) != 0;
			autoloadlights = (autoloadFlags & 2) != 0;
			autoloadbrightmaps = (autoloadFlags & 4) != 0;
			autoloadwidescreen = (autoloadFlags & 8) != 0;
			defaultiwad = Infos[Candidates[picks[picked]].InfoIndex].Name.GetChars();
			pickerShown = true;
			choice = picked;
		}
	}
	const FIWadCandidate chosen = Candidates[picks[choice]];
	const FIWADInfo info = Infos[chosen.InfoIndex];

	FConfigFile* config = GameConfig;
	wadFiles.clear();
	if (engineArchive != nullptr) D_AddFile(wadFiles, engineArchive, true, -1, config);
	int count = 1;
	if (supportArchive != nullptr && D_AddFile(wadFiles, supportArchive, true, -1, config)) count = 2;
	fileSystem.iwadFile = count;
	if (chosen.RequiredPath.IsNotEmpty())
	{
		D_AddFile(wadFiles, chosen.RequiredPath.GetChars(), true, -1, config);
		count++;
	}
	D_AddFile(wadFiles, chosen.Path.GetChars(), true, -1, config);
	fileSystem.lastIwadFile = count;

	if (info.SupportWAD.IsNotEmpty())
	{
		const bool joining = Args != nullptr && (Args->CheckParm("-join") != 0 || Args->CheckParm("-host") != 0);
		if ((i_loadsupportwad == 1 && !joining) || i_loadsupportwad == 2)
		{
			FString support = IWADPathFileSearch(info.SupportWAD);
			if (support.IsNotEmpty()) D_AddFile(wadFiles, support.GetChars(), true, -1, config);
		}
	}
	const FString folder = FolderOf(chosen.Path);
	for (const FString& load : info.Load)
	{
		if (load[0] == ':')
		{
			const char* found = BaseFileSearch(load.GetChars() + 1, nullptr, true, config);
			if (found != nullptr) D_AddFile(wadFiles, found, true, -1, config);
		}
		else
		{
			D_AddFile(wadFiles, (folder + load).GetChars(), true, -1, config);
		}
	}
	return chosen.InfoIndex;
}

const FIWADInfo* FIWadManager::FindIWAD(std::vector<std::string>& wadFiles, const char* requestedName,
	const char* engineArchive, const char* supportArchive)
{
	int index = IdentifyVersion(wadFiles, requestedName, engineArchive, supportArchive);
	if (index < 0) return nullptr;
	const FIWADInfo& info = Infos[index];
	FStartupGameInfo& startup = GameStartupInfo;
	if (startup.Name.IsEmpty()) startup.Name = info.Name;
	if (startup.BannerFgColor == 0 && startup.BannerBgColor == 0)
	{
		startup.BannerFgColor = info.BannerFgColor;
		startup.BannerBgColor = info.BannerBgColor;
	}
	if (startup.StartupType == 0) startup.StartupType = info.StartupType;
	if (startup.StartupSong.IsEmpty()) startup.StartupSong = info.StartupSong;
	if (startup.DiscordAppId.IsEmpty()) startup.DiscordAppId = info.DiscordAppId;
	if (startup.SteamAppId.IsEmpty()) startup.SteamAppId = info.SteamAppId;
	if (startup.LoadLights == -1) startup.LoadLights = info.LoadLights;
	if (startup.LoadBrightmaps == -1) startup.LoadBrightmaps = info.LoadBrightmaps;
	if (startup.LoadWidescreen == -1) startup.LoadWidescreen = info.LoadWidescreen;
	I_SetIWADInfo();
	return &info;
}
