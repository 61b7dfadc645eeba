// The text files and lumps start-up reads besides the definition lumps, on
// any bytes. The first byte picks the reader (its value modulo 7), the rest
// is the text: a response file named by "@" on the command line, a DEFBINDS
// lump, an add-on's GAMEINFO, compatibility.txt, the statistics file (read,
// written and read again), bots.cfg, a BOTSUPP lump.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/bindings.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "game/configuration/response_file.h"
#include "game/flow/game_main.h"
#include "level/statistics.h"
#include "level/textmap/compatibility.h"
#include "simulation/movement/bots/bot_weapons.h"
#include "simulation/movement/bots/bots.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/user_paths.h"
#include "fuzz/fuzz_support.h"

namespace
{
void StartupTextsCheck(bool held)
{
	if (!held) abort();
}

bool StartupTextsMount(const char* lump, std::string_view text)
{
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad(lump, fuzzsupport::Bytes(text), text.size());
	std::vector<std::string> names = { fuzzsupport::WriteScratch("startup.wad", wad.data(), wad.size()) };
	return fileSystem.InitMultipleFiles(names);
}

// The words of the file take the place of its "@" word, between the
// words around it.
void ResponseFile(std::string_view text)
{
	const std::string path = fuzzsupport::WriteScratch("response.txt", text.data(), text.size());
	M_SplitResponseText(std::string(text).c_str());
	FArgs arguments;
	arguments.AppendArg("velmor");
	arguments.AppendArg("-first");
	arguments.AppendArg(("@" + path).c_str());
	arguments.AppendArg(("@" + path).c_str());
	arguments.AppendArg("-last");
	FArgs* saved = Args;
	Args = &arguments;
	M_FindResponseFile();
	Args = saved;
	StartupTextsCheck(arguments.NumArgs() >= 3);
	StartupTextsCheck(strcmp(arguments.GetArg(0), "velmor") == 0 && strcmp(arguments.GetArg(1), "-first") == 0);
	StartupTextsCheck(strcmp(arguments.GetArg(arguments.NumArgs() - 1), "-last") == 0);
}

void DefaultBindings(std::string_view text)
{
	if (!StartupTextsMount("DEFBINDS", text)) return;
	C_SetDefaultBindings();
	C_UnbindAll();
}

void AddOnGameInfo(std::string_view text)
{
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("GAMEINFO", fuzzsupport::Bytes(text), text.size());
	std::vector<std::string> addOns = { fuzzsupport::WriteScratch("gameinfo.wad", wad.data(), wad.size()) };
	D_CheckAddOnGameInfo(addOns);
}

void Compatibility(std::string_view text)
{
	const std::filesystem::path folder = fuzzsupport::ScratchFolder() / "compat";
	std::filesystem::create_directories(folder);
	fuzzsupport::WriteScratch("compat/compatibility.txt", text.data(), text.size());
	std::vector<std::string> names = { folder.string() + "/" };
	if (!fileSystem.InitMultipleFiles(names)) return;
	ParseCompatibility();
}

// What was read is written back whole, and reads again as it was written.
void Statistics(std::string_view text)
{
	const std::string path = fuzzsupport::WriteScratch("stats.txt", text.data(), text.size());
	const std::string again = (fuzzsupport::ScratchFolder() / "stats-again.txt").string();
	statfile = path.c_str();
	ReadStatistics();
	SaveStatistics(again.c_str());
	statfile = again.c_str();
	ReadStatistics();
	const std::string third = (fuzzsupport::ScratchFolder() / "stats-third.txt").string();
	SaveStatistics(third.c_str());
	std::string first, second;
	for (auto [name, into] : { std::pair{ &again, &first }, std::pair{ &third, &second } })
	{
		if (FILE* file = fopen(name->c_str(), "rb"))
		{
			char buffer[4096];
			size_t got;
			while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) into->append(buffer, got);
			fclose(file);
		}
	}
	StartupTextsCheck(first == second);
	remove(again.c_str());
	remove(third.c_str());
}

void BotRoster(std::string_view text)
{
	const FString folder = M_GetDocumentsPath() + "Velmor/ocajun/";
	CreatePath(folder.GetChars());
	const std::string path = std::string(folder.GetChars()) + "bots.cfg";
	if (FILE* file = fopen(path.c_str(), "wb"))
	{
		fwrite(text.data(), 1, text.size(), file);
		fclose(file);
	}
	bglobal.LoadBots();
	bglobal.ForgetBots();
}

void BotSupport(std::string_view text)
{
	if (!StartupTextsMount("BOTSUPP", text)) return;
	InitBotStuff();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool ready = [] {
		fuzzsupport::QuietPrints();
		// The statistics and the bots live in the user's folders: in the
		// scratch folder here.
		setenv("XDG_DATA_HOME", fuzzsupport::ScratchFolder().c_str(), 1);
		setenv("XDG_CONFIG_HOME", fuzzsupport::ScratchFolder().c_str(), 1);
		return true;
	}();
	(void)ready;
	if (size < 1) return 0;
	const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
	try
	{
		switch (data[0] % 7)
		{
		case 0: ResponseFile(text); break;
		case 1: DefaultBindings(text); break;
		case 2: AddOnGameInfo(text); break;
		case 3: Compatibility(text); break;
		case 4: Statistics(text); break;
		case 5: BotRoster(text); break;
		case 6: BotSupport(text); break;
		}
	}
	catch (const CRecoverableError&)
	{
	}
	catch (const CFatalError&)
	{
		fuzzsupport::AfterFatalError();
	}
	fileSystem.DeleteAll();
	return 0;
}
