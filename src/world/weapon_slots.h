#pragma once
// Weapon slots: the ten ordered lists of weapon classes that weapon
// selection walks, their filling from classes and game defaults, and the
// weapon numbering that slot commands and demos carry.

#include <cstdint>

#include "console/cvars.h"
#include "world/states.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class AActor;
class FConfigFile;

// A weapon-slot command met while KEYCONF runs, kept parsed so that it can
// be played back once the player classes are known. Keeping the text and
// running it again would let a weapon name holding ';' run a second command
// outside KEYCONF's limits.
struct FKeyConfSlotCommand
{
	bool AddDefault = false; // addslotdefault; setslot otherwise
	int Slot = 0;
	TArray<FString> Weapons;
};
extern TArray<FKeyConfSlotCommand> KeyConfSlotCommands;

EXTERN_CVAR(Bool, setslotstrict)

constexpr int NUM_WEAPON_SLOTS = 10;

struct SlotEntry
{
	PClassActor* WeaponClass = nullptr;
	int Position = 0;
};

class FWeaponSlot
{
public:
	bool AddWeapon(PClassActor* type);
	bool AddWeapon(const char* name);
	void AddWeaponList(const char* list, bool clear);
	int LocateWeapon(PClassActor* type) const;
	void SetInitialPositions();
	void Sort();
	void Clear() { Weapons.Clear(); }
	int Size() const { return int(Weapons.Size()); }
	PClassActor* GetWeapon(int index) const { return unsigned(index) < Weapons.Size() ? Weapons[index].WeaponClass : nullptr; }
	bool operator==(const FWeaponSlot& other) const;

	TArray<SlotEntry> Weapons;
};

class FWeaponSlots
{
public:
	void Clear();
	bool LocateWeapon(PClassActor* type, int* slot, int* index) const;
	int AddDefaultWeapon(int slot, PClassActor* type);
	void AddSlot(int slot, PClassActor* type, bool feedback);
	void AddSlotDefault(int slot, PClassActor* type, bool feedback);
	void AddExtraWeapons();
	void SetFromGameInfo();
	// The player class's own slot lists (its "Slot" variable), replacing
	// whatever the slots held.
	void SetFromPlayer(PClassActor* playerclass);
	void StandardSetup(PClassActor* playerclass);
	// The local user's changes: KEYCONF's slot commands, then the
	// configuration's weapon section of the class.
	void LocalSetup(PClassActor* playerclass);
	// Replaces the slots the section "<section>.Weapons" names; returns how
	// many it replaced.
	int RestoreSlots(FConfigFile* config, const char* section);
	// Sends a set-slot command for every slot that differs from other's.
	void SendDifferences(int playernum, const FWeaponSlots& other);
	void PrintSettings() const;
	// Fills the slots of the pawn's player (when the pawn is that player's
	// current one) and, for the local player or a bot the arbitrator runs,
	// sends the local changes to every node.
	static void SetupWeaponSlots(AActor* pawn);

	FWeaponSlot Slots[NUM_WEAPON_SLOTS];
};

class FWeaponSlots;
// The slots the stored KEYCONF commands change while they are played back.
extern FWeaponSlots* PlayingKeyConf;
extern FString WeaponSection;
void P_PlaybackKeyConfWeapons(FWeaponSlots* slots);

// Network numbering of the weapon classes; entry 0 is always null.
extern TArray<PClassActor*> WeaponNetTable;
extern TMap<PClassActor*, int> WeaponNetIndex;
void P_SetupWeapons_ntohton();
// One or two bytes, as slot commands carry a weapon.
void Net_WriteWeapon(TArray<uint8_t>& out, PClassActor* type);
// Null for an index beyond the table or a stream that ends early.
PClassActor* Net_ReadWeapon(const uint8_t*& stream, const uint8_t* end);
void P_WriteDemoWeaponsChunk(TArray<uint8_t>& out);
// Replaces the numbering from a demo's WEAP chunk ending at end.
void P_ReadDemoWeaponsChunk(const uint8_t*& stream, const uint8_t* end);

// The slot commands on the wire.
enum
{
	SLOTCMD_ADDSLOTDEFAULT = 55,
	SLOTCMD_ADDSLOT = 56,
	SLOTCMD_SETSLOT = 57,
	SLOTCMD_SETSLOTPNUM = 67,
};
// Applies one slot command whose body starts at stream, sent by sender, and
// moves stream past it; false when the body is cut short.
bool P_ReadSlotCommand(int command, int sender, const uint8_t*& stream, const uint8_t* end);

