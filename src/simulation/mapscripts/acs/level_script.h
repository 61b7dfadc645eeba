#pragma once
// Running ACS scripts: each a DLevelScript, hung in a doubly linked list of
// the level's one DACSThinker, which runs every script once a tic in list
// order and maps script numbers to their running copy.

#include <cstdint>

#include "level/script_starts.h"
#include "objects/object_pointer.h"
#include "objects/thinker.h"
#include "utility/fstring.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class AActor;
class FBaseCVar;
class PClass;
using PClassActor = PClass;
class FBehavior;
class FFont;
struct FLevelLocals;
struct line_t;
struct ScriptPtr;
class DLevelScript;

enum : int
{
	STAT_SCRIPTS = 103,
};

class DACSThinker : public DThinker
{
	DECLARE_CLASS(DACSThinker, DThinker)
public:
	void Construct() {}
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	size_t PropagateMark() override;
	size_t PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail) override;

	// Every script the actor started is marked for removal.
	void StopScriptsFor(AActor* actor);
	void DumpScriptStatus();

	// The scripts in the list, counted again after a load.
	int ScriptCount();

	TMap<int, DLevelScript*> RunningScripts;
	DLevelScript* LastScript = nullptr;
	DLevelScript* Scripts = nullptr;
	// Kept up to date by the list's links while known.
	int LinkedScripts = 0;
	bool LinkedScriptsKnown = true;
	// Whether the limit of running scripts was reported in this level.
	bool ScriptLimitReported = false;
};

// Scripts that start copies of themselves would fill the memory. Far above
// what real maps run at once (a few hundred, a script per monster of a big
// map), and part of the simulation: every peer refuses the same starts.
constexpr int MaxRunningScripts = 10000;

// The level's thinker, null when it has none or it is being destroyed.
DACSThinker* ACSThinkerOf(FLevelLocals* level);

class DLevelScript : public DObject
{
	DECLARE_CLASS(DLevelScript, DObject)
public:
	enum EScriptState : int32_t
	{
		SCRIPT_Running,
		SCRIPT_Suspended,
		SCRIPT_Delayed,
		SCRIPT_TagWait,
		SCRIPT_PolyWait,
		SCRIPT_ScriptWaitPre,
		SCRIPT_ScriptWait,
		SCRIPT_PleaseRemove,
		SCRIPT_DivideBy0,
		SCRIPT_ModulusBy0,
	};

	void Construct(FLevelLocals* level, AActor* who, line_t* where, int num, const ScriptPtr* code, FBehavior* module,
		const int* args, int argcount, int flags);
	void Serialize(FSerializer& arc) override;
	size_t PropagateMark() override;
	size_t PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail) override;

	// One pass of the interpreter; the script's result value (1 unless the
	// script set another).
	int RunScript();
	// An extended function by number, with the arguments from args; sets
	// needCount when it got fewer arguments than it needs.
	int CallFunction(int argCount, int funcIndex, int32_t* args, int& needCount);
	// A static function of a script class: args are the class name and the
	// function name (string ids), then its arguments. An actor pointer as
	// the first parameter takes the activator. Fewer than two arguments: 0;
	// a function that cannot be called this way is an error.
	int ScriptCall(AActor* activator, unsigned argc, int32_t* args);

	// Level operations of the p-codes (level_operations.cpp). Texts are
	// string ids; one that names no text makes the operation do nothing.
	void ChangeFlat(int tag, int name, bool ceiling);
	void SetLineTexture(int lineid, int side, int position, int name);
	// Index of the first line with the id (0: the activation line), -1 for
	// none.
	int LineFromID(int id);
	// Index of side 0 or 1 of that line, -1 for none.
	int SideFromID(int id, int side);
	static int CountPlayers();
	// Screen fades of the activator's player, or of every player without an
	// activator: colours 0..255, alpha 0..65536 (-1 at the start: from the
	// current blend), time in fixed-point seconds (0: at once).
	void DoFadeTo(int r, int g, int b, int a, int time);
	void DoFadeRange(int r1, int g1, int b1, int a1, int r2, int g2, int b2, int a2, int time);
	// Ends the fades of the activator's player (of everybody without one).
	void CancelFades();
	void DoSetFont(int fontnum);
	// The input value of the player (negative: the activator's).
	int GetPlayerInput(int playerNum, int inputNum);
	// Living map actors of the spawn number type (or of the class named by
	// the text name when type < 1; any class when that is negative too),
	// with the tid (0: any) in sectors with the tag (-1: any). A replaced
	// class counts its replacement too.
	int ThingCount(int type, int name, int tid, int tag);
	// A draw of the "ACS" generator between the bounds, in either order.
	static int Random(int min, int max);
	// Spawns the class of the text at the position with the tid and angle
	// (degrees); 1 when it stands there (or with force), else 0.
	int DoSpawn(int type, const TVector3<double>& pos, int tid, double angle, bool force);
	// Fixed-point position, angle 256 to the turn.
	int DoSpawn(int type, int x, int y, int z, int tid, int angle, bool force);
	// At every actor with the spot tid (0: the activator); the number spawned.
	int DoSpawnSpot(int type, int spot, int tid, int angle, bool force);
	int DoSpawnSpotFacing(int type, int spot, int tid, bool force);

	// Actor properties by number (actor_properties.cpp).
	void DoSetActorProperty(AActor* actor, int property, int value);
	void SetActorProperty(int tid, int property, int value);
	int GetActorProperty(int tid, int property);
	bool CheckActorProperty(int tid, int property, int value);
	bool DoSetMaster(AActor* actor, AActor* master);
	// A string variable takes the text of the string id, a floating one the
	// fixed-point value.
	void SetUserVariable(AActor* self, FName varname, int index, int value);
	static int DoGetMasterTID(AActor* actor);
	int DoClassifyActor(int tid);
	bool DoCheckActorTexture(int tid, AActor* who, int string, bool floor);
	void DoSetCVar(FBaseCVar* variable, int value, bool isString, bool force);
	bool SetUserCVar(int playerNum, const char* name, int value, bool isString);
	bool SetCVar(AActor* who, const char* name, int value, bool isString);

	// Angles in 65536ths of a turn, for the activator (tid 0) or every
	// actor with the tid.
	void SetActorAngle(AActor* who, int tid, int value, bool interpolate);
	void SetActorPitch(AActor* who, int tid, int value, bool interpolate);
	void SetActorRoll(AActor* who, int tid, int value, bool interpolate);
	// Empty names leave that fog as it is.
	void SetActorTeleFog(AActor* who, int tid, const char* source, const char* destination);
	// The number of actors whose two fogs were exchanged.
	int SwapActorTeleFog(AActor* who, int tid);

	// The actor class the text of the string id names (the name is not
	// created); null for none.
	PClassActor* GetClassForIndex(int index) const;

	void Link();
	void Unlink();
	void PutFirst();
	void PutLast();

	EScriptState GetState() const { return state; }
	int GetStateData() const { return statedata; }
	void SetState(EScriptState newstate) { state = newstate; }
	void SetStateData(int data) { statedata = data; }
	int GetScriptNumber() const { return script; }
	AActor* GetActivator() const;
	FBehavior* GetActiveModule() const { return activeBehavior; }
	uint32_t GetCodeOffset() const { return pc; }
	const TArray<int32_t>& GetLocals() const { return Localvars; }
	TArray<int32_t>& GetLocals() { return Localvars; }

	FLevelLocals* Level = nullptr;
	DLevelScript* next = nullptr;
	DLevelScript* prev = nullptr;

	static const char* StateName(int state);

private:
	int script = 0;
	TArray<int32_t> Localvars;
	// Offset of the next p-code from the start of the active module's bytes.
	uint32_t pc = 0;
	EScriptState state = SCRIPT_Running;
	int statedata = 0;
	TObjPtr<AActor> activator;
	line_t* activationline = nullptr;
	bool backSide = false;
	FFont* activefont = nullptr;
	int hudwidth = 0, hudheight = 0;
	int ClipRectLeft = 0, ClipRectTop = 0, ClipRectWidth = 0, ClipRectHeight = 0;
	int WrapWidth = 0;
	bool ClipWrap = true;
	FBehavior* activeBehavior = nullptr;
	int InModuleScriptNumber = -1;
	TArray<FString> PrintBuffers;

	friend class DACSThinker;
	friend struct FScriptRun;
};

// The p-codes one pass runs before its script counts as runaway and ends.
// Fuzzing lowers it to keep each input's runs short.
extern uint32_t ACSRunawayLimit;

// The scripts' own random generator, "ACS".
class FRandom;
extern FRandom pr_acs;

// The common start: resumes the suspended copy of the number, or makes a new
// script; null when the number runs already (and "always" is not asked).
DLevelScript* LaunchACSScript(FLevelLocals* level, AActor* activator, line_t* line, int num, const ScriptPtr* scriptdata,
	FBehavior* module, const int* args, int argcount, int flags);
// Sets the state of the running copy of the number, when there is one.
void SetScriptState(DACSThinker* controller, int script, DLevelScript::EScriptState state);
