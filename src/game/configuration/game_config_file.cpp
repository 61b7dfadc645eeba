#include "game/configuration/game_config_file.h"

#include <cstdlib>
#include <strings.h>

#include "console/aliases.h"
#include "console/bindings.h"
#include "console/cvar_info.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/cmdlib.h"
#include "game/configuration/iwad.h"
#include "game/network/network.h"
#include "filesystem/files.h"
#include "utility/arguments.h"
#include "utility/user_paths.h"
#include "console/printf.h"
#include "utility/version.h"

namespace
{

using namespace CVarFlags;

FBaseCVar* Find(const char* name)
{
	return FindCVar(name, nullptr);
}

void Reset(const char* name)
{
	if (FBaseCVar* variable = Find(name)) variable->ResetToDefault();
}

void SetString(FBaseCVar* variable, const char* text)
{
	UCVarValue value;
	value.String = text;
	variable->SetGenericRep(value, ECVarType::String);
}

void SetInt(FBaseCVar* variable, int number)
{
	UCVarValue value;
	value.Int = number;
	variable->SetGenericRep(value, ECVarType::Int);
}

void SetFloat(FBaseCVar* variable, float number)
{
	UCVarValue value;
	value.Float = number;
	variable->SetGenericRep(value, ECVarType::Float);
}

void SetBool(FBaseCVar* variable, bool state)
{
	UCVarValue value;
	value.Bool = state;
	variable->SetGenericRep(value, ECVarType::Bool);
}

void SetInt(const char* name, int number)
{
	if (FBaseCVar* variable = Find(name)) SetInt(variable, number);
}

void SetFloat(const char* name, float number)
{
	if (FBaseCVar* variable = Find(name)) SetFloat(variable, number);
}

void SetBool(const char* name, bool state)
{
	if (FBaseCVar* variable = Find(name)) SetBool(variable, state);
}

int IntOf(FBaseCVar* variable)
{
	return variable->GetGenericRep(ECVarType::Int).Int;
}

float FloatOf(FBaseCVar* variable)
{
	return variable->GetGenericRep(ECVarType::Float).Float;
}

bool BoolOf(FBaseCVar* variable)
{
	return variable->GetGenericRep(ECVarType::Bool).Bool;
}

void SetDefaultInt(const char* name, int number)
{
	if (FBaseCVar* variable = Find(name))
	{
		UCVarValue value;
		value.Int = number;
		variable->SetGenericRepDefault(value, ECVarType::Int);
	}
}

void SetDefaultBool(const char* name, bool state)
{
	if (FBaseCVar* variable = Find(name))
	{
		UCVarValue value;
		value.Bool = state;
		variable->SetGenericRepDefault(value, ECVarType::Bool);
	}
}

// Step 216 turned one combined upscaling setting into a mode and a factor.
struct HqResizeSplit
{
	int mode;
	int multiplier;
};
constexpr HqResizeSplit hqResizeTable[24] = {{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3},
	{3, 4}, {4, 2}, {4, 3}, {4, 4}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {4, 5}, {4, 6}, {6, 2}, {6, 3},
	{6, 4}, {6, 5}, {6, 6}};

struct SectionRename
{
	const char* from;
	const char* to;
};

constexpr SectionRename autoloadRenamesBefore211[] = {
	{"Chex3.Autoload", "chex.chex3.Autoload"},
	{"Chex1.Autoload", "chex.chex1.Autoload"},
	{"HexenDK.Autoload", "hexen.deathkings.Autoload"},
	{"HereticSR.Autoload", "heretic.shadow.Autoload"},
	{"FreeDM.Autoload", "doom.freedoom.freedm.Autoload"},
	{"Freedoom2.Autoload", "doom.freedoom.phase2.Autoload"},
	{"Freedoom1.Autoload", "doom.freedoom.phase1.Autoload"},
	{"Freedoom.Autoload", "doom.freedoom.Autoload"},
	{"DoomBFG.Autoload", "doom.id.doom1.bfg.Autoload"},
	{"DoomU.Autoload", "doom.id.doom1.ultimate.Autoload"},
	{"Doom1.Autoload", "doom.id.doom1.registered.Autoload"},
	{"TNT.Autoload", "doom.id.doom2.tnt.Autoload"},
	{"Plutonia.Autoload", "doom.id.doom2.plutonia.Autoload"},
	{"Doom2BFG.Autoload", "doom.id.doom2.bfg.Autoload"},
	{"Doom2.Autoload", "doom.id.doom2.commercial.Autoload"},
};

constexpr SectionRename autoloadRenamesBefore218[] = {
	{"doom.doom1.bfg.Autoload", "doom.id.doom1.bfg.Autoload"},
	{"doom.doom1.ultimate.Autoload", "doom.id.doom1.ultimate.Autoload"},
	{"doom.doom1.registered.Autoload", "doom.id.doom1.registered.Autoload"},
	{"doom.doom2.tnt.Autoload", "doom.id.doom2.tnt.Autoload"},
	{"doom.doom2.plutonia.Autoload", "doom.id.doom2.plutonia.Autoload"},
	{"doom.doom2.bfg.Autoload", "doom.id.doom2.bfg.Autoload"},
	{"doom.doom2.commercial.Autoload", "doom.id.doom2.commercial.Autoload"},
};

// The base-game folders a new configuration lists, with the variables the
// search expands: the working folder, $DOOMWADDIR, the user's data folder,
// the distribution's shared folder, the program's folder and its twin under
// /usr/local.
std::vector<FString> DefaultIWADSearchPaths()
{
	FString documents, userSupport, localSupport;
	M_GetMacSearchDirectories(documents, userSupport, localSupport);
	return {".", "$DOOMWADDIR", documents, userSupport, "$PROGDIR", localSupport};
}

bool EndsWith(const FString& text, const char* tail)
{
	size_t length = strlen(tail);
	return text.Len() >= length && strcasecmp(text.GetChars() + text.Len() - length, tail) == 0;
}

}

//==========================================================================
// Construction

FGameConfigFile::FGameConfigFile()
{
	FString documents, userSupport, localSupport;
	M_GetMacSearchDirectories(documents, userSupport, localSupport);

	mayWrite = false;
	modSectionsRead = false;

	ChangePathName(GetConfigPath(true).GetChars());
	LoadConfigFile();
	ChangePathName(GetConfigPath(false).GetChars());

	if (!SetSection("IWADSearch.Directories"))
	{
		SetSection("IWADSearch.Directories", true);
		for (const FString& path : DefaultIWADSearchPaths()) SetValueForKey("Path", path.GetChars(), true);
	}
	if (!SetSection("FileSearch.Directories"))
	{
		SetSection("FileSearch.Directories", true);
		SetValueForKey("Path", documents.GetChars(), true);
		SetValueForKey("Path", userSupport.GetChars(), true);
		SetValueForKey("Path", "$PROGDIR", true);
		SetValueForKey("Path", localSupport.GetChars(), true);
		SetValueForKey("Path", "$DOOMWADDIR", true);
	}
	if (!SetSection("SoundfontSearch.Directories"))
	{
		SetSection("SoundfontSearch.Directories", true);
		SetValueForKey("Path", (documents + "/soundfonts").GetChars(), true);
		SetValueForKey("Path", (documents + "/fm_banks").GetChars(), true);
		SetValueForKey("Path", (userSupport + "/soundfonts").GetChars(), true);
		SetValueForKey("Path", (userSupport + "/fm_banks").GetChars(), true);
		SetValueForKey("Path", "$PROGDIR/soundfonts", true);
		SetValueForKey("Path", "$PROGDIR/fm_banks", true);
		SetValueForKey("Path", (localSupport + "/soundfonts").GetChars(), true);
		SetValueForKey("Path", (localSupport + "/fm_banks").GetChars(), true);
	}

	SetSectionNote("IWADSearch.Directories",
		"# These are the directories to automatically search for IWADs.\n"
		"# Each directory should be on a separate line, preceded by Path=\n");
	SetSectionNote("FileSearch.Directories",
		"# These are the directories to search for wads added with the -file\n"
		"# command line parameter, if they cannot be found with the path\n"
		"# as-is. Layout is the same as for IWADSearch.Directories\n");
	SetSectionNote("SoundfontSearch.Directories",
		"# These are the directories to search for soundfonts that let listed in the menu.\n"
		"# Layout is the same as for IWADSearch.Directories\n");
}

FGameConfigFile::~FGameConfigFile() = default;

FString FGameConfigFile::GetConfigPath(bool forReading)
{
	const char* option = Args != nullptr ? Args->CheckValue("-config") : nullptr;
	if (option != nullptr) return option;
	return M_GetConfigPath(forReading);
}

void FGameConfigFile::WriteCommentHeader(FileSys::FileWriter* file) const
{
	file->Printf("# This file was generated by Velmor %s on %s\n", GetVersionString(), myasctime());
}

//==========================================================================
// Reading

void FGameConfigFile::ReadCVars(uint32_t flags)
{
	const char* key;
	const char* value;
	while (NextInSection(key, value))
	{
		FBaseCVar* variable = Find(key);
		if (variable == nullptr)
		{
			// One bad name must not keep the engine from starting until the
			// file is edited by hand.
			if (!C_CVarNameFits(key, flags))
			{
				Printf("%s: entry \"%s\" in [%s] skipped: a server variable's name may be at most %zu characters\n",
					GetPathName(), key, GetCurrentSection(), MAX_SERVERINFO_NAME_LENGTH);
				continue;
			}
			variable = C_CreateCVar(key, ECVarType::String, flags | Archived | Removable | CreatedAtRunTime);
		}
		if (variable != nullptr) SetString(variable, value);
	}
}

void FGameConfigFile::ReadCVarSection(const char* section, uint32_t flags)
{
	if (SetSection(section)) ReadCVars(flags);
}

void FGameConfigFile::SetPrefix(const char* gameName)
{
	sectionPrefix = gameName;
	sectionPrefix += '.';
}

void FGameConfigFile::DoGlobalSetup()
{
	ReadCVarSection("GlobalSettings.Unknown", GlobalSection);
	ReadCVarSection("GlobalSettings", GlobalSection);
	if (SetSection("LastRun"))
	{
		if (const char* lastVersion = GetValueForKey("Version"))
		{
			MigrateGlobalSettings(atof(lastVersion));
		}
	}
}

void FGameConfigFile::MigrateGlobalSettings(double version)
{
	if (version < 207) Reset("snd_midiprecache");
	if (version < 208)
	{
		// ".WeaponSlots" alone is not a per-game section and stays.
		for (bool more = SetFirstSection(); more;)
		{
			FString name = GetCurrentSection();
			if (name.Len() >= 13 && EndsWith(name, ".WeaponSlots"))
			{
				more = DeleteCurrentSection();
			}
			else
			{
				more = SetNextSection();
			}
		}
	}
	if (version < 209) Reset("dimamount");
	if (version < 210 && SetSection("Hexen.Bindings"))
	{
		SetValueForKey("6", "use ArtiPork");
		SetValueForKey("5", "use ArtiInvulnerability2");
	}
	if (version < 213)
	{
		if (FBaseCVar* channels = Find("snd_channels"); channels != nullptr && IntOf(channels) <= 63)
		{
			channels->ResetToDefault();
		}
	}
	if (version < 214)
	{
		for (const char* name : {"hud_scale", "st_scale", "hud_althudscale", "con_scale", "con_scaletext", "uiscale"})
		{
			Reset(name);
		}
	}
	if (version < 215) Reset("snd_hrtf");
	if (version < 216)
	{
		if (FBaseCVar* old = Find("gl_texture_hqresize"))
		{
			int combined = IntOf(old);
			HqResizeSplit split = combined >= 1 && combined <= 24 ? hqResizeTable[combined - 1] : HqResizeSplit{0, 1};
			SetInt("gl_texture_hqresizemode", split.mode);
			SetInt("gl_texture_hqresizemult", split.multiplier);
		}
	}
	if (version < 217)
	{
		if (FBaseCVar* scaleMode = Find("vid_scalemode"))
		{
			int mode = IntOf(scaleMode);
			if (mode == 3) SetInt(scaleMode, 2);
			else if (mode == 2) SetInt(scaleMode, 6);
		}
	}
	if (version < 219)
	{
		if (FBaseCVar* vulkan = Find("vid_enablevulkan")) SetInt("vid_preferbackend", IntOf(vulkan));
		if (FBaseCVar* stretched = Find("vid_scale_customstretched"))
		{
			SetFloat("vid_scale_custompixelaspect", BoolOf(stretched) ? 1.2f : 1.0f);
		}
		if (FBaseCVar* scaleMode = Find("vid_scalemode"))
		{
			int mode = IntOf(scaleMode);
			if (mode == 3 || mode == 4)
			{
				SetBool("vid_scale_linear", true);
			}
			else if (mode == 1)
			{
				SetInt(scaleMode, 0);
				SetBool("vid_scale_linear", true);
			}
			else
			{
				SetBool("vid_scale_linear", false);
			}
		}
	}
	if (version < 220)
	{
		if (FBaseCVar* gamma = Find("Gamma")) SetFloat("vid_gamma", FloatOf(gamma));
		if (FBaseCVar* fullscreen = Find("fullscreen")) SetBool("vid_fullscreen", BoolOf(fullscreen));
	}
	if (version < 221)
	{
		float x = 3, y = 2;
		if (FBaseCVar* noPrescale = Find("m_noprescale"); noPrescale != nullptr && BoolOf(noPrescale))
		{
			x = y = 1;
		}
		if (FBaseCVar* sensitivity = Find("mouse_sensitivity"))
		{
			x *= FloatOf(sensitivity);
			y *= FloatOf(sensitivity);
		}
		SetFloat("m_sensitivity_x", x);
		SetFloat("m_sensitivity_y", y);
		SetInt("adl_volume_model", 0);
		if (FBaseCVar* targets = Find("gl_texture_hqresize_targets"))
		{
			int bits = IntOf(targets);
			if (bits & 1) SetInt(targets, bits | 8);
		}
	}
	if (version < 223)
	{
		FBaseCVar* pause = Find("i_pauseinbackground");
		FBaseCVar* sound = Find("i_soundinbackground");
		if (pause != nullptr && sound != nullptr) SetBool(pause, !BoolOf(sound));
	}
	if (version < 224)
	{
		if (FBaseCVar* sensitivity = Find("m_sensitivity_x")) SetFloat(sensitivity, FloatOf(sensitivity) * 0.5f);
	}
	if (version < 225)
	{
		if (FBaseCVar* lightMode = Find("gl_lightmode"))
		{
			int mode = IntOf(lightMode);
			SetInt(lightMode, mode == 16 ? 2 : mode == 8 ? 1 : 0);
		}
	}
}

void FGameConfigFile::DoAutoloadSetup(FIWadManager* iwads)
{
	double version = 0;
	if (SetSection("LastRun"))
	{
		if (const char* lastVersion = GetValueForKey("Version")) version = atof(lastVersion);
	}
	if (version < 211)
	{
		for (const SectionRename& rename : autoloadRenamesBefore211) RenameSection(rename.from, rename.to);
	}
	else if (version < 218)
	{
		for (const SectionRename& rename : autoloadRenamesBefore218) RenameSection(rename.from, rename.to);
	}

	for (unsigned i = 0; iwads != nullptr && i < iwads->GetNumIWADs(); i++)
	{
		FString name = iwads->GetIWadInfo(i).Autoname;
		while (name.IsNotEmpty())
		{
			CreateSectionAtStart((name + ".Autoload").GetChars());
			long dot = name.LastIndexOf('.');
			if (dot < 0) break;
			name.Truncate(size_t(dot));
		}
	}
	CreateSectionAtStart("Global.Autoload");

	for (const char* section : {"Chex.AutoExec", "Strife.AutoExec", "Hexen.AutoExec", "Heretic.AutoExec", "Doom.AutoExec"})
	{
		CreateStandardAutoExec(section, true);
	}
	MoveSectionToStart("SoundfontSearch.Directories");
	MoveSectionToStart("FileSearch.Directories");
	MoveSectionToStart("IWADSearch.Directories");

	SetSectionNote("Doom.AutoExec",
		"# Files to automatically execute when running the corresponding game.\n"
		"# Each file should be on its own line, preceded by Path=\n\n");
	SetSectionNote("Global.Autoload",
		"# WAD files to always load. These are loaded after the IWAD but before\n"
		"# any files added with -file. Place each file on its own line, preceded\n"
		"# by Path=\n");
	SetSectionNote("Doom.Autoload",
		"# Wad files to automatically load depending on the game and IWAD you are\n"
		"# playing.  You may have have files that are loaded for all similar IWADs\n"
		"# (the game) and files that are only loaded for particular IWADs. For example,\n"
		"# any files listed under 'doom.Autoload' will be loaded for any version of Doom,\n"
		"# but files listed under 'doom.doom2.Autoload' will only load when you are\n"
		"# playing a Doom 2 based game (doom2.wad, tnt.wad or plutonia.wad), and files listed under\n"
		"# 'doom.doom2.commercial.Autoload' only when playing doom2.wad.\n\n");
}

void FGameConfigFile::CreateStandardAutoExec(const char* section, bool moveToStart)
{
	if (!SetSection(section))
	{
		SetSection(section, true);
		SetValueForKey("Path", M_GetAutoexecPath().GetChars(), true);
	}
	if (moveToStart) MoveSectionToStart(section);
}

void FGameConfigFile::DoGameSetup(const char* gameName)
{
	SetPrefix(gameName);
	for (const char* suffix : {"UnknownConsoleVariables", "ConfigOnlyVariables", "ConsoleVariables"})
	{
		ReadCVarSection(PerGame(suffix).GetChars(), 0);
	}

	// The game's configuration name tells the game family until the game
	// information carries its type.
	bool isHexen = strcasecmp(gameName, "Hexen") == 0;
	if (isHexen || strcasecmp(gameName, "Heretic") == 0) SetRavenDefaults(isHexen);
	else if (strcasecmp(gameName, "Strife") == 0) SetStrifeDefaults();

	for (const char* suffix : {"LocalServerInfo", "Player"})
	{
		ReadCVarSection(PerGame(suffix).GetChars(), 0);
	}

	if (SetSection(PerGame("ConsoleAliases").GetChars()))
	{
		FString pendingName;
		const char* key;
		const char* value;
		while (NextInSection(key, value))
		{
			if (strcasecmp(key, "Name") == 0)
			{
				pendingName = value;
			}
			else if (strcasecmp(key, "Command") == 0 && pendingName.IsNotEmpty())
			{
				C_SetAlias(pendingName.GetChars(), value);
				pendingName = "";
			}
		}
	}
}

void FGameConfigFile::SetRavenDefaults(bool isHexen)
{
	SetDefaultBool("wi_percents", false);
	SetDefaultBool("con_centernotify", true);
	SetDefaultBool("snd_pitched", true);
	SetDefaultInt("msg0color", 9);
	SetDefaultInt("msgmidcolor", 9);
	SetDefaultInt("msgmidcolor2", 10);
	SetDefaultInt("am_wallcolor", 0x543B17);
	SetDefaultInt("am_fdwallcolor", 0xD0B085);
	SetDefaultInt("am_cdwallcolor", 0x734323);
	SetDefaultInt("wipetype", 0);

	// The old Doom-coloured automap defaults read as Raven's own were never
	// chosen by the user: move them to the new defaults.
	FBaseCVar* wall = Find("am_wallcolor");
	FBaseCVar* floorDiff = Find("am_fdwallcolor");
	FBaseCVar* ceilingDiff = Find("am_cdwallcolor");
	if (wall != nullptr && floorDiff != nullptr && ceilingDiff != nullptr && IntOf(wall) == 0x2C1808 &&
		IntOf(floorDiff) == 0x887058 && IntOf(ceilingDiff) == 0x4C3820)
	{
		wall->ResetToDefault();
		floorDiff->ResetToDefault();
		ceilingDiff->ResetToDefault();
	}
	if (!isHexen) SetDefaultInt("color", 0x3F6040);
}

void FGameConfigFile::SetStrifeDefaults()
{
	SetDefaultInt("wipetype", 3);
}

void FGameConfigFile::DoKeySetup(const char* gameName)
{
	SetPrefix(gameName);
	C_ReadConfigBindings(this, sectionPrefix.GetChars());
	mayWrite = true;
}

void FGameConfigFile::DoModSetup(const char* gameName)
{
	SetPrefix(gameName);
	ReadCVarSection(PerGame("Player.Mod").GetChars(), UserInfo | ModDefined | Ignored);
	ReadCVarSection(PerGame("LocalServerInfo.Mod").GetChars(), ServerInfo | ModDefined | Ignored);
	ReadCVarSection(PerGame("ConfigOnlyVariables.Mod").GetChars(), ConfigOnly | ModDefined | Ignored);
	modSectionsRead = true;
}

void FGameConfigFile::ReadNetVars()
{
	ReadCVarSection(PerGame("NetServerInfo").GetChars(), 0);
	if (modSectionsRead)
	{
		ReadCVarSection(PerGame("NetServerInfo.Mod").GetChars(), ServerInfo | ModDefined | Ignored);
	}
}

//==========================================================================
// Writing

void FGameConfigFile::ArchiveSection(const char* section, uint32_t filter)
{
	SetSection(section, true);
	ClearCurrentSection();
	C_ArchiveCVars(this, filter);
}

void FGameConfigFile::ArchiveGlobalData()
{
	SetSection("LastRun", true);
	ClearCurrentSection();
	FString version;
	version.Format("%d", CurrentVersion);
	SetValueForKey("Version", version.GetChars());
	ArchiveSection("GlobalSettings", Archived | GlobalSection);
	ArchiveSection("GlobalSettings.Unknown", Archived | CreatedAtRunTime | GlobalSection);
}

void FGameConfigFile::ArchiveGameData(const char* gameName)
{
	FString prefix = FString(gameName) + ".";
	auto section = [&prefix](const char* suffix) { return prefix + suffix; };

	ArchiveSection(section("Player").GetChars(), Archived | UserInfo);
	if (modSectionsRead)
	{
		ArchiveSection(section("Player.Mod").GetChars(), Archived | UserInfo | CreatedAtRunTime | ModDefined);
	}
	ArchiveSection(section("ConsoleVariables").GetChars(), Archived);
	if (!netgame || consoleplayer == 0)
	{
		const char* serverSection = netgame ? "NetServerInfo" : "LocalServerInfo";
		ArchiveSection(section(serverSection).GetChars(), Archived | ServerInfo);
		if (modSectionsRead)
		{
			ArchiveSection((section(serverSection) + ".Mod").GetChars(),
				Archived | ServerInfo | CreatedAtRunTime | ModDefined);
		}
	}
	ArchiveSection(section("ConfigOnlyVariables").GetChars(), Archived | CreatedAtRunTime | ConfigOnly);
	if (modSectionsRead)
	{
		ArchiveSection(section("ConfigOnlyVariables.Mod").GetChars(),
			Archived | CreatedAtRunTime | ModDefined | ConfigOnly);
	}
	ArchiveSection(section("UnknownConsoleVariables").GetChars(), Archived | CreatedAtRunTime);
	SetSection(section("ConsoleAliases").GetChars(), true);
	ClearCurrentSection();
	C_ArchiveAliases(this);
	// The key sections first: they take their keys out of the main sections.
	C_ArchiveConfigBindings(this, prefix.GetChars());
}

//==========================================================================
// Start-up command files

void FGameConfigFile::AddAutoexec(FArgs* list, const char* gameName)
{
	FString section = FString(gameName) + ".AutoExec";
	CreateStandardAutoExec(section.GetChars(), false);
	if (!SetSection(section.GetChars()) || SectionIsEmpty()) return;
	const char* key;
	const char* value;
	while (NextInSection(key, value))
	{
		if (strcasecmp(key, "Path") != 0 || *value == 0) continue;
		FString path = ExpandEnvVars(value);
		if (FileExists(path)) list->AppendArg(path);
	}
}

CCMD(whereisini)
{
	Printf("%s\n", M_GetConfigPath(false).GetChars());
}

std::vector<std::string> IWADSearchFolders(const char* configPath)
{
	FConfigFile file;
	file.ChangePathName(configPath);
	file.LoadConfigFile();
	std::vector<FString> paths;
	if (file.SetSection("IWADSearch.Directories"))
	{
		const char* key;
		const char* value;
		while (file.NextInSection(key, value))
		{
			if (strcasecmp(key, "Path") == 0) paths.push_back(value);
		}
	}
	else
	{
		paths = DefaultIWADSearchPaths();
	}
	std::vector<std::string> folders;
	for (const FString& path : paths)
	{
		FString folder = NicePath(path.GetChars());
		while (folder.Len() > 1 && folder.Back() == '/') folder.Truncate(folder.Len() - 1);
		if (folder.IsNotEmpty()) folders.emplace_back(folder.GetChars());
	}
	return folders;
}
