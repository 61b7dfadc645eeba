#include "common/audio/movies/screen_job.h"

#include <cstdint>

#include "console/bindings.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "objects/virtual_index.h"
#include "utility/clock.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "utility/engine_errors.h"

FCutsceneState cutscene;
FScreenJobScriptCalls ScreenJobScriptCalls = {&PClass::FindFunction, &VMCall};
FCutsceneConsoleCalls CutsceneConsoleCalls = {nullptr, nullptr};

namespace
{

void MarkCutsceneRunner()
{
	GC::Mark(cutscene.runner);
}

PClass* RunnerClass()
{
	return PClass::FindClass(FName("ScreenJobRunner"));
}

// One of the runner's virtuals, its slot looked up once on the runner class
// and again only when the class registry made a new class.
class FRunnerVirtual
{
public:
	explicit constexpr FRunnerVirtual(const char* name) : name(name) {}

	VMFunction* Find(DObject* runner)
	{
		PClass* declaring = RunnerClass();
		if (runner == nullptr || declaring == nullptr)
		{
			return nullptr;
		}
		if (declaring != owner)
		{
			owner = declaring;
			slot = GetVirtualIndex(declaring, name);
		}
		PClass* cls = runner->GetClass();
		return cls != nullptr && slot < cls->Virtuals.Size() ? cls->Virtuals[slot] : nullptr;
	}

private:
	const char* name;
	PClass* owner = nullptr;
	uint32_t slot = 0xFFFFFFFFu;
};

void ScriptJobCall(VMFunction* function, VMValue* params, int paramCount, VMReturn* returns, int returnCount)
{
	ScreenJobScriptCalls.call(function, params, paramCount, returns, returnCount);
}

FRunnerVirtual OnEventVirtual("OnEvent");
FRunnerVirtual OnTickVirtual("OnTick");
FRunnerVirtual RunFrameVirtual("RunFrame");
FRunnerVirtual ValidateVirtual("Validate");

// Calls a runner virtual that answers a bool; a runner class without it
// answers false.
bool CallRunnerBool(FRunnerVirtual& which, VMValue* params, int paramCount)
{
	VMFunction* function = which.Find(cutscene.runner);
	if (function == nullptr)
	{
		return false;
	}
	FCleanScaleFor320x200 scale;
	int answer = 0;
	VMReturn ret(&answer);
	ScriptJobCall(function, params, paramCount, &ret, 1);
	return answer != 0;
}

void AddRunnerRoot()
{
	static bool markerAdded = false;
	if (!markerAdded)
	{
		GC::AddMarkerFunc(&MarkCutsceneRunner);
		markerAdded = true;
	}
}

// The type a build function's one argument must have.
PType* RunnerReferenceType()
{
	PClass* runnerClass = RunnerClass();
	return runnerClass != nullptr ? NewPointer(runnerClass) : nullptr;
}

}

void Job_Init()
{
	AddRunnerRoot();
	if (RunnerClass() == nullptr)
	{
		I_FatalError("ScreenJobRunner not defined");
	}
}

DObject* CreateRunner(bool clearBefore)
{
	AddRunnerRoot();
	PClass* runnerClass = RunnerClass();
	if (runnerClass == nullptr)
	{
		return nullptr;
	}
	DObject* runner = runnerClass->CreateNew();
	if (VMFunction* init = ScreenJobScriptCalls.findFunction(FName("ScreenJobRunner"), FName("Init")))
	{
		VMValue params[] = {runner, int(clearBefore), 0};
		ScriptJobCall(init, params, 3, nullptr, 0);
	}
	return runner;
}

bool ScreenJobValidate()
{
	if (cutscene.runner == nullptr)
	{
		return false;
	}
	VMValue params[] = {cutscene.runner};
	const bool valid = CallRunnerBool(ValidateVirtual, params, 1);
	// Building the jobs may have taken a while; the first frame of the
	// cutscene must not make up for it.
	I_ResetFrameTime();
	return valid;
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
	if (cutscene.runner == nullptr)
	{
		return false;
	}
	VMValue params[] = {cutscene.runner};
	return CallRunnerBool(OnTickVirtual, params, 1);
}

void ScreenJobDraw()
{
	const double fraction = I_GetTimeFrac();
	if (cutscene.runner == nullptr || drawer2D == nullptr)
	{
		return;
	}
	VMFunction* function = RunFrameVirtual.Find(cutscene.runner);
	if (function == nullptr)
	{
		return;
	}
	ClearRect(drawer2D, 0, 0, drawer2D->GetWidth(), drawer2D->GetHeight(), 0, 0xff000000u);
	FCleanScaleFor320x200 scale;
	VMValue params[] = {cutscene.runner, fraction};
	ScriptJobCall(function, params, 2, nullptr, 0);
}

bool ScreenJobResponder(event_t* event)
{
	if (event == nullptr)
	{
		return false;
	}
	// The console and screenshots stay at hand during a cutscene; the
	// runner never sees their keys.
	if (event->type == EV_KeyDown)
	{
		const FString& binding = Bindings.GetBinding(event->data1);
		if (binding.CompareNoCase("toggleconsole") == 0)
		{
			if (CutsceneConsoleCalls.toggleConsole != nullptr)
			{
				CutsceneConsoleCalls.toggleConsole();
			}
			return true;
		}
		if (binding.CompareNoCase("screenshot") == 0)
		{
			C_DoCommand("screenshot");
			return true;
		}
	}
	if (cutscene.runner == nullptr)
	{
		return false;
	}
	FInputEvent input(event);
	VMValue params[] = {cutscene.runner, &input};
	return CallRunnerBool(OnEventVirtual, params, 2);
}

bool CanWipe()
{
	if (cutscene.runner == nullptr)
	{
		return true;
	}
	VMFunction* function = ScreenJobScriptCalls.findFunction(FName("ScreenJobRunner"), FName("CanWipe"));
	if (function == nullptr)
	{
		return true;
	}
	int answer = 0;
	VMReturn ret(&answer);
	VMValue params[] = {cutscene.runner};
	ScriptJobCall(function, params, 1, &ret, 1);
	return answer != 0;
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
	// A function with a self (a method) is what the compiler makes of
	// anything not declared static.
	if (function->VarFlags & VARF_Method)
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
	if (function->Prototype->ArgTypes[0] != RunnerReferenceType())
	{
		I_Error("Bad cutscene function %s. Must receive ScreenJobRunner reference.", qualifiedName);
	}
	VMValue params[] = {runner};
	ScriptJobCall(function, params, 1, nullptr, 0);
}

void AddGenericVideo(DObject* runner, const FString& video, int soundID, int framesPerSecond)
{
	VMFunction* function = ScreenJobScriptCalls.findFunction(FName("ScreenJobRunner"), FName("AddGenericVideo"));
	if (runner == nullptr || function == nullptr)
	{
		return;
	}
	FString name = video;
	VMValue params[] = {runner, &name, soundID, framesPerSecond};
	ScriptJobCall(function, params, 4, nullptr, 0);
}
