#pragma once
// The program's configuration file, velmor.ini: which sections hold which
// console variables, aliases, bindings and search folders, how a file written
// by an older version is brought up to date, and how everything is written
// back. Per-game sections are named "<game>.<suffix>", for example
// "Doom.ConsoleVariables".

#include <cstdint>
#include <string>
#include <vector>

#include "console/config_file.h"

class FArgs;
class FIWadManager;

class FGameConfigFile : public FConfigFile
{
public:
	// The version written into "LastRun": every migration step below it has
	// been applied to the file.
	static constexpr int CurrentVersion = 225;

	FGameConfigFile();
	~FGameConfigFile() override;

	// "-config" when given, otherwise the platform's configuration path.
	static FString GetConfigPath(bool forReading);

	void DoGlobalSetup();
	void DoAutoloadSetup(FIWadManager* iwads);
	void DoGameSetup(const char* gameName);
	// Connects the key bindings and then allows the file to be written.
	void DoKeySetup(const char* gameName);
	void DoModSetup(const char* gameName);
	void ReadNetVars();
	void ArchiveGlobalData();
	void ArchiveGameData(const char* gameName);
	// Appends the existing files of "<game>.AutoExec" to the list.
	void AddAutoexec(FArgs* list, const char* gameName);
	void CreateStandardAutoExec(const char* section, bool moveToStart);
	void SetRavenDefaults(bool isHexen);
	void SetStrifeDefaults();

protected:
	void WriteCommentHeader(FileSys::FileWriter* file) const override;

private:
	// Every entry of the current section becomes a console variable value;
	// unknown names become placeholder variables carrying flags.
	void ReadCVars(uint32_t flags);
	void ReadCVarSection(const char* section, uint32_t flags);
	void SetPrefix(const char* gameName);
	FString PerGame(const char* suffix) const { return sectionPrefix + suffix; }
	void MigrateGlobalSettings(double version);
	void ArchiveSection(const char* section, uint32_t filter);

	bool modSectionsRead = false;
	// "<game>." of the last game set-up; section names are built whole from
	// it, never cut to a buffer's size.
	FString sectionPrefix;
};

// The folders the engine searches for base games, first to last, as the
// configuration file at the path names them ("IWADSearch.Directories"), or
// the ones a new configuration gets when it names none; each expanded
// ("$DOOMWADDIR", "$PROGDIR", "~") and without a trailing slash, empty ones
// left out. The file is only read. The launcher offers the base games found
// there before the engine has started.
std::vector<std::string> IWADSearchFolders(const char* configPath);
