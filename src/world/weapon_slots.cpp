#include "world/weapon_slots.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/config_file.h"
#include "console/dispatch.h"
#include "console/keyconf.h"
#include "world/world_state.h"
#include "world/net_command_stream.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/player.h"
#include "utility/printf.h"

TArray<FKeyConfSlotCommand> KeyConfSlotCommands;
FWeaponSlots* PlayingKeyConf = nullptr;
FString WeaponSection;
TArray<PClassActor*> WeaponNetTable;
TMap<PClassActor*, int> WeaponNetIndex;

// A KEYCONF "setslot" replaces the slot's weapons rather than adding to them;
// add-ons written for the older additive behaviour turn it off.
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

// A slot command carries its weapon count in one byte.
constexpr unsigned MaxSentWeapons = 255;

void PushSetSlot(TArray<uint8_t>& bytes, int playernum, int slot, const FWeaponSlot& weapons)
{
	if (playernum == consoleplayer)
	{
		bytes.Push(SLOTCMD_SETSLOT);
	}
	else
	{
		bytes.Push(SLOTCMD_SETSLOTPNUM);
		bytes.Push(uint8_t(playernum));
	}
	bytes.Push(uint8_t(slot));
	const unsigned count = std::min(unsigned(weapons.Size()), MaxSentWeapons);
	bytes.Push(uint8_t(count));
	for (unsigned i = 0; i < count; i++) Net_WriteWeapon(bytes, weapons.Weapons[i].WeaponClass);
}

// Entry i of the class's ten-name "Slot" variable; None when the class has
// no variable of that shape.
FName PlayerSlotName(PClassActor* playerclass, int slot)
{
	if (playerclass == nullptr) return NAME_None;
	PSymbol* symbol = playerclass->FindSymbol(FName("Slot"), true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField))) return NAME_None;
	PField* field = static_cast<PField*>(symbol);
	if (!field->Type->isArray()) return NAME_None;
	auto* array = static_cast<PArray*>(field->Type);
	if (array->Element != BuiltinName || array->Count < unsigned(NUM_WEAPON_SLOTS)) return NAME_None;
	AActor* defaults = GetDefaultByType(playerclass);
	if (defaults == nullptr) return NAME_None;
	const auto* base = static_cast<const uint8_t*>(defaults->ScriptVar(FName("Slot"), nullptr));
	return *reinterpret_cast<const FName*>(base + size_t(slot) * array->Stride);
}

// The slot of "Weapon"'s script virtual CheckAddToSlots, looked up once per
// class registry; the registry's shut-down clears the mark so that a new
// registry is looked up again.
VMFunction* CheckAddToSlotsLookedUp = nullptr;
uint32_t CheckAddToSlotsSlot = 0xFFFFFFFFu;

VMFunction* CheckAddToSlotsOf(PClassActor* cls)
{
	if (CheckAddToSlotsLookedUp == nullptr)
	{
		CheckAddToSlotsSlot = GetVirtualIndex(WeaponBaseClass(), "CheckAddToSlots");
		// Any non-null value marks the lookup as done; it is never called.
		CheckAddToSlotsLookedUp = reinterpret_cast<VMFunction*>(&CheckAddToSlotsSlot);
		PClass::FunctionPtrList.Push(&CheckAddToSlotsLookedUp);
	}
	return CheckAddToSlotsSlot < cls->Virtuals.Size() ? cls->Virtuals[CheckAddToSlotsSlot] : nullptr;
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
	for (PClassActor* cls : AllActorClasses)
	{
		if (!IsWeaponClass(cls) || LocateWeapon(cls, nullptr, nullptr)) continue;
		VMFunction* function = CheckAddToSlotsOf(cls);
		if (function == nullptr) continue;
		// The script answers the slot and a priority as a double; the
		// position keeps the priority's fraction in 16 bits.
		int slot = -1;
		double priority = 0;
		VMValue param(static_cast<DObject*>(GetDefaultByType(cls)));
		VMReturn results[2] = { VMReturn(&slot), VMReturn(&priority) };
		VMCall(function, &param, 1, results, 2);
		if (slot >= 0 && slot < NUM_WEAPON_SLOTS)
			Slots[slot].Weapons.Push(SlotEntry{ cls, int(priority * 65536) });
	}
	for (FWeaponSlot& slot : Slots) slot.Sort();
}

void FWeaponSlots::SetFromPlayer(PClassActor* playerclass)
{
	Clear();
	for (int i = 0; i < NUM_WEAPON_SLOTS; i++)
	{
		const FName names = PlayerSlotName(playerclass, i);
		if (names != NAME_None) Slots[i].AddWeaponList(names.GetChars(), false);
	}
}

void FWeaponSlots::StandardSetup(PClassActor* playerclass)
{
	SetFromPlayer(playerclass);
	AddExtraWeapons();
	SetFromGameInfo();
}

// A player's weapon slots as this user set them: the KEYCONF weapon commands
// played back, then the configuration's slots of the player class, or of
// the game when the class has none.
void FWeaponSlots::LocalSetup(PClassActor* playerclass)
{
	PlayingKeyConf = this;
	P_PlaybackKeyConfWeapons(this);
	PlayingKeyConf = nullptr;
	FConfigFile* config = KeyConfHooks.userConfig != nullptr ? KeyConfHooks.userConfig() : nullptr;
	if (config == nullptr || playerclass == nullptr) return;
	if (WeaponSection.IsEmpty())
	{
		RestoreSlots(config, playerclass->TypeName());
		return;
	}
	FString section = WeaponSection;
	section += '.';
	section += playerclass->TypeName();
	if (RestoreSlots(config, section.GetChars()) == 0) RestoreSlots(config, WeaponSection.GetChars());
}

int FWeaponSlots::RestoreSlots(FConfigFile* config, const char* section)
{
	if (config == nullptr) return 0;
	FString sectionName = section;
	sectionName += ".Weapons";
	if (!config->SetSection(sectionName.GetChars())) return 0;
	int restored = 0;
	const char* key;
	const char* value;
	while (config->NextInSection(key, value))
	{
		if (strncasecmp(key, "Slot[", 5) != 0 || key[5] < '0' || key[5] > '9' || key[6] != ']' || key[7] != 0) continue;
		Slots[key[5] - '0'].AddWeaponList(value, true);
		restored++;
	}
	return restored;
}

void FWeaponSlots::SendDifferences(int playernum, const FWeaponSlots& other)
{
	TArray<uint8_t> bytes;
	for (int i = 0; i < NUM_WEAPON_SLOTS; i++)
	{
		if (Slots[i] == other.Slots[i]) continue;
		PushSetSlot(bytes, playernum, i, Slots[i]);
	}
	if (bytes.Size() > 0) Net_WriteBytes(&bytes[0], bytes.Size());
}

void FWeaponSlots::SetupWeaponSlots(AActor* pawn)
{
	if (pawn == nullptr || pawn->player == nullptr || pawn->player->mo != pawn) return;
	player_t* player = pawn->player;
	const int playernum = int(player - players);
	if (playernum < 0 || playernum >= MAXPLAYERS) return;
	FWeaponSlots& weapons = players[playernum].weapons;
	PClassActor* playerclass = pawn->GetClass();
	weapons.StandardSetup(playerclass);
	const bool isBot = player->Bot != nullptr;
	if (playernum != consoleplayer && !(isBot && consoleplayer == Net_Arbitrator)) return;
	FWeaponSlots local = weapons;
	if (isBot) P_PlaybackKeyConfWeapons(&local);
	else local.LocalSetup(playerclass);
	local.SendDifferences(playernum, weapons);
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

namespace
{
// A weapon index cut after its first byte would read as null and leave the
// rest of the command to be taken for the next one.
bool WholeWeaponAhead(const uint8_t* stream, const uint8_t* end)
{
	if (stream >= end) return false;
	return (*stream & 0x80) == 0 || end - stream >= 2;
}
} // namespace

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
			if (!WholeWeaponAhead(stream, end)) return false;
			weapons.Push(Net_ReadWeapon(stream, end));
		}
	}
	else
	{
		if (!WholeWeaponAhead(stream, end)) return false;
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
	FWeaponSlots& slots = players[owner].weapons;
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
		if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS) return;
		AActor* pawn = players[consoleplayer].mo;
		if (pawn != nullptr)
		{
			FConfigFile* config = KeyConfHooks.userConfig != nullptr ? KeyConfHooks.userConfig() : nullptr;
			const char* path = config != nullptr ? config->GetPathName() : "";
			Printf("\034HAdd the following to \034I%s\034H to retain these bindings:\n\034-[", path);
			if (!WeaponSection.IsEmpty()) Printf("%s.", WeaponSection.GetChars());
			Printf("%s.Weapons]\n", pawn->GetClass()->TypeName());
		}
		players[consoleplayer].weapons.PrintSettings();
		return;
	}
	if (KeepOrPlayBack(false, slot, argv, 2)) return;
	if (argv.argc() == 2) Printf("Slot %d cleared\n", slot);
	TArray<uint8_t> bytes;
	bytes.Push(SLOTCMD_SETSLOT);
	bytes.Push(uint8_t(slot));
	const int count = std::min(argv.argc() - 2, int(MaxSentWeapons));
	bytes.Push(uint8_t(count));
	for (int i = 2; i < 2 + count; i++) Net_WriteWeapon(bytes, FindActorClass(argv[i]));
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


VELMOR_NATIVE_DIRECT(FWeaponSlots, SetupWeaponSlots, FWeaponSlots::SetupWeaponSlots)
{
	if (paramCount < 1 || param[0].a == nullptr) NullParam("\"pawn\"");
	FWeaponSlots::SetupWeaponSlots(static_cast<AActor*>(param[0].a));
	return 0;
}

VELMOR_NATIVE(FWeaponSlots, LocateWeapon)
{
	VELMOR_NATIVE_SELF(FWeaponSlots);
	int slot = 0;
	int index = 0;
	const bool found = self->LocateWeapon(paramCount > 1 ? static_cast<PClassActor*>(param[1].a) : nullptr, &slot, &index);
	if (returnCount >= 1) ret[0].SetInt(found);
	if (returnCount >= 2) ret[1].SetInt(slot);
	if (returnCount >= 3) ret[2].SetInt(index);
	return std::min(returnCount, 3);
}

VELMOR_NATIVE(FWeaponSlots, GetWeapon)
{
	VELMOR_NATIVE_SELF(FWeaponSlots);
	const unsigned slot = unsigned(paramCount > 1 ? param[1].i : -1);
	const int index = paramCount > 2 ? param[2].i : -1;
	PClassActor* weapon = slot < unsigned(NUM_WEAPON_SLOTS) ? self->Slots[slot].GetWeapon(index) : nullptr;
	return NativeReturnPointer(ret, returnCount, weapon);
}

VELMOR_NATIVE(FWeaponSlots, SlotSize)
{
	VELMOR_NATIVE_SELF(FWeaponSlots);
	const unsigned slot = unsigned(paramCount > 1 ? param[1].i : -1);
	return NativeReturnInt(ret, returnCount, slot < unsigned(NUM_WEAPON_SLOTS) ? self->Slots[slot].Size() : 0);
}
