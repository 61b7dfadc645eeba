#include "level/gamedefs/key_locks.h"

#include <algorithm>
#include <climits>

#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"
#include "utility/scanner.h"
#include "utility/string_table.h"

TMap<int, LockDefinition> LockTable;
TArray<PClassActor*> KeyTypeList;
bool keysInitialised = false;
FKeyLockFeedback KeyLockFeedback;

namespace
{
int KeyNumberCounter = 0;

PClass* KeyBaseClass()
{
	return PClass::FindClass("Key");
}

bool IsKeyClass(const PClass* cls)
{
	PClass* keyClass = KeyBaseClass();
	return keyClass != nullptr && cls != nullptr && cls->IsDescendantOf(keyClass);
}

int& KeyNumber(PClassActor* cls)
{
	return GetDefaultByType(cls)->special1;
}

void ClearLocks()
{
	for (PClassActor* cls : AllActorClasses)
	{
		if (IsKeyClass(cls) && GetDefaultByType(cls) != nullptr) KeyNumber(cls) = 0;
	}
	LockTable.Clear();
	KeyTypeList.Clear();
	keysInitialised = false;
	KeyNumberCounter = 0;
}

void DefaultLockSounds(TArray<int>& sounds)
{
	sounds.Clear();
	sounds.Push(GlobalSoundEngine->FindSound("*keytry").index());
	sounds.Push(GlobalSoundEngine->FindSound("misc/keytry").index());
}

void AddKeyClass(FScanner& sc, KeyGroup& group, bool keep)
{
	PClass* cls = PClass::FindClass(FName(sc.TokenText, true));
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) sc.ScriptError("Unknown item '%s'", sc.TokenText);
	PClass* inventory = PClass::FindClass("Inventory");
	if (inventory == nullptr || !cls->IsDescendantOf(inventory))
	{
		sc.ScriptError("'%s' is not an inventory item", sc.TokenText);
	}
	group.AnyKeys.Push(cls);
	if (keep && IsKeyClass(cls) && KeyNumber(cls) == 0) KeyNumber(cls) = ++KeyNumberCounter;
}

void ParseLockContents(FScanner& sc, LockDefinition& lock, bool keep)
{
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("ANY"))
		{
			sc.MustGetStringName("{");
			KeyGroup group;
			while (!sc.CheckString("}"))
			{
				sc.MustGetString();
				AddKeyClass(sc, group, keep);
			}
			if (group.AnyKeys.Size() > 0) lock.KeyGroups.Push(group);
		}
		else if (sc.Compare("MESSAGE"))
		{
			sc.MustGetString();
			lock.Message = sc.TokenText;
		}
		else if (sc.Compare("REMOTEMESSAGE"))
		{
			sc.MustGetString();
			lock.RemoteMessage = sc.TokenText;
		}
		else if (sc.Compare("MAPCOLOR"))
		{
			sc.MustGetNumber();
			const int red = sc.Number;
			sc.MustGetNumber();
			const int green = sc.Number;
			sc.MustGetNumber();
			lock.MapColor = (red << 16) | (green << 8) | sc.Number;
		}
		else if (sc.Compare("LOCKEDSOUND"))
		{
			lock.LockSounds.Clear();
			do
			{
				sc.MustGetString();
				lock.LockSounds.Push(GlobalSoundEngine->FindSound(sc.TokenText).index());
			} while (sc.CheckString(","));
		}
		else
		{
			// Older lumps name single keys without ANY; any other word is
			// skipped so that lumps written for richer versions still load.
			PClass* cls = PClass::FindClass(FName(sc.TokenText, true));
			if (cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
			{
				KeyGroup group;
				AddKeyClass(sc, group, keep);
				lock.KeyGroups.Push(group);
			}
		}
	}
	if (lock.RemoteMessage.IsEmpty()) lock.RemoteMessage = lock.Message;
	if (lock.Message.IsEmpty()) lock.Message = lock.RemoteMessage;
}

void ParseLock(FScanner& sc)
{
	sc.MustGetNumber();
	const int number = sc.Number;
	bool keep = true;
	sc.MustGetString();
	if (!sc.Compare("{"))
	{
		keep = CheckGame(sc.TokenText, false);
		sc.MustGetStringName("{");
	}
	if (number == 0 || number < -1) sc.ScriptError("Lock index %d out of range", number);
	keep &= number != -1;
	LockDefinition scratch;
	LockDefinition& lock = keep ? LockTable[number] : scratch;
	lock = LockDefinition();
	DefaultLockSounds(lock.LockSounds);
	ParseLockContents(sc, lock, keep);
}

void BuildKeyTypeList()
{
	TArray<PClassActor*> numbered;
	TArray<PClassActor*> unnumbered;
	for (PClassActor* cls : AllActorClasses)
	{
		if (!IsKeyClass(cls) || GetDefaultByType(cls) == nullptr) continue;
		(KeyNumber(cls) > 0 ? numbered : unnumbered).Push(cls);
	}
	std::stable_sort(numbered.begin(), numbered.end(),
		[](PClassActor* a, PClassActor* b) { return KeyNumber(a) < KeyNumber(b); });
	KeyTypeList.Clear();
	for (PClassActor* cls : numbered) KeyTypeList.Push(cls);
	for (PClassActor* cls : unnumbered) KeyTypeList.Push(cls);
}

FName SpeciesOf(AActor* actor)
{
	return actor->Species != NAME_None ? actor->Species : actor->GetClass()->ClassName;
}

bool MatchesKey(AActor* actor, PClassActor* key)
{
	PClass* cls = actor->GetClass();
	if (cls == key || SpeciesOf(actor) == key->ClassName) return true;
	PClass* dehacked = PClass::FindClass("DehackedPickup");
	if (dehacked != nullptr && cls->IsDescendantOf(dehacked))
	{
		FActorInfo* info = ActorInfo(cls);
		if (info != nullptr && info->Replacee == key) return true;
	}
	for (AActor* item = actor->Inv; item != nullptr; item = item->Inv)
	{
		if (item->GetClass() == key || SpeciesOf(item) == key->ClassName) return true;
	}
	return false;
}

bool LockCheck(const LockDefinition& lock, AActor* actor)
{
	if (lock.KeyGroups.Size() == 0)
	{
		for (AActor* item = actor->Inv; item != nullptr; item = item->Inv)
		{
			if (IsKeyClass(item->GetClass())) return true;
		}
		return false;
	}
	for (const KeyGroup& group : lock.KeyGroups)
	{
		bool satisfied = false;
		for (PClassActor* key : group.AnyKeys) satisfied = satisfied || MatchesKey(actor, key);
		if (!satisfied) return false;
	}
	return true;
}
} // namespace

void P_InitKeyMessages()
{
	ClearLocks();
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("LOCKDEFS", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetString())
		{
			if (sc.Compare("LOCK")) ParseLock(sc);
			else if (sc.Compare("CLEARLOCKS"))
			{
				ClearLocks();
			}
			else sc.ScriptError("Unknown command %s in LockDef", sc.TokenText);
		}
	}
	BuildKeyTypeList();
	keysInitialised = true;
}

bool P_IsConsoleView(const AActor* owner)
{
	if (owner == nullptr || consoleplayer < 0 || consoleplayer >= MAXPLAYERS) return false;
	return players[consoleplayer].camera == owner;
}

bool P_CheckKeys(AActor* owner, int lock, bool remote, bool quiet)
{
	if (owner == nullptr) return false;
	if (lock <= 0) return true;
	if (!keysInitialised) P_InitKeyMessages();

	const char* message;
	TArray<int> sounds;
	if (const LockDefinition* definition = LockTable.CheckKey(lock))
	{
		const bool passed = LockCheck(*definition, owner);
		if (passed || quiet) return passed;
		message = remote ? definition->RemoteMessage.GetChars() : definition->Message.GetChars();
		sounds = definition->LockSounds;
	}
	else
	{
		if (quiet) return false;
		message = "$TXT_DOES_NOT_WORK";
		DefaultLockSounds(sounds);
	}
	if (!P_IsConsoleView(owner)) return false;
	if (KeyLockFeedback.ShowMessage != nullptr)
	{
		const char* shown = message;
		if (message[0] == '$')
		{
			const char* localised = LocalStrings.GetString(message + 1);
			if (localised != nullptr) shown = localised;
		}
		KeyLockFeedback.ShowMessage(shown);
	}
	if (KeyLockFeedback.PlayLockSound != nullptr)
	{
		for (int sound : sounds)
		{
			if (sound != 0 && KeyLockFeedback.PlayLockSound(owner, sound)) break;
		}
	}
	return false;
}

bool P_IsLockDefined(int lock)
{
	return LockTable.CheckKey(lock) != nullptr;
}

int P_GetMapColorForLock(int lock)
{
	if (lock <= 0) return -1;
	const LockDefinition* definition = LockTable.CheckKey(lock);
	return definition != nullptr ? definition->MapColor : -1;
}

int P_GetMapColorForKey(AActor* key)
{
	if (key == nullptr) return 0;
	int best = INT_MAX;
	int color = 0;
	for (const auto& pair : LockTable)
	{
		if (pair.Key < best && LockCheck(pair.Value, key))
		{
			best = pair.Key;
			color = pair.Value.MapColor;
		}
	}
	return color;
}

int P_GetKeyTypeCount()
{
	return int(KeyTypeList.Size());
}

PClassActor* P_GetKeyType(int index)
{
	return unsigned(index) < KeyTypeList.Size() ? KeyTypeList[index] : nullptr;
}

VELMOR_NATIVE_DIRECT(AActor, CheckKeys, P_CheckKeys)
{
	VELMOR_NATIVE_SELF(AActor);
	const int lock = paramCount > 1 ? param[1].i : 0;
	const bool remote = paramCount > 2 && param[2].i != 0;
	const bool quiet = paramCount > 3 && param[3].i != 0;
	return NativeReturnInt(ret, returnCount, P_CheckKeys(self, lock, remote, quiet));
}

VELMOR_NATIVE_DIRECT(AKey, IsLockDefined, P_IsLockDefined)
{
	return NativeReturnInt(ret, returnCount, P_IsLockDefined(paramCount > 0 ? param[0].i : 0));
}

VELMOR_NATIVE_DIRECT(AKey, GetMapColorForLock, P_GetMapColorForLock)
{
	return NativeReturnInt(ret, returnCount, P_GetMapColorForLock(paramCount > 0 ? param[0].i : 0));
}

VELMOR_NATIVE_DIRECT(AKey, GetMapColorForKey, P_GetMapColorForKey)
{
	return NativeReturnInt(ret, returnCount, P_GetMapColorForKey(paramCount > 0 ? static_cast<AActor*>(param[0].a) : nullptr));
}

VELMOR_NATIVE_DIRECT(AKey, GetKeyTypeCount, P_GetKeyTypeCount)
{
	return NativeReturnInt(ret, returnCount, P_GetKeyTypeCount());
}

VELMOR_NATIVE_DIRECT(AKey, GetKeyType, P_GetKeyType)
{
	return NativeReturnPointer(ret, returnCount, P_GetKeyType(paramCount > 0 ? param[0].i : -1));
}
