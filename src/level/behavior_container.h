#pragma once
// The ACS modules of a level, in load order: the map's own BEHAVIOR, its
// libraries and the LOADACS ones. A module's index in the list, shifted left
// by 20 bits, is its library id, which module string ids carry. The module
// records and the operations on them belong to the map scripts
// (simulation/mapscripts/acs), which define these members.

#include <cstdint>

#include "utility/tarray.h"

namespace FileSys { class FileReader; }
class AActor;
class FBehavior;
class FSerializer;
struct FLevelLocals;
struct ScriptPtr;
struct ProfileCollector;

// The types of scripts StartTypedScripts starts, by the event that starts them.
enum EACSScriptType : uint8_t
{
	SCRIPT_Closed = 0,
	SCRIPT_Open = 1,
	SCRIPT_Respawn = 2,
	SCRIPT_Death = 3,
	SCRIPT_Enter = 4,
	SCRIPT_Pickup = 5,
	SCRIPT_BlueReturn = 6,
	SCRIPT_RedReturn = 7,
	SCRIPT_WhiteReturn = 8,
	SCRIPT_Lightning = 12,
	SCRIPT_Unloading = 13,
	SCRIPT_Disconnect = 14,
	SCRIPT_Return = 15,
	SCRIPT_Event = 16,
	SCRIPT_Kill = 17,
	SCRIPT_Reopen = 18,
};

class FBehaviorContainer
{
public:
	explicit FBehaviorContainer(FLevelLocals* level) : Level(level) {}
	FBehaviorContainer(const FBehaviorContainer&) = delete;
	FBehaviorContainer& operator=(const FBehaviorContainer&) = delete;
	~FBehaviorContainer();

	// lumpnum -1 with a reader for the map's own BEHAVIOR (reallumpnum the
	// map's lump); without a reader the whole lump is the module. A lump
	// already loaded gives its module again. Null, with a message, for bytes
	// that are no module.
	FBehavior* LoadModule(int lumpnum, FileSys::FileReader* reader = nullptr, int length = 0, int reallumpnum = -1);
	// The libraries that LOADACS lumps name.
	void LoadDefaultModules();
	// False when a module failed to link or misses a function or library.
	bool CheckAllGood();
	void UnloadModules();
	unsigned Count() const { return StaticModules.Size(); }
	FBehavior* GetModule(int lib) const { return unsigned(lib) < StaticModules.Size() ? StaticModules[unsigned(lib)] : nullptr; }

	const ScriptPtr* FindScript(int script, FBehavior*& module) const;
	// A module string ((module << 20) | index) or a string of the pool; null
	// when the id names none.
	const char* LookupString(uint32_t index, bool forprint = false) const;
	void StartTypedScripts(uint16_t type, AActor* activator, bool always, int arg, bool runNow);
	// Ends every script the actor started.
	void StopMyScripts(AActor* actor);

	void MarkLevelVarStrings();
	void LockLevelVarStrings(int levelnum);
	void UnlockLevelVarStrings(int levelnum);
	// "acsmodules": the modules' names, sizes and map variables and arrays.
	void SerializeModuleStates(FSerializer& arc);

	void ArrangeScriptProfiles(TArray<ProfileCollector>& profiles);
	void ArrangeFunctionProfiles(TArray<ProfileCollector>& profiles);

	FLevelLocals* Level;
	TArray<FBehavior*> StaticModules;
};

// Destroys the modules of a container being destroyed; the map scripts
// (simulation/mapscripts/acs) fill it at start-up.
extern void (*BehaviorContainerTeardown)(FBehaviorContainer& container);
