// Cutscenes started from their definitions, the transition request of the
// runner's scripts and the command that plays a built cutscene.

#include "common/audio/movies/cutscene_definition.h"
#include "common/audio/movies/screen_job.h"
#include "common/audio/sound/sound_engine.h"
#include "console/dispatch.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/system_hooks.h"

int CutsceneDef::GetSound() const
{
	FSoundID id;
	if (soundName.IsNotEmpty() && GlobalSoundEngine != nullptr)
	{
		id = GlobalSoundEngine->FindSound(soundName.GetChars());
	}
	if (id.index() <= 0 && GlobalSoundEngine != nullptr)
	{
		id = GlobalSoundEngine->FindSoundByResID(soundID);
	}
	return id.index();
}

void CutsceneDef::Create(DObject* runner)
{
	if (function.IsNotEmpty())
	{
		CallCreateFunction(function.GetChars(), runner);
	}
	else if (video.IsNotEmpty())
	{
		AddGenericVideo(runner, video, GetSound(), framerate);
	}
}

namespace
{

// The type a cutscene function's map argument must have: a pointer to the
// script struct MapRecord.
PType* mapRecordPointerType = nullptr;

PType* RunnerPointerType()
{
	PClass* runnerClass = PClass::FindClass("ScreenJobRunner");
	return runnerClass != nullptr ? NewPointer(runnerClass) : nullptr;
}

}

void Local_Job_Init()
{
	mapRecordPointerType = NewPointer(NewStruct("MapRecord", nullptr, true));
}

bool CreateCutscene(CutsceneDef* definition, DObject* runner, level_info_t* map)
{
	if (definition->function.CompareNoCase("none") == 0)
	{
		// "none" switches off a cutscene the cluster would otherwise add.
		return true;
	}
	if (definition->function.IsEmpty())
	{
		if (definition->video.IsEmpty())
		{
			return false;
		}
		AddGenericVideo(runner, definition->video, definition->soundID, definition->framerate);
		return true;
	}
	const char* name = definition->function.GetChars();
	VMFunction* function = LookupFunction(name);
	const unsigned argumentCount = function->Prototype != nullptr ? function->Prototype->ArgTypes.Size() : 0;
	if (argumentCount == 1)
	{
		CallCreateFunction(name, runner);
		return true;
	}
	if (argumentCount != 2)
	{
		I_Error("Bad map-cutscene function %s. Must receive precisely two arguments.", name);
	}
	const TArray<PType*>& arguments = function->Prototype->ArgTypes;
	PType* runnerType = RunnerPointerType();
	if (runnerType == nullptr || arguments[0] != runnerType || mapRecordPointerType == nullptr ||
		arguments[1] != mapRecordPointerType)
	{
		I_Error("Bad cutscene function %s. Must receive ScreenJobRunner and LevelInfo reference.", name);
	}
	VMValue params[] = {runner, static_cast<void*>(map)};
	ScreenJobScriptCalls.call(function, params, 2, nullptr, 0);
	return true;
}

bool StartCutscene(CutsceneDef& definition, int flags, const std::function<void(bool)>& completion)
{
	if ((definition.function.IsEmpty() && definition.video.IsEmpty()) ||
		definition.function.CompareNoCase("none") == 0)
	{
		return false;
	}
	cutscene.completion = completion;
	cutscene.runner = CreateRunner(true);
	GC::WriteBarrier(cutscene.runner);
	if (cutscene.runner == nullptr)
	{
		return false;
	}
	try
	{
		definition.Create(cutscene.runner);
	}
	catch (...)
	{
		DeleteScreenJob();
		throw;
	}
	if (!ScreenJobValidate())
	{
		DeleteScreenJob();
		return false;
	}
	if (SystemHooks.StartCutscene != nullptr)
	{
		SystemHooks.StartCutscene(flags & 1);
	}
	return true;
}

bool StartCutscene(const char* function, int flags, const std::function<void(bool)>& completion)
{
	CutsceneDef definition;
	definition.function = function;
	return StartCutscene(definition, flags, completion);
}

VELMOR_NATIVE(DScreenJobRunner, setTransition)
{
	const int type = paramCount > 0 ? param[0].i : 0;
	if (type != 0 && SystemHooks.SetTransitionType != nullptr)
	{
		SystemHooks.SetTransitionType(type);
	}
	return 0;
}

CCMD(testcutscene)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: testcutscene <buildfunction>\n");
		return;
	}
	try
	{
		if (StartCutscene(argv[1], 0, [](bool) {}) && CutsceneConsoleCalls.hideConsole != nullptr)
		{
			CutsceneConsoleCalls.hideConsole();
		}
	}
	catch (const CRecoverableError& error)
	{
		Printf("\x1cGUnable to play cutscene: %s\n", error.GetMessage());
	}
}
