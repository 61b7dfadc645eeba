#include "game/configuration/configuration.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/dispatch.h"
#include "game/configuration/game_config_file.h"
#include "console/printf.h"
#include "platform/system_services.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"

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
	while (!M_SaveDefaults(nullptr) && I_WriteIniFailed(GameConfig->GetPathName()))
	{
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

CCMD(openconfig)
{
	M_SaveDefaults(nullptr);
	if (GameConfig == nullptr) return;
	FString path = GameConfig->GetPathName();
	long slash = path.LastIndexOf('/');
	I_OpenShellFolder(path.Left(size_t(slash + 1)).GetChars());
}

VELMOR_NATIVE(_CVar, SaveConfig)
{
	return NativeReturnInt(ret, returnCount, M_SaveDefaults(nullptr));
}
