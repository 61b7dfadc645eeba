#pragma once
// Spawning players: the class a player plays, the flags of a player spawn,
// and the colours a player's body is drawn with.

struct FLevelLocals;
struct player_t;

// Flags of FLevelLocals::SpawnPlayer.
enum : int
{
	// A stand-in body (a voodoo doll): the player keeps its inventory, its
	// weapon sprites and its scripts.
	SPF_TEMPPLAYER = 1,
	// The weapon starts fully raised.
	SPF_WEAPONFULLYUP = 2,
};

// The map things the player's class spawns (its "SpawnMask"); 0, no
// restriction, when there are no player classes.
int PlayerSpawnClassBits(const player_t* player);

// Builds the player's translation from the class's colour range, the
// player's colour and the colour set the player chose.
void BuildPlayerTranslationFor(int playernum);

// The game flow's reset of a player record for a new life; SpawnPlayer runs
// it for a player being reborn or entering the level. Null: nothing is reset.
extern void (*PlayerRebornHandler)(FLevelLocals* level, int playernum);
