#pragma once
// The engine archive's script set as the engine loads it: the root FENNIC
// lump of data/velmor and every file it includes, read from the source tree,
// mounted as velmor.pk3 (with an optional add-on archive on top) and
// compiled by LoadActors against the natives the engine registers. Header
// only: it needs the engine, which the support library does not link.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/natives/script_util.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "simulation/actors/states/label_storage.h"
#include "support/compiler_session.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

namespace testsupport
{

using ScriptMembers = std::vector<std::pair<std::string, std::string>>;

// The members of the engine archive that hold scripts, read from the source
// tree: the root lump and everything under fennic/, and the colour names.
inline ScriptMembers EngineScriptMembers()
{
	namespace fs = std::filesystem;
	const fs::path root = fs::path(VELMOR_SOURCE_DIR) / "data" / "velmor";
	ScriptMembers members;
	auto read = [](const fs::path& path) {
		std::ifstream in(path, std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	};
	members.emplace_back("fennic.txt", read(root / "fennic.txt"));
#ifdef VELMOR_X11_RGB_TXT
	// The colour names the packer makes of rgb.txt, whose lines are of the
	// lump's own form: colour texts in the scripts are looked up there first.
	members.emplace_back("x11r6rgb.txt", read(VELMOR_X11_RGB_TXT));
#endif
	std::vector<fs::path> files;
	for (const auto& entry : fs::recursive_directory_iterator(root / "fennic"))
	{
		if (entry.is_regular_file())
		{
			files.push_back(entry.path());
		}
	}
	std::sort(files.begin(), files.end());
	for (const fs::path& file : files)
	{
		members.emplace_back(fs::relative(file, root).generic_string(), read(file));
	}
	return members;
}

struct ScriptUnitResult
{
	int units = 0;   // the FENNIC lumps mounted
	int errors = -1;
	int warnings = -1;
	std::string error;   // a recoverable or fatal error that ended the unit
	std::string printed;
	std::string complaints;
};

class EngineScriptSetTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		testsupport::StartCompilerSession();
		savedHooks = GameHooks;
	}

	void TearDown() override
	{
		testsupport::BuildQueuedFunctions();
		ScriptUtil::Clear();
		units.clear();
		GameHooks = savedHooks;
		StateLabels.Clear();
		testsupport::EndCompilerSession();
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
	}

	// The engine archive, then an add-on archive when members are given.
	void Mount(const ScriptMembers& addOn = {})
	{
		std::vector<std::string> names;
		ZipBuilder engine;
		for (const auto& [name, text] : EngineScriptMembers())
		{
			engine.member(name, text);
		}
		names.push_back(dir.write("velmor.pk3", engine.build()).string());
		if (!addOn.empty())
		{
			ZipBuilder zip;
			for (const auto& [name, text] : addOn)
			{
				zip.member(name, text);
			}
			names.push_back(dir.write("addon.pk3", zip.build()).string());
		}
		fileSystem.SetEngineArchiveName(names[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	// The engine's start-up load of actor definitions over the mounted
	// archives: every unit, the queued bodies, then the checks of every actor
	// class.
	ScriptUnitResult& CompileAll()
	{
		units.push_back(std::make_unique<ScriptUnitResult>());
		ScriptUnitResult& result = *units.back();
		int lastLump = 0;
		while (fileSystem.FindLump("FENNIC", &lastLump) != -1)
		{
			result.units++;
		}
		PrintCapture capture;
		FScriptPosition::ErrorCount = 0;
		FScriptPosition::WarningCount = 0;
		try
		{
			LoadActors();
		}
		catch (const CEngineError& error)
		{
			result.error = error.GetMessage();
		}
		result.errors = FScriptPosition::ErrorCount;
		result.warnings = FScriptPosition::WarningCount;
		result.printed = capture.Take();
		// A clean load still reports its time; anything else it printed is a
		// complaint about the scripts.
		std::string complaints;
		std::istringstream lines(result.printed);
		for (std::string line; std::getline(lines, line);)
		{
			if (line.find("script parsing took") == std::string::npos)
			{
				complaints += line + "\n";
			}
		}
		result.complaints = complaints;
		return result;
	}

	// Compiles the engine's set and insists that it is clean.
	void CompileEngineSet(const ScriptMembers& addOn = {})
	{
		Mount(addOn);
		ScriptUnitResult& result = CompileAll();
		ASSERT_EQ(result.error, "") << result.printed;
		ASSERT_EQ(result.errors, 0) << result.printed;
		ASSERT_EQ(result.warnings, 0) << result.printed;
		ASSERT_EQ(result.complaints, "");
	}

	TempDir dir;
	FxGameHooks savedHooks;
	std::vector<std::unique_ptr<ScriptUnitResult>> units;
};

}
