#pragma once
// Key locks (LOCKDEFS): which keys open which locks, the messages and sounds
// of a lock that stays shut and the automap colours of locks and keys.

#include "world/states.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class AActor;

// The group is satisfied when the actor holds any one of the classes.
struct KeyGroup
{
	TArray<PClassActor*> AnyKeys;
};

struct LockDefinition
{
	// Every group must be satisfied; none at all means any key opens the lock.
	TArray<KeyGroup> KeyGroups;
	TArray<int> LockSounds;
	FString Message;
	FString RemoteMessage;
	int MapColor = 0;
};

extern TMap<int, LockDefinition> LockTable;
extern TArray<PClassActor*> KeyTypeList;
extern bool keysInitialised;

// What a failed lock shows the console player: the text (localised already)
// and the sounds to try, in order, when the owner is the console player's
// view. At start-up the game fills the message (game/hook_fills.cpp), the
// world's sound engine the sound (common/audio/world_sound/key_lock_sounds.cpp),
// both above the level; until then a failed lock is silent.
struct FKeyLockFeedback
{
	void (*ShowMessage)(const char* text) = nullptr;
	// Plays the sound, or its player-class variant, on the owner's voice
	// channel; false when the owner has no such sound, so the next is tried.
	bool (*PlayLockSound)(AActor* owner, int soundId) = nullptr;
};
extern FKeyLockFeedback KeyLockFeedback;

// Whether the actor is the one the console player sees through.
bool P_IsConsoleView(const AActor* owner);
// Reads the LOCKDEFS lumps and numbers the key classes.
void P_InitKeyMessages();
bool P_CheckKeys(AActor* owner, int lock, bool remote, bool quiet = false);
bool P_IsLockDefined(int lock);
int P_GetMapColorForLock(int lock);
int P_GetMapColorForKey(AActor* key);
int P_GetKeyTypeCount();
PClassActor* P_GetKeyType(int index);
