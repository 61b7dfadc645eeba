#pragma once
// Runs the start-up load of actor definitions over small archives: the
// least engine archive (tests/data/scripting/base_package.fs) as file 0,
// then one add-on archive per unit, each holding one FENNIC lump. Other
// front ends' tests and the patch loader's reuse it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/game_hooks.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/states.h"
#include "simulation/actors/states/label_storage.h"
#include "support/compiler_session.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

namespace loadtest
{

inline std::string BasePackage()
{
	std::ifstream file(std::string(VELMOR_SOURCE_DIR) + "/tests/data/scripting/base_package.fs");
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

class ActorLoading : public ::testing::Test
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
		GameHooks = savedHooks;
		StateLabels.Clear();
		FScriptPosition::ErrorCount = 0;
		FScriptPosition::WarningCount = 0;
		testsupport::EndCompilerSession();
	}

	// The engine archive with the base package (and extra text of the
	// engine's own after it), then one archive per add-on unit.
	// engineLumps are further members of the engine archive (name, text).
	void Mount(const std::vector<std::string>& addOns, const std::string& engineExtra = "",
		const std::vector<std::pair<std::string, std::string>>& engineLumps = {})
	{
		std::vector<std::string> names;
		testsupport::ZipBuilder engineZip;
		engineZip.member("fennic.txt", BasePackage() + engineExtra);
		for (const auto& [name, text] : engineLumps)
		{
			engineZip.member(name, text);
		}
		names.push_back(dir.write("velmor.pk3", engineZip.build()).string());
		for (size_t i = 0; i < addOns.size(); i++)
		{
			testsupport::ZipBuilder zip;
			zip.member("fennic.txt", addOns[i]);
			names.push_back(dir.write("mod" + std::to_string(i + 1) + ".pk3", zip.build()).string());
		}
		fileSystem.SetEngineArchiveName(names[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	// LoadActors over the mounted archives; the recoverable error that ended
	// it, or "".
	std::string Load(const std::vector<std::string>& addOns, const std::string& engineExtra = "")
	{
		Mount(addOns, engineExtra);
		PrintCapture capture;
		std::string error;
		try
		{
			LoadActors();
		}
		catch (const CRecoverableError& failure)
		{
			error = failure.GetMessage();
		}
		printed = capture.Take();
		return error;
	}

	static PClassActor* Class(const char* name) { return PClass::FindClass(name); }
	static AActor* Defaults(const char* name) { return GetDefaultByType(Class(name)); }

	template<class T> static T& Field(const char* className, const char* field)
	{
		auto* symbol = dynamic_cast<PField*>(Class(className)->FindSymbol(FName(field), true));
		EXPECT_NE(symbol, nullptr) << field;
		return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(Defaults(className)) + symbol->Offset);
	}

	testsupport::TempDir dir;
	FxGameHooks savedHooks;
	std::string printed;
};

}
