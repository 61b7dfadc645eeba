#include "game/configuration.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/dispatch.h"
#include "game/game_config_file.h"
#include "console/printf.h"

FGameConfigFile* GameConfig = nullptr;
FString GameConfigName;

void M_LoadDefaults()
{
	delete GameConfig;
	GameConfig = new FGameConfigFile;
	GameConfig->DoGlobalSetup();
}

bool M_SaveDefaults(const char* path)
{
	if (GameConfig == nullptr) return true;
	FString oldPath = GameConfig->GetPathName();
	if (path != nullptr) GameConfig->ChangePathName(path);
	GameConfig->ArchiveGlobalData();
	if (GameConfigName.IsNotEmpty()) GameConfig->ArchiveGameData(GameConfigName.GetChars());
	bool written = GameConfig->WriteConfigFile();
	int error = errno;
	if (path != nullptr) GameConfig->ChangePathName(oldPath.GetChars());
	errno = error;
	return written;
}

void M_SaveDefaultsFinal()
{
	if (GameConfig == nullptr) return;
	if (!M_SaveDefaults(nullptr))
	{
		printf("The config file %s could not be saved:\n%s\n", GameConfig->GetPathName(), strerror(errno));
	}
	delete GameConfig;
	GameConfig = nullptr;
}

UNSAFE_CCMD(writeini)
{
	const char* path = argv.argc() > 1 ? argv[1] : nullptr;
	if (M_SaveDefaults(path))
	{
		Printf("Config saved.\n");
	}
	else
	{
		Printf("Writing config failed: %s\n", strerror(errno));
	}
}
