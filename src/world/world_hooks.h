#pragma once
// What the world's code asks of the game flow and the presentation above it:
// the end of the level, the announcer and the views that follow from play.
// The game fills the entries at start-up (G_InstallWorldHooks); an empty
// entry does nothing, as in the tests of the world's own layers.

#include "utility/fstring.h"

class AActor;
struct FLevelLocals;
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
	// Ends the level normally toward the next map (a frag limit reached, a
	// boss's death, an exit special).
	void (*ExitLevel)(FLevelLocals* level, int position, bool keepFacing);
	// Ends the level toward its secret exit map.
	void (*SecretExitLevel)(FLevelLocals* level, int position);
	// Leaves the level for the named map (null: the end of the game) at the
	// start position; flags as FLevelLocals::ChangeLevel, nextSkill -1 keeps
	// the skill.
	void (*ChangeLevel)(FLevelLocals* level, const char* levelName, int position, int flags, int nextSkill);
	// label names the string-table text of the message.
	void (*KillMessage)(EKillMessage kind, const char* label, AActor* victim, AActor* killer);
	// The announcer's line for a player's kill or telefrag; true when it took
	// the obituary over.
	bool (*AnnounceKill)(AActor* killer, AActor* victim, bool telefrag);
	// A single player died without a save to go back to: the map starts
	// over as a new game.
	void (*RestartMap)(const char* mapname);
	// The actor the console player watched died: the automap closes.
	void (*ConsoleViewDied)();
	// The free-look rules changed: the sky may stretch differently now.
	void (*FreelookChanged)();
	// A script gave the level other sky textures.
	void (*SkyChanged)(FLevelLocals* level);
	// The pitch limit setting changed: a game the user plays sends the
	// console player's new limits.
	void (*PitchLimitChanged)();
};

extern FWorldHooks WorldHooks;
