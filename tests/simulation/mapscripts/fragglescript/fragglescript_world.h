#pragma once
// The fixture of the FraggleScript tests: the actor runtime, a level of the
// kit with a FraggleScript thinker, and test built-ins in its global scope
// (the engine's own built-ins are not entered by these tests).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../../scripting/frontend/actor_world.h"
#include "level/level_locals.h"
#include "level/script_starts.h"
#include "objects/garbage_collector.h"
#include "simulation/mapscripts/fraggle_scripts.h"
#include "simulation/mapscripts/fragglescript/parser.h"
#include "simulation/mapscripts/fragglescript/script.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "support/level_kit.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace fstest
{

// What the test built-ins saw: the text forms of each call's arguments, and
// the last value given to keep().
inline std::vector<std::vector<std::string>> Recorded;
inline svalue_t Kept;

// record(...): remembers its arguments' text forms; returns their count.
inline void Record(FParser& parser)
{
	std::vector<std::string> texts;
	for (int i = 0; i < parser.argCount; i++) texts.push_back(stringvalue(parser.args[i]).GetChars());
	Recorded.push_back(texts);
	parser.result.setInt(parser.argCount);
}

// keep(v): remembers the value as evaluated and gives it back.
inline void Keep(FParser& parser)
{
	if (parser.argCount > 0) Kept = parser.args[0];
	parser.result = Kept;
}

// The waits and include of the control-flow family, as far as the tests of
// the thinker need them: delay(tics), tagwait(tag), scriptwait(n),
// scriptwaitpre(n), include(lump), gotolabel(label).
inline void Suspend(FParser& parser, int32_t waitType)
{
	parser.CheckArgs(1);
	DFraggleThinker* thinker = FraggleThinkerOf(parser.level);
	DRunningScript* run = Create<DRunningScript>();
	run->Construct(parser.script->trigger.Get(), parser.script, parser.rover);
	run->wait_type = waitType;
	run->wait_data = intvalue(parser.args[0]);
	thinker->AddRunningScript(run);
	throw CFsTerminator();
}
inline void Delay(FParser& parser)
{
	Suspend(parser, WaitDelay);
}
inline void TagWait(FParser& parser)
{
	Suspend(parser, WaitTag);
}
inline void ScriptWait(FParser& parser)
{
	Suspend(parser, WaitScript);
}
inline void ScriptWaitPre(FParser& parser)
{
	Suspend(parser, WaitScriptStarted);
}
inline void Include(FParser& parser)
{
	parser.CheckArgs(1);
	parser.script->ParseInclude(parser.level, stringvalue(parser.args[0]).GetChars());
}
inline void GotoLabel(FParser& parser)
{
	parser.CheckArgs(1);
	const int32_t offset = parser.script->LabelValue(parser.args[0]);
	if (offset < 0) script_error("not a label\n");
	parser.rover = offset;
}

inline void SetScriptText(DFsScript* script, const std::string& text)
{
	script->data.Resize(unsigned(text.size() + 1));
	memcpy(script->data.Data(), text.c_str(), text.size() + 1);
}

class FraggleWorld : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		Recorded.clear();
		Kept = svalue_t();
		kit = std::make_unique<testsupport::LevelKit>();
		kit->map.chain(2, 128);
		kit->lumps = lumps;
		level = kit->Build();
		ASSERT_NE(level, nullptr);
		thinker = CreateFraggleThinker(level);
		AddBuiltins(thinker);
	}

	void TearDown() override
	{
		if (level != nullptr)
		{
			level->Thinkers.DestroyAllThinkers(false);
			level->fragglethinker = nullptr;
		}
		kit.reset();
		Kept = svalue_t();
		ActorWorld::TearDown();
	}

	static void AddBuiltins(DFraggleThinker* target)
	{
		DFsScript* global = target->globalScope;
		global->NewFunction("record", Record);
		global->NewFunction("keep", Keep);
		global->NewFunction("delay", Delay);
		global->NewFunction("tagwait", TagWait);
		global->NewFunction("scriptwait", ScriptWait);
		global->NewFunction("scriptwaitpre", ScriptWaitPre);
		global->NewFunction("include", Include);
		global->NewFunction("gotolabel", GotoLabel);
	}

	// The text as the level script, preprocessed and run as at level start;
	// returns what it printed.
	std::string RunLevel(const std::string& text)
	{
		PrintCapture capture;
		// Each text gets a level script of its own.
		thinker->levelscript->Destroy();
		thinker->levelscript = Create<DFsScript>();
		SetScriptText(thinker->levelscript, text);
		try
		{
			T_PreprocessScripts(level);
		}
		catch (const CFraggleScriptError& error)
		{
			// Errors of the preprocessing leave level set-up; the tests
			// read them as the runs' printed errors.
			Printf("%s\n", error.GetMessage());
		}
		return capture.Take();
	}

	// The value of keep(expression) in a fresh level script, with the
	// declarations before it; the printed text goes to printed.
	svalue_t Eval(const std::string& expression, const std::string& declarations = "")
	{
		Kept = svalue_t();
		Kept.setString("(not run)");
		printed = RunLevel(declarations + "\nkeep(" + expression + ");\n");
		return Kept;
	}

	// A level-script variable's value.
	svalue_t Variable(const char* name)
	{
		svalue_t value;
		DFsVariable* variable = thinker->levelscript->VariableForName(name);
		EXPECT_NE(variable, nullptr) << name;
		if (variable != nullptr) variable->GetValue(value);
		return value;
	}

	int Int(const char* name) { return intvalue(Variable(name)); }

	// The next map thing's actor, as the map-thing spawner reports it.
	void AddSpawned(AActor* actor)
	{
		TObjPtr<AActor> entry;
		entry = actor;
		thinker->spawnedthings.Push(entry);
	}

	// n tics of the thinker.
	void Tics(int n)
	{
		for (int i = 0; i < n; i++)
		{
			if (DFraggleThinker* current = FraggleThinkerOf(level)) current->Tick();
		}
	}

	// Lumps of the map's WAD; set before SetUp by fixtures that include.
	std::vector<std::pair<std::string, std::vector<uint8_t>>> lumps;
	std::unique_ptr<testsupport::LevelKit> kit;
	FLevelLocals* level = nullptr;
	DFraggleThinker* thinker = nullptr;
	std::string printed;
};

inline std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

}
