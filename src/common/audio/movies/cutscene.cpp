// Cutscenes started from their definitions, the transition request of the
// runner's scripts and the command that plays a built cutscene.

#include "common/audio/movies/cutscene_definition.h"
#include "common/audio/movies/screen_job.h"
#include "common/audio/sound/sound_engine.h"
#include "console/dispatch.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/vm/natives.h"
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
