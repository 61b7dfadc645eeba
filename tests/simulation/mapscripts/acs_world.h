#pragma once
// The fixture of the map script tests: the actor runtime, a one-room level
// (with extra lumps such as libraries between A_START and A_END when a case
// asks), and modules built by the test assembler loaded into it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../scripting/frontend/actor_world.h"
#include "filesystem/files.h"
#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "level/script_starts.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "support/acs_assembler.h"
#include "support/level_kit.h"
#include "support/print_capture.h"

namespace acstest
{

using testsupport::AcsAssembler;
using Lumps = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// A module loaded on its own, outside any level.
inline std::unique_ptr<FBehavior> LoadAlone(const std::vector<uint8_t>& bytes)
{
	auto module = std::make_unique<FBehavior>();
	FileSys::FileReader reader;
	if (!reader.OpenMemory(bytes.data(), int64_t(bytes.size()))) return nullptr;
	if (!module->Init(nullptr, -1, &reader, int(bytes.size()), -1)) return nullptr;
	return module;
}

class AcsWorld : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		P_ClearACSVars(true);
	}

	void TearDown() override
	{
		if (level != nullptr)
		{
			level->Thinkers.DestroyAllThinkers(false);
			level->acsthinker = nullptr;
			level->Behaviors.UnloadModules();
		}
		kit.reset();
		P_ClearACSVars(true);
		ActorWorld::TearDown();
	}

	// A level of one room and sectors tagged as asked, with the lumps after
	// the map's.
	FLevelLocals* Level(const Lumps& lumps = {}, int rooms = 1)
	{
		kit.reset();
		kit = std::make_unique<testsupport::LevelKit>();
		kit->map.chain(rooms, 128);
		kit->lumps = lumps;
		level = kit->Build();
		return level;
	}

	// The module as the level's map BEHAVIOR.
	FBehavior* LoadMap(const std::vector<uint8_t>& bytes)
	{
		if (level == nullptr) Level();
		FileSys::FileReader reader;
		EXPECT_TRUE(reader.OpenMemory(bytes.data(), int64_t(bytes.size())));
		// The reader's bytes are copied: the vector may go once loaded.
		return level->Behaviors.LoadModule(-1, &reader, int(bytes.size()), -1);
	}

	// Runs script 1 of a module whose body the function writes, once, with
	// the activator and from the line; extra shapes the module (arrays). The
	// module stays loaded for what the test reads of it.
	void StartBody(const std::function<void(AcsAssembler&)>& body, AActor* activator = nullptr,
		line_t* line = nullptr, const std::function<void(AcsAssembler&)>& extra = nullptr)
	{
		AcsAssembler a(AcsAssembler::Header::Enhanced);
		auto start = a.NewLabel();
		a.Bind(start);
		body(a);
		a.Terminate();
		a.Script(1, 0, 0, start);
		if (extra) extra(a);
		LoadMap(a.Build());
		P_StartScript(level, activator, line, 1, nullptr, nullptr, 0, ACS_ALWAYS | ACS_WANTRESULT);
	}

	// StartBody, then the module unloaded.
	void RunBody(const std::function<void(AcsAssembler&)>& body, AActor* activator = nullptr)
	{
		StartBody(body, activator);
		level->Behaviors.UnloadModules();
	}

	DACSThinker* Thinker() { return ACSThinkerOf(level); }

	// Every script's pass, as the thinker's tick runs them.
	void Tic()
	{
		if (DACSThinker* thinker = Thinker()) thinker->Tick();
	}

	std::unique_ptr<testsupport::LevelKit> kit;
	FLevelLocals* level = nullptr;
};

// Extended functions called from a script of one call, its result kept in a
// global variable.
class ExtendedFunctionWorld : public AcsWorld
{
protected:
	// Calls the function with the arguments (pushed first; strings are the
	// module's string ids) and returns what it left on the stack.
	int32_t Call(int number, const std::vector<int32_t>& args, AActor* activator = nullptr)
	{
		constexpr int GlobalSet = 181;
		AcsAssembler a(AcsAssembler::Header::Enhanced);
		auto start = a.NewLabel();
		a.Bind(start);
		for (int32_t value : args) a.Push(value);
		a.Op(PCD_CALLFUNC).Word(uint32_t(args.size())).Word(uint32_t(number));
		a.Op(GlobalSet).Word(0).Terminate();
		a.Script(1, 0, 0, start);
		for (const std::string& text : strings) a.String(text);
		LoadMap(a.Build());
		GlobalVariables[0] = 12345;
		P_StartScript(level, activator, nullptr, 1, nullptr, nullptr, 0, ACS_ALWAYS | ACS_WANTRESULT);
		level->Behaviors.UnloadModules();
		return GlobalVariables[0];
	}

	static std::string PoolText(int32_t id)
	{
		const char* text = GlobalStringPool.GetString(id);
		return text != nullptr ? text : "<none>";
	}

	// The module's strings, by index.
	std::vector<std::string> strings;
};

}
