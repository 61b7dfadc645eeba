#pragma once
// The players of a game: a fixed array, referred to by index.

#include <cstdint>

#include "game/tic_command.h"
#include "objects/object_pointer.h"
#include "utility/fstring.h"
#include "utility/vectors.h"
#include "utility/name.h"

constexpr int MAXPLAYERS = 8;

class AActor;
class DObject;
class DBot;
class PClass;
using PClassActor = PClass;

// Player states.
enum : int
{
	PST_LIVE = 0,
	PST_DEAD = 1,
	PST_REBORN = 2,
	PST_ENTER = 3,
	PST_GONE = 4,
};

// Bits of player_t::cheats.
enum : uint32_t
{
	CF_GODMODE = 0x2,
	// The pawn's horizontal motion is cancelled every tic.
	CF_NOVELOCITY = 0x4,
	CF_CHASECAM = 0x20,
	CF_TOTALLYFROZEN = 0x1000,
	// Set while the local player's moves are predicted ahead of the game.
	CF_PREDICTING = 0x2000,
	// Killed by an extreme death: the body is gibbed, not just dead.
	CF_EXTREMELYDEAD = 0x400000,
	CF_BUDDHA2 = 0x1000000,
	CF_GODMODE2 = 0x2000000,
	CF_BUDDHA = 0x8000000,
	CF_NOCLIP2 = 0x40000000,
};

// Bits of player_t::MorphStyle.
enum : int
{
	MRF_ADDSTAMINA = 0x1,
	MRF_FULLHEALTH = 0x2,
};

// No team.
constexpr int TEAM_NONE = 255;

// A player's own copies of the user-info settings.
struct userinfo_t
{
	FString Name;
	int Team = TEAM_NONE;
	// Index into the loaded skins, as the player or a savegame gave it.
	int Skin = 0;
	// 0 male, 1 female, 2 neutral, 3 object.
	int Gender = 0;
	// The view bobs while flying.
	bool FViewBob = true;

	const char* GetName() const { return Name.GetChars(); }
	int GetGender() const { return Gender; }
	int GetSkin() const { return Skin; }
	int GetTeam() const { return Team; }
	bool GetFViewBob() const { return FViewBob; }
};

struct player_t
{
	AActor* mo = nullptr;
	// The actor whose view is shown; the pawn unless a camera took over.
	AActor* camera = nullptr;
	int playerstate = PST_LIVE;
	userinfo_t userinfo;
	// The command the player gave for the current tic.
	ticcmd_t cmd;
	DBot* Bot = nullptr;
	int health = 0;
	int killcount = 0, itemcount = 0, secretcount = 0;
	// The largest float until the pawn sets it.
	double viewheight = 0;
	// How fast the view height returns to the pawn's own after a landing or
	// a step, per tic.
	double deltaviewheight = 0;
	// The view height the crouch took away (negative while crouched).
	double crouchviewdelta = 0;
	// The share of the pawn's height left while crouching (1 standing, down
	// to 0.5), and how far the view and attacks sink with it (negative).
	double crouchfactor = 1;
	double crouchoffset = 0;
	// Tics before the player may jump again.
	int jumpTics = 0;
	// Tics left of a time-freeze power; while it runs the player moves in a
	// frozen level.
	int timefreezer = 0;
	// The weapon sprite layers' owner object, destroyed at shut-down.
	DObject* psprites = nullptr;
	uint32_t cheats = 0;
	// How the current morph treats health (MRF_ bits).
	int MorphStyle = 0;
	// Turns still to apply to the view, spread over the frames of one tic:
	// pitch, yaw, roll.
	DRotator angleOffsetTargets{};
	// May change the server settings in a network game.
	bool settings_controller = false;
	float DesiredFOV = 90.f;
	// The field of view in use, which follows DesiredFOV over a few tics.
	float FOV = 90.f;
	// Degrees; negative looks up.
	double MinPitch = 0;
	double MaxPitch = 0;
	bool centering = false;
	// 1 crouching down, -1 standing up, 0 neither.
	int8_t crouching = 0;
	int8_t crouchdir = 0;
	// The actor the player is in a dialogue with; weak, like actor relations.
	TObjPtr<AActor> ConversationNPC{};
	// The player's own body in that dialogue.
	TObjPtr<AActor> ConversationPC{};
	// Who last poisoned the player, and who last hurt them.
	TObjPtr<AActor> poisoner{};
	TObjPtr<AActor> attacker{};

	// What hurting, poisoning and killing keep on the player.
	int damagecount = 0;
	FName LastDamageType = NAME_None;
	int poisoncount = 0;
	FName poisontype = NAME_None;
	FName poisonpaintype = NAME_None;
	// Frags against each player slot; the own slot counts suicides.
	int frags[MAXPLAYERS] = {};
	int fragcount = 0;
	uint8_t spreecount = 0;
	uint8_t multicount = 0;
	int lastkilltime = 0;
	// The level time from which a dead player may respawn.
	int respawn_time = 0;
	int extralight = 0;
	// The player's own horizontal speed, apart from what pushes the pawn.
	TVector2<double> Vel{ 0, 0 };
	// The height of the view, moved with the view when the pawn goes
	// through a portal that changes heights.
	double viewz = 0;
	// The pawn went through a teleporting line portal this tic: the renderer
	// does not draw the viewer's own body then.
	bool portalCrossMark = false;
	// The index into the player classes this player plays, and the class
	// itself once a pawn was spawned for it (null until then).
	int CurrentPlayerClass = 0;
	PClassActor* cls = nullptr;
	// The mission log, as a text or a "$" string-table key.
	FString LogText;
	// The buttons of the previous tic; all ones on a new pawn, so a button
	// held through a respawn does not fire on its first tic.
	uint32_t oldbuttons = 0;
	uint32_t original_oldbuttons = 0;
	// Attack and use have been released since the last time they acted.
	bool attackdown = false;
	bool usedown = false;
	AActor* ReadyWeapon = nullptr;
	AActor* PendingWeapon = nullptr;
	// Where the pawn last stood on safe ground; saved as "lastsafepos".
	TVector3<double> LastSafePos{ 0, 0, 0 };
};

extern player_t players[MAXPLAYERS];
extern bool playeringame[MAXPLAYERS];

// True when nothing the player does can move its pawn.
bool P_IsPlayerTotallyFrozen(const player_t* player);
// The damage a player takes for a hard landing (nothing until the player's
// thinking supplies the rules), and the pawn's idle animation.
void P_FallingDamage(AActor* actor);
void PlayIdle(AActor* actor);
