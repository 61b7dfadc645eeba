#include "level/weapon_slots.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/dispatch.h"
#include "game/network.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "scripting/frontend/actor_info.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/player.h"
#include "utility/printf.h"

TArray<FKeyConfSlotCommand> KeyConfSlotCommands;
FWeaponSlots* PlayingKeyConf = nullptr;
FString WeaponSection;
FWeaponSlots PlayerWeaponSlots[8];
TArray<PClassActor*> WeaponNetTable;
TMap<PClassActor*, int> WeaponNetIndex;

// With strict slots, "clearplayerclasses" empties the whole class list rather
// than only the base games' own classes.
CVAR(Bool, setslotstrict, true, Archived)

namespace
{
PClass* WeaponBaseClass()
{
	return PClass::FindClass("Weapon");
}

bool IsWeaponClass(const PClass* cls)
{
	PClass* weapon = WeaponBaseClass();
	return cls != nullptr && weapon != nullptr && cls->IsDescendantOf(weapon);
}

PClassActor* WeaponByIndex(int index)
{
	return unsigned(index) < WeaponNetTable.Size() ? WeaponNetTable[index] : nullptr;
}

void RebuildNetIndex()
{
	WeaponNetIndex.Clear();
	WeaponNetIndex[nullptr] = 0;
	for (unsigned i = 1; i < WeaponNetTable.Size(); i++)
	{
		if (WeaponNetTable[i] != nullptr) WeaponNetIndex[WeaponNetTable[i]] = int(i);
	}
}
} // namespace

bool FWeaponSlot::AddWeapon(PClassActor* type)
{
	if (type == nullptr) return false;
	if (!IsWeaponClass(type))
	{
		Printf("Can't add non-weapon %s to weapon slots\n", type->TypeName());
		return false;
	}
	if (LocateWeapon(type) >= 0) return true;
	Weapons.Push(SlotEntry{ type, -1 });
	return true;
}

bool FWeaponSlot::AddWeapon(const char* name)
{
	PClass* cls = PClass::FindClass(FName(name, true));
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) cls = nullptr;
	return AddWeapon(cls);
}

void FWeaponSlot::AddWeaponList(const char* list, bool clear)
{
	if (clear) Clear();
	FString copy = list;
	for (FString& word : copy.Split(" ", FString::SkipEmpty)) AddWeapon(word.GetChars());
}

int FWeaponSlot::LocateWeapon(PClassActor* type) const
{
	for (unsigned i = 0; i < Weapons.Size(); i++)
	{
		if (Weapons[i].WeaponClass == type) return int(i);
	}
	return -1;
}

void FWeaponSlot::SetInitialPositions()
{
	const unsigned count = Weapons.Size();
	if (count == 1)
	{
		Weapons[0].Position = 0x8000;
		return;
	}
	// Spread evenly with room before the first and after the last, where
	// weapons that place themselves may go.
	for (unsigned i = 0; i < count; i++) Weapons[i].Position = int(i * 0xFF00 / (count - 1) + 0x80);
}

void FWeaponSlot::Sort()
{
	std::stable_sort(Weapons.begin(), Weapons.end(),
		[](const SlotEntry& a, const SlotEntry& b) { return a.Position < b.Position; });
}

bool FWeaponSlot::operator==(const FWeaponSlot& other) const
{
	if (Weapons.Size() != other.Weapons.Size()) return false;
	for (unsigned i = 0; i < Weapons.Size(); i++)
	{
		if (Weapons[i].WeaponClass != other.Weapons[i].WeaponClass) return false;
	}
	return true;
}

void FWeaponSlots::Clear()
{
	for (FWeaponSlot& slot : Slots) slot.Clear();
}

bool FWeaponSlots::LocateWeapon(PClassActor* type, int* slot, int* index) const
{
	for (int i = 0; i < NUM_WEAPON_SLOTS; i++)
	{
		const int found = Slots[i].LocateWeapon(type);
		if (found >= 0)
		{
			if (slot != nullptr) *slot = i;
			if (index != nullptr) *index = found;
			return true;
		}
	}
	return false;
}

int FWeaponSlots::AddDefaultWeapon(int slot, PClassActor* type)
{
	if (LocateWeapon(type, nullptr, nullptr)) return 0;
	if (slot < 0 || slot >= NUM_WEAPON_SLOTS || !Slots[slot].AddWeapon(type)) return 2;
	return 1;
}

void FWeaponSlots::AddSlot(int slot, PClassActor* type, bool feedback)
{
	if (type == nullptr || slot < 0 || slot >= NUM_WEAPON_SLOTS) return;
	if (!Slots[slot].AddWeapon(type) && feedback) Printf("Could not add %s to slot %d\n", type->TypeName(), slot);
}

void FWeaponSlots::AddSlotDefault(int slot, PClassActor* type, bool feedback)
{
	if (!IsWeaponClass(type) || LocateWeapon(type, nullptr, nullptr)) return;
	const bool added = slot >= 0 && slot < NUM_WEAPON_SLOTS && Slots[slot].AddWeapon(type);
	if (!added && feedback) Printf("Could not add %s to slot %d\n", type->TypeName(), slot);
}

void FWeaponSlots::AddExtraWeapons()
{
	for (FWeaponSlot& slot : Slots) slot.SetInitialPositions();
	for (FWeaponSlot& slot : Slots) slot.Sort();
}

void FWeaponSlots::SetFromGameInfo()
{
	for (const FWeaponSlot& slot : Slots)
	{
		if (slot.Size() > 0) return;
	}
	for (int i = 0; i < NUM_WEAPON_SLOTS; i++)
	{
		for (FName name : gameinfo.DefaultWeaponSlots[i])
		{
			PClass* cls = PClass::FindClass(name);
			if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
			{
				Printf("Unknown weapon class '%s' found in default weapon slot assignments\n", name.GetChars());
				continue;
			}
			Slots[i].AddWeapon(cls);
		}
	}
}

void FWeaponSlots::PrintSettings() const
{
	for (int i = 1; i <= NUM_WEAPON_SLOTS; i++)
	{
		const FWeaponSlot& slot = Slots[i % NUM_WEAPON_SLOTS];
		if (slot.Size() == 0) continue;
		Printf("Slot[%d]=", i % NUM_WEAPON_SLOTS);
		for (const SlotEntry& entry : slot.Weapons) Printf("%s ", entry.WeaponClass->TypeName());
		Printf("\n");
	}
}

void P_SetupWeapons_ntohton()
{
	WeaponNetTable.Clear();
	WeaponNetTable.Push(nullptr);
	TArray<PClassActor*> weapons;
	for (PClassActor* cls : AllActorClasses)
	{
		if (IsWeaponClass(cls)) weapons.Push(cls);
	}
	auto group = [](PClassActor* cls) {
		FActorInfo* info = ActorInfo(cls);
		const int filter = info != nullptr ? info->GameFilter : 0;
		if (filter == 0) return 1;
		return (filter & gameinfo.gametype) != 0 ? 0 : 2;
	};
	std::stable_sort(weapons.begin(), weapons.end(), [&](PClassActor* a, PClassActor* b) {
		const int ga = group(a);
		const int gb = group(b);
		if (ga != gb) return ga < gb;
		return strcasecmp(a->TypeName(), b->TypeName()) < 0;
	});
	for (PClassActor* cls : weapons) WeaponNetTable.Push(cls);
	RebuildNetIndex();
}

void Net_WriteWeapon(TArray<uint8_t>& out, PClassActor* type)
{
	const int* found = WeaponNetIndex.CheckKey(type);
	const int index = found != nullptr ? *found : 0;
	if (index < 128)
	{
		out.Push(uint8_t(index));
		return;
	}
	out.Push(uint8_t((index & 0x7F) | 0x80));
	out.Push(uint8_t(index >> 7));
}

PClassActor* Net_ReadWeapon(const uint8_t*& stream, const uint8_t* end)
{
	if (stream >= end) return nullptr;
	int index = *stream++;
	if (index & 0x80)
	{
		if (stream >= end) return nullptr;
		index = (*stream++ << 7) | (index & 0x7F);
	}
	return WeaponByIndex(index);
}

void P_WriteDemoWeaponsChunk(TArray<uint8_t>& out)
{
	const unsigned count = WeaponNetTable.Size();
	out.Push(uint8_t(count >> 8));
	out.Push(uint8_t(count));
	for (unsigned i = 1; i < count; i++)
	{
		const char* name = WeaponNetTable[i] != nullptr ? WeaponNetTable[i]->TypeName() : "";
		do out.Push(uint8_t(*name)); while (*name++ != 0);
	}
}

void P_ReadDemoWeaponsChunk(const uint8_t*& stream, const uint8_t* end)
{
	WeaponNetTable.Clear();
	WeaponNetTable.Push(nullptr);
	if (end - stream < 2)
	{
		stream = end;
		RebuildNetIndex();
		return;
	}
	const int count = (stream[0] << 8) | stream[1];
	stream += 2;
	// The demo is outside input: a name must end inside the chunk, and the
	// first that does not ends the table.
	for (int i = 1; i < count; i++)
	{
		const uint8_t* terminator = static_cast<const uint8_t*>(memchr(stream, 0, size_t(end - stream)));
		if (terminator == nullptr)
		{
			stream = end;
			break;
		}
		PClass* cls = terminator > stream ? PClass::FindClass(FName(reinterpret_cast<const char*>(stream), true)) : nullptr;
		WeaponNetTable.Push(cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? cls : nullptr);
		stream = terminator + 1;
	}
	RebuildNetIndex();
}

bool P_ReadSlotCommand(int command, int sender, const uint8_t*& stream, const uint8_t* end)
{
	int owner = sender;
	if (command == SLOTCMD_SETSLOTPNUM)
	{
		if (stream >= end) return false;
		owner = *stream++;
	}
	if (stream >= end) return false;
	const int slot = *stream++;
	TArray<PClassActor*> weapons;
	if (command == SLOTCMD_SETSLOT || command == SLOTCMD_SETSLOTPNUM)
	{
		if (stream >= end) return false;
		const int count = *stream++;
		for (int i = 0; i < count; i++)
		{
			if (stream >= end) return false;
			weapons.Push(Net_ReadWeapon(stream, end));
		}
	}
	else
	{
		if (stream >= end) return false;
		weapons.Push(Net_ReadWeapon(stream, end));
	}
	if (sender < 0 || sender >= MAXPLAYERS) return true;
	// Only the arbitrator sets the slots of another player, and only of a
	// bot in the game; any other peer could rewrite everyone's slots.
	if (command == SLOTCMD_SETSLOTPNUM &&
		(sender != Net_Arbitrator || owner >= MAXPLAYERS || !playeringame[owner] || players[owner].Bot == nullptr))
	{
		return true;
	}
	FWeaponSlots& slots = PlayerWeaponSlots[owner];
	const bool feedback = owner == consoleplayer;
	switch (command)
	{
	case SLOTCMD_ADDSLOTDEFAULT:
		slots.AddSlotDefault(slot, weapons[0], feedback);
		break;
	case SLOTCMD_ADDSLOT:
		slots.AddSlot(slot, weapons[0], feedback);
		break;
	default:
		if (slot >= NUM_WEAPON_SLOTS) break;
		slots.Slots[slot].Clear();
		for (PClassActor* weapon : weapons) slots.AddSlot(slot, weapon, feedback);
		break;
	}
	return true;
}

void P_AddSlotDefault(int player, int slot, int weapon, bool report)
{
	if (player < 0 || player >= MAXPLAYERS) return;
	PlayerWeaponSlots[player].AddSlotDefault(slot, WeaponByIndex(weapon), report);
}

void P_AddWeaponToSlot(int player, int slot, int weapon)
{
	if (player < 0 || player >= MAXPLAYERS) return;
	PlayerWeaponSlots[player].AddSlot(slot, WeaponByIndex(weapon), player == consoleplayer);
}

void P_ClearWeaponSlot(int player, int slot)
{
	if (player < 0 || player >= MAXPLAYERS || slot < 0 || slot >= NUM_WEAPON_SLOTS) return;
	PlayerWeaponSlots[player].Slots[slot].Clear();
}

namespace
{
void ApplyKeyConfCommand(FWeaponSlots& slots, const FKeyConfSlotCommand& command)
{
	if (command.Slot < 0 || command.Slot >= NUM_WEAPON_SLOTS) return;
	FWeaponSlot& slot = slots.Slots[command.Slot];
	if (command.AddDefault)
	{
		PClass* cls = command.Weapons.Size() > 0 ? PClass::FindClass(FName(command.Weapons[0].GetChars(), true)) : nullptr;
		if (IsWeaponClass(cls) && !slots.LocateWeapon(cls, nullptr, nullptr)) slot.AddWeapon(cls);
		return;
	}
	if (*setslotstrict) slot.Clear();
	for (const FString& name : command.Weapons) slot.AddWeapon(name.GetChars());
}

PClassActor* FindActorClass(const char* name)
{
	PClass* cls = PClass::FindClass(FName(name, true));
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? cls : nullptr;
}

void SendCommand(const TArray<uint8_t>& bytes)
{
	if (bytes.Size() > 0) Net_WriteBytes(&bytes[0], bytes.Size());
}

// Stores the command while KEYCONF runs, applies it while stored commands
// are played back; false when it is to be sent.
bool KeepOrPlayBack(bool addDefault, int slot, FCommandLine& argv, int firstWeapon)
{
	if (!KeyConfParsing && PlayingKeyConf == nullptr) return false;
	FKeyConfSlotCommand command;
	command.AddDefault = addDefault;
	command.Slot = slot;
	for (int i = firstWeapon; i < argv.argc(); i++) command.Weapons.Push(argv[i]);
	if (KeyConfParsing) KeyConfSlotCommands.Push(command);
	else ApplyKeyConfCommand(*PlayingKeyConf, command);
	return true;
}
} // namespace

void P_PlaybackKeyConfWeapons(FWeaponSlots* slots)
{
	if (slots == nullptr) return;
	for (const FKeyConfSlotCommand& command : KeyConfSlotCommands) ApplyKeyConfCommand(*slots, command);
}

CCMD(setslot)
{
	const int slot = argv.argc() > 1 ? atoi(argv[1]) : -1;
	// A negative slot would be sent for a slot that does not exist.
	if (argv.argc() < 2 || slot < 0 || slot >= NUM_WEAPON_SLOTS)
	{
		Printf("Usage: setslot [slot] [weapons]\nCurrent slot assignments:\n");
		if (consoleplayer >= 0 && consoleplayer < MAXPLAYERS) PlayerWeaponSlots[consoleplayer].PrintSettings();
		return;
	}
	if (KeepOrPlayBack(false, slot, argv, 2)) return;
	if (argv.argc() == 2) Printf("Slot %d cleared\n", slot);
	TArray<uint8_t> bytes;
	bytes.Push(SLOTCMD_SETSLOT);
	bytes.Push(uint8_t(slot));
	bytes.Push(uint8_t(argv.argc() - 2));
	for (int i = 2; i < argv.argc(); i++) Net_WriteWeapon(bytes, FindActorClass(argv[i]));
	SendCommand(bytes);
}

static void AddSlotCommand(FCommandLine& argv, bool addDefault)
{
	const char* name = addDefault ? "addslotdefault" : "addslot";
	if (argv.argc() != 3 || unsigned(atoi(argv[1])) >= unsigned(NUM_WEAPON_SLOTS))
	{
		Printf("Usage: %s <slot> <weapon>\n", name);
		return;
	}
	const int slot = atoi(argv[1]);
	PClassActor* type = FindActorClass(argv[2]);
	if (type == nullptr)
	{
		Printf("%s is not a weapon\n", argv[2]);
		return;
	}
	if (addDefault && KeepOrPlayBack(true, slot, argv, 2)) return;
	TArray<uint8_t> bytes;
	bytes.Push(addDefault ? SLOTCMD_ADDSLOTDEFAULT : SLOTCMD_ADDSLOT);
	bytes.Push(uint8_t(slot));
	Net_WriteWeapon(bytes, type);
	SendCommand(bytes);
}

CCMD(addslot)
{
	AddSlotCommand(argv, false);
}

CCMD(addslotdefault)
{
	AddSlotCommand(argv, true);
}

CCMD(weaponsection)
{
	if (argv.argc() > 1) WeaponSection = argv[1];
}
