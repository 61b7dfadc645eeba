#pragma once
// The cheats a player's net commands run, on every node at the same tic.
// Console commands and typed words only send the requests; what a cheat
// gives or takes by name is decided by the player pawn's scripts.

#include "objects/object_pointer.h"
#include "objects/thinker.h"
#include "utility/fstring.h"

struct player_t;
class AActor;
class PClass;

// The numbers of cht_DoCheat, as the net command carries them. They are part
// of the network protocol and of demos: never renumber.
enum : int
{
	CHT_GOD = 0,
	CHT_NOCLIP = 1,
	CHT_NOTARGET = 2,
	CHT_CHAINSAW = 3,
	CHT_ALLWITHKEYS = 4,
	CHT_ALLWITHOUTKEYS = 5,
	CHT_POWERINVULNERABLE = 6,
	CHT_POWERSTRENGTH = 7,
	CHT_POWERINVISIBILITY = 8,
	CHT_POWERIRONFEET = 9,
	CHT_POWERALLMAP = 10,
	CHT_POWERLIGHTAMP = 11,
	CHT_POWERSHADOW = 12,
	CHT_POWERMASK = 13,
	CHT_POWERTARGETER = 14,
	CHT_MEDICAL = 15,
	CHT_AMMOSATCHEL = 16,
	CHT_UPGRADES = 17,
	CHT_GODWITHHEALTH = 18,
	CHT_MASSACRE = 19,
	CHT_CHASECAM = 20,
	CHT_FLY = 21,
	CHT_MORPH = 22,
	CHT_WEAPONLEVEL2 = 23,
	CHT_FULLHEALTH = 24,
	CHT_KEYS = 25,
	CHT_TAKEWEAPONS = 26,
	CHT_SUICIDE = 27,
	CHT_ALLARTIFACTS = 28,
	CHT_PUZZLEPIECES = 29,
	CHT_MDK = 30,
	CHT_ANUBIS = 31,
	CHT_LEADBOOTS = 32,
	CHT_HEALTHTRAINING = 33,
	CHT_SIGIL = 34,
	CHT_RESURRECT = 35,
	CHT_THAW = 36,
	CHT_FREEZE = 37,
	CHT_ARTIINVULNERABILITY = 38,
	CHT_ARTIINVISIBILITY = 39,
	CHT_ARTIHEALTH = 40,
	CHT_ARTISUPERHEALTH = 41,
	CHT_ARTITOMEOFPOWER = 42,
	CHT_ARTITORCH = 43,
	CHT_ARTITIMEBOMB = 44,
	CHT_ARTIEGG = 45,
	CHT_ARTIFLY = 46,
	CHT_ARTITELEPORT = 47,
	CHT_ARTIFACTS16 = 48,
	CHT_BUDDHA = 49,
	CHT_NOCLIP2 = 50,
	CHT_BUDDHA2 = 51,
	CHT_GOD2 = 52,
	CHT_MASSACRE2 = 53,
	// Numbers from here on are unknown to every node and do nothing.
	CHT_COUNT = 54,
};

// Applies the numbered cheat for the player and prints its message.
void cht_DoCheat(player_t* player, int cheat);
// These hand the work to the pawn's script virtuals CheatGive, CheatTake,
// CheatTakeInv and CheatTakeWeaps; without a pawn or the virtual they do
// nothing.
void cht_Give(player_t* player, const char* name, int amount);
void cht_Take(player_t* player, const char* name, int amount);
void cht_SetInv(player_t* player, const char* name, int amount, bool beyondMax);
void cht_Takeweaps(player_t* player);
// Morphs the player through the pawn's CheatMorph; the message to show,
// empty without a pawn or the virtual.
FString cht_Morph(player_t* player, PClass* morphClass, bool quickUndo);
// Leaves a DSuicider in the pawn's level that kills the pawn on its tick.
void cht_Suicide(player_t* player);
// The hitscan cheat: one shot along the pawn's facing that kills what it
// hits, with the named damage type. Not in deathmatch.
void cht_DoMDK(player_t* player, const char* damageType);

// Kills its pawn on its first tick and is gone: the kill waits for the
// thinkers' pass so that it happens inside a tic on every node, not in the
// middle of the net commands.
class DSuicider : public DThinker
{
	DECLARE_CLASS(DSuicider, DThinker)
public:
	static constexpr int SuiciderStatnum = StatnumDefault;

	TObjPtr<AActor> pawn;

	void Serialize(FSerializer& arc) override;
	void Tick() override;
};
