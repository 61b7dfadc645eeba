// FraggleScript over one script text: the text is the level script of an
// empty level, preprocessed and run as at level start (making its child
// scripts), then the first child scripts are started and the thinker runs
// for a few tics. A few built-ins of the fuzz's own let the texts wait,
// wait for scripts and tags, and jump to labels. Script errors, the
// preprocessing's engine errors and runaway runs are the interpreter's
// answers to a bad text; anything else is a finding.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "level/level_locals.h"
#include "level/script_starts.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "simulation/mapscripts/fraggle_scripts.h"
#include "simulation/mapscripts/fragglescript/parser.h"
#include "simulation/mapscripts/fragglescript/script.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "utility/engine_errors.h"
#include "world/actor.h"

namespace
{

constexpr int ScriptTextsStarted = 8;
constexpr int ScriptTextTicsRun = 6;

void Suspend(FParser& parser, int32_t waitType)
{
	parser.CheckArgs(1);
	DFraggleThinker* thinker = FraggleThinkerOf(parser.level);
	if (thinker == nullptr) return;
	DRunningScript* run = Create<DRunningScript>();
	run->Construct(parser.script->trigger.Get(), parser.script, parser.rover);
	run->wait_type = waitType;
	run->wait_data = intvalue(parser.args[0]);
	thinker->AddRunningScript(run);
	throw CFsTerminator();
}

void AddBuiltins(DFsScript* global)
{
	global->NewFunction("delay", [](FParser& parser) { Suspend(parser, WaitDelay); });
	global->NewFunction("tagwait", [](FParser& parser) { Suspend(parser, WaitTag); });
	global->NewFunction("scriptwait", [](FParser& parser) { Suspend(parser, WaitScript); });
	global->NewFunction("scriptwaitpre", [](FParser& parser) { Suspend(parser, WaitScriptStarted); });
	global->NewFunction("gotolabel", [](FParser& parser) {
		parser.CheckArgs(1);
		const int32_t offset = parser.script->LabelValue(parser.args[0]);
		if (offset >= 0) parser.rover = offset;
	});
	global->NewFunction("value", [](FParser& parser) {
		if (parser.argCount > 0) parser.result = parser.args[0];
		(void)stringvalue(parser.result);
	});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size > (1u << 16)) return 0;
	fuzzsupport::KeepTypeRegistry();
	FsRunawayLimit = 20000;
	FLevelLocals level;
	level.MapName = "MAP01";
	FLevelLocals* const previousLevel = Level;
	Level = &level;
	try
	{
		DFraggleThinker* thinker = CreateFraggleThinker(&level);
		AddBuiltins(thinker->globalScope);
		DFsScript* levelscript = thinker->levelscript;
		levelscript->data.Resize(unsigned(size + 1));
		if (size != 0) memcpy(levelscript->data.Data(), data, size);
		levelscript->data[unsigned(size)] = 0;
		T_PreprocessScripts(&level);
		for (int i = 0; i < ScriptTextsStarted; i++) T_RunScript(&level, i, nullptr);
	}
	catch (const CRecoverableError&)
	{
	}
	catch (const CFraggleScriptError&)
	{
	}
	for (int tic = 0; tic < ScriptTextTicsRun; tic++)
	{
		try
		{
			if (DFraggleThinker* thinker = FraggleThinkerOf(&level)) thinker->Tick();
		}
		catch (const CRecoverableError&)
		{
		}
	}
	level.Thinkers.DestroyAllThinkers(false);
	level.fragglethinker = nullptr;
	Level = previousLevel;
	GC::FullGC();
	return 0;
}
