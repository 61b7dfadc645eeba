#pragma once
// The running screen job: a cutscene or intermission sequence, played by a
// runner object that scripts fill with screens.

#include <functional>

#include "utility/fstring.h"
#include "utility/name.h"

class DObject;
class VMFunction;
struct VMValue;
struct VMReturn;
struct event_t;

// The cutscene glue: the runner that plays (marked by the collector) and
// what runs when it has finished.
struct FCutsceneState
{
	DObject* runner = nullptr;
	std::function<void(bool)> completion;
};
extern FCutsceneState cutscene;

// At start-up, once the script classes exist: the collector keeps the
// runner, and a game without the class "ScreenJobRunner" cannot start
// ("ScreenJobRunner not defined").
void Job_Init();

// Makes a runner for the screens of a transition and runs its Init; null
// when the runner class is not loaded. clearBefore wipes the screen before
// the first job.
DObject* CreateRunner(bool clearBefore);
// True when the current runner has screens to play (its Validate).
bool ScreenJobValidate();
// Destroys the runner without running the completion.
void DeleteScreenJob();
// Ends the running screen job; every node does it at the same tic: the
// runner goes and the completion runs with false.
void EndScreenJob();
// Advances the running job one tic (the runner's OnTick); true while it
// still runs, false once every job is done or without a runner.
bool ScreenJobTick();
// Draws the running job over a black screen (the runner's RunFrame).
void ScreenJobDraw();
// Input during a cutscene (skipping); true when the runner used it.
bool ScreenJobResponder(event_t* event);
// Whether a screen wipe may start now: a job that fades or transitions by
// itself must not be covered by the engine's wipe.
bool CanWipe();

// A static script function "Class.Function". With validate, a missing
// function raises "Call to undefined function %s", one with a result "Bad
// cutscene function %s. Return value not allowed" and one that is not static
// "Bad cutscene function %s. Must be static".
VMFunction* LookupFunction(const char* qualifiedName, bool validate = true);
// Calls a creation function that takes the runner as its one argument.
void CallCreateFunction(const char* qualifiedName, DObject* runner);

struct CutsceneDef;
struct level_info_t;
// Starts a cutscene as the current one: false, with nothing left behind,
// when it has no screens or is switched off. Bit 0 of flags asks for the
// intro's game action. Recoverable errors of its build function pass on.
bool StartCutscene(CutsceneDef& definition, int flags, const std::function<void(bool)>& completion);
// The cutscene built by the script function "Class.Function".
bool StartCutscene(const char* function, int flags, const std::function<void(bool)>& completion);
// Adds one cutscene to the runner; false when it adds nothing. The map's
// record goes to a script function that takes two arguments as its
// MapRecord; one that does not take (ScreenJobRunner, MapRecord) raises a
// recoverable error.
bool CreateCutscene(CutsceneDef* cutscene, DObject* runner, level_info_t* map);
// Makes the script type that cutscene functions must take as their map
// argument; once at start-up.
void Local_Job_Init();
// Adds a movie to the runner (a sound id of -1 for none).
void AddGenericVideo(DObject* runner, const FString& video, int soundID, int framesPerSecond);

// How cutscene code reaches script functions: the engine finds them in the
// class registry and calls them through the VM; tests put fakes in place.
struct FScreenJobScriptCalls
{
	VMFunction* (*findFunction)(FName className, FName functionName);
	int (*call)(VMFunction* func, VMValue* params, int paramCount, VMReturn* returns, int returnCount);
};
extern FScreenJobScriptCalls ScreenJobScriptCalls;

// The console pane lives in ui, above this layer; ui/cutscene_console.cpp
// fills these at start-up. Unfilled, the console key and testcutscene leave
// the console alone.
struct FCutsceneConsoleCalls
{
	void (*toggleConsole)();
	void (*hideConsole)();
};
extern FCutsceneConsoleCalls CutsceneConsoleCalls;
