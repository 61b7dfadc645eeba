// The game configuration's start-up over a hostile velmor.ini: every set-up
// step the engine runs at start, then the archive steps that write it back.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/aliases.h"
#include "console/bindings.h"
#include "console/cvars.h"
#include "game/configuration/game_config_file.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_support.h"

namespace
{

void Prepare()
{
	static bool done = false;
	if (done) return;
	done = true;
	setenv("VELMOR_HOME", fuzzsupport::ScratchFolder().c_str(), 1);
	static FArgs arguments;
	arguments.AppendArg("velmor");
	Args = &arguments;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	Prepare();
	std::filesystem::create_directories(fuzzsupport::ScratchFolder() / ".config" / "velmor");
	fuzzsupport::WriteScratch(".config/velmor/velmor.ini", data, size);

	C_InitCVars(0);
	try
	{
		FGameConfigFile config;
		config.DoGlobalSetup();
		config.DoGameSetup("Doom");
		config.DoKeySetup("Doom");
		config.DoModSetup("Doom");
		config.ReadNetVars();
		FArgs autoexec;
		config.AddAutoexec(&autoexec, "Doom");
		config.ArchiveGlobalData();
		config.ArchiveGameData("Doom");
	}
	catch (const CRecoverableError&)
	{
	}
	// Everything the configuration may have created goes, so that the next
	// input starts from the same state.
	C_UnbindAll();
	C_ClearAliases();
	C_UninitCVars();
	return 0;
}
