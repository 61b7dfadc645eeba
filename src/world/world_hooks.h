#pragma once
// What the world's code asks of the game flow and the presentation above it,
// which lie above the world's layers: the display of a hub change, a restart
// after a death, and the announcer of kills; and of the level's data, which includes the world's records and so
// is reached from them only through here: the sky set-up. The game fills
// its entries at start-up (game/hook_fills.cpp), the level its own
// (level/hook_fills.cpp); an empty entry does nothing, as in the tests of
// the world's own layers.

#include "utility/fstring.h"

class AActor;
struct player_t;

// The deathmatch kill messages: spoken by the announcer when it has a line
// for them, shown over the view otherwise.
enum class EKillMessage
{
	Spree,
	SpreeOver,
	SpreeKillSelf,
	MultiKill,
};

struct FWorldHooks
{
	// A change to another level of the same hub: the display shows the
	// teleport icon over its next frame and, with skipWipe (no intermission
	// between the two levels), starts no wipe.
	void (*ShowHubTravel)(bool skipWipe);
	// A single player died without a save to go back to: the map starts
	// over as a new game (G_InitNew).
	void (*RestartMap)(const char* mapname);
	// The free-look rules (dmflags) changed: the sky may stretch
	// differently now (R_InitSkyMap; filled by level/sky_setup.cpp).
	void (*FreelookChanged)();
	// The game's announcer. label names the string-table text of the
	// message.
	void (*KillMessage)(EKillMessage kind, const char* label, AActor* victim, AActor* killer);
	// The announcer's line for a player's kill or telefrag; true when it took
	// the obituary over.
	bool (*AnnounceKill)(AActor* killer, AActor* victim, bool telefrag);
};

extern FWorldHooks WorldHooks;
