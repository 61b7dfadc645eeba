#include "common/audio/movies/screen_job.h"

#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "utility/engine_errors.h"

FCutsceneState cutscene;
FScreenJobScriptCalls ScreenJobScriptCalls = {&PClass::FindFunction, &VMCall};

namespace
{

void MarkCutsceneRunner()
{
	GC::Mark(cutscene.runner);
}

}

DObject* CreateRunner(bool)
{
	static bool markerAdded = false;
	if (!markerAdded)
	{
		GC::AddMarkerFunc(&MarkCutsceneRunner);
		markerAdded = true;
	}
	PClass* runnerClass = PClass::FindClass(FName("ScreenJobRunner"));
	if (runnerClass == nullptr)
	{
		return nullptr;
	}
	return runnerClass->CreateNew();
}

bool ScreenJobValidate()
{
	return false;
}

void DeleteScreenJob()
{
	if (cutscene.runner != nullptr)
	{
		cutscene.runner->Destroy();
		cutscene.runner = nullptr;
	}
}

void EndScreenJob()
{
	DeleteScreenJob();
	// Cleared before the call, since the completion may start the next
	// sequence and set a completion of its own.
	std::function<void(bool)> completion = std::move(cutscene.completion);
	cutscene.completion = nullptr;
	if (completion)
	{
		completion(false);
	}
}

bool ScreenJobTick()
{
	// Only a valid runner is ever played, and none is valid yet.
	return false;
}

bool ScreenJobResponder(event_t*)
{
	return false;
}

VMFunction* LookupFunction(const char* qualifiedName, bool validate)
{
	FString name = qualifiedName;
	const long dot = name.IndexOf('.');
	VMFunction* function = nullptr;
	if (dot > 0)
	{
		function = ScreenJobScriptCalls.findFunction(FName(FString(name.GetChars(), size_t(dot)).GetChars()),
			FName(name.GetChars() + dot + 1));
	}
	if (!validate)
	{
		return function;
	}
	if (function == nullptr)
	{
		I_Error("Call to undefined function %s", qualifiedName);
	}
	if (function->Prototype != nullptr && function->Prototype->ResultTypes.Size() != 0)
	{
		I_Error("Bad cutscene function %s. Return value not allowed", qualifiedName);
	}
	if (!(function->VarFlags & VARF_Static))
	{
		I_Error("Bad cutscene function %s. Must be static", qualifiedName);
	}
	return function;
}

void CallCreateFunction(const char* qualifiedName, DObject* runner)
{
	VMFunction* function = LookupFunction(qualifiedName);
	if (function->Prototype == nullptr || function->Prototype->ArgTypes.Size() != 1)
	{
		I_Error("Bad cutscene function %s. Must receive precisely one argument.", qualifiedName);
	}
	VMValue params[] = {runner};
	ScreenJobScriptCalls.call(function, params, 1, nullptr, 0);
}

void AddGenericVideo(DObject*, const FString&, int, int)
{
	// Movies need the movie players of the sound system; a runner that
	// cannot play is never valid, so the video is simply not queued.
}
