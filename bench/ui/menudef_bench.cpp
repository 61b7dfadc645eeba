// Reading the menus at start-up: M_ParseMenuDefs and M_CreateMenus over a
// generated MENUDEF of 3 000 lines (60 menus with 1 500 items and 60 option
// lists), with the least menu classes of the tests compiled once.
// Target: at most 20 ms, a fifth of the start-up parsing budget.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "ui/menu/menu_descriptor.h"
#include "utility/engine_errors.h"

namespace
{

std::string ReadSource(const char* path)
{
	std::ifstream file(std::string(VELMOR_SOURCE_DIR) + path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

std::string GeneratedMenuDef(int& lines)
{
	std::string text;
	lines = 0;
	auto line = [&](const std::string& content) {
		text += content;
		text += '\n';
		lines++;
	};
	for (int menu = 0; menu < 60; menu++)
	{
		const std::string id = std::to_string(menu);
		line("OPTIONVALUE \"Values" + id + "\"");
		line("{");
		for (int value = 0; value < 8; value++)
		{
			line("\t" + std::to_string(value) + ", \"Choice " + std::to_string(value) + "\"");
		}
		line("}");
		const bool list = menu % 2 == 0;
		line(std::string(list ? "LISTMENU" : "OPTIONMENU") + " \"Menu" + id + "\"");
		line("{");
		line(list ? "\tPosition 40, 30" : "\tTitle \"Menu " + id + "\"");
		for (int item = 0; item < 25; item++)
		{
			const std::string n = std::to_string(item);
			if (list)
			{
				line("\tTextItem \"Item " + n + "\", \"i\", \"Menu" + std::to_string((menu + 1) % 60) + "\", " + n);
			}
			else if (item % 2 == 0)
			{
				line("\tSubmenu \"Item " + n + "\", \"Menu" + std::to_string((menu + 1) % 60) + "\"");
			}
			else
			{
				line("\tOption \"Item " + n + "\", \"setting" + n + "\", \"Values" + id + "\"");
			}
			line("\t// item " + n + " of menu " + id);
		}
		line("}");
		while (lines < (menu + 1) * 50)
		{
			line("");
		}
	}
	return text;
}

struct MenuPackage
{
	bool loaded = false;
	int lines = 0;
	// The mounted folder is read again by every parse: it goes when the
	// program ends.
	std::filesystem::path root;
	~MenuPackage()
	{
		if (!root.empty())
		{
			std::error_code ignored;
			std::filesystem::remove_all(root, ignored);
		}
	}
};

MenuPackage& Package()
{
	static MenuPackage package;
	if (package.loaded)
	{
		return package;
	}
	const std::filesystem::path root =
		std::filesystem::temp_directory_path() / ("velmor_menudef_bench_" + std::to_string(getpid()));
	package.root = root;
	std::filesystem::create_directories(root);
	std::ofstream(root / "fennic.txt", std::ios::binary)
		<< ReadSource("/tests/data/scripting/base_package.fs") << ReadSource("/tests/data/ui/menu_classes.fs");
	std::ofstream(root / "menudef.txt", std::ios::binary) << GeneratedMenuDef(package.lines);
	PClass::StaticInit();
	PType::StaticInit();
	InitImports();
	std::vector<std::string> files = {root.string()};
	fileSystem.SetEngineArchiveName(files[0].c_str());
	if (!fileSystem.InitMultipleFiles(files))
	{
		return package;
	}
	try
	{
		LoadActors();
		package.loaded = true;
	}
	catch (const CEngineError& error)
	{
		fprintf(stderr, "%s\n", error.GetMessage());
	}
	return package;
}

void BM_ParseMenuDefs(benchmark::State& state)
{
	MenuPackage& package = Package();
	if (!package.loaded)
	{
		state.SkipWithError("the menu classes did not compile");
		return;
	}
	for (auto _ : state)
	{
		try
		{
			M_ParseMenuDefs();
			M_CreateMenus();
		}
		catch (const CEngineError& error)
		{
			state.SkipWithError(error.GetMessage());
			return;
		}
		state.PauseTiming();
		// Every generated menu must have been read, or the figure measures
		// nothing.
		if (MenuDescriptors.CountUsed() < 60)
		{
			state.SkipWithError("the generated menus were not read");
			return;
		}
		ClearMenuTables();
		GC::FullGC();
		state.ResumeTiming();
	}
	state.counters["lines"] = double(package.lines);
}
BENCHMARK(BM_ParseMenuDefs)->Unit(benchmark::kMillisecond);

} // namespace
