#pragma once
// The players of a game: a fixed array, referred to by index.

#include <cstdint>

#include "common/audio/sound/sound_engine.h"
#include "world/tic_command.h"
#include "world/user_info.h"
#include "world/weapon_slots.h"
#include "objects/object_pointer.h"
#include "utility/fstring.h"
#include "utility/vectors.h"
#include "utility/name.h"
#include "console/cvars.h"

constexpr int MAXPLAYERS = 8;

class AActor;
class DObject;
class DBot;
class FSerializer;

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
	CF_NOCLIP = 0x1,
	CF_GODMODE = 0x2,
	// The pawn's horizontal motion is cancelled every tic.
	CF_NOVELOCITY = 0x4,
	CF_CHASECAM = 0x20,
	CF_FROZEN = 0x40,
	CF_ANUBIS = 0x400,
	CF_TOTALLYFROZEN = 0x1000,
	// Set while the local player's moves are predicted ahead of the game.
	CF_PREDICTING = 0x2000,
	// Bits that last one tic: set by the angle setters and scripts, cleared
	// before every think.
	// The view turns to a changed angle over the frames of the tic.
	CF_INTERPVIEW = 0x4000,
	// The same for the view angle offsets.
	CF_INTERPVIEWANGLES = 0x8000,
	CF_NOFOVINTERP = 0x10000,
	// A scaled turn waits in angleOffsetTargets for the view to apply.
	CF_SCALEDNOLERP = 0x20000,
	// The camera's view-position offset is not interpolated.
	CF_NOVIEWPOSINTERP = 0x40000,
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

// A player's user settings: one copy of each user-info variable.
using userinfo_t = FUserInfo;

struct player_t
{
	player_t() = default;
	// The layer list goes with the record; its strings and settings are its own.
	~player_t();
	player_t(const player_t&) = delete;
	player_t& operator=(const player_t&) = delete;
	// Gives this record everything of other, user settings and subtitle
	// included: a slot is reset by assigning it a fresh record.
	player_t& operator=(player_t&& other);

	void Serialize(FSerializer& arc);
	// Everything but the user settings and the subtitle; the weapon layers
	// move over only with copyPSprites.
	void CopyFrom(player_t& source, bool copyPSprites);
	size_t PropagateMark();
	void DestroyPSprites();

	void SetLogNumber(int num);
	void SetLogText(const char* text);
	void SetSubtitle(int num, FSoundID soundid);
	// The SpawnMask of the player's class, which map things it spawns.
	int GetSpawnClass();
	// Both act for the console player's record and go through the network.
	void SetFOV(float fov);
	void SendPitchLimits() const;
	// What the pitch-limit command does on every node: the bytes come from
	// peers, so each is held to 0..90 degrees.
	void SetPitchLimits(int up, int down);
	bool HasWeaponsInSlot(int slot) const;
	bool Resurrect();

	AActor* mo = nullptr;
	int playerstate = PST_LIVE;
	// The command the player gave for the current tic.
	ticcmd_t cmd;
	// The command as it came, before the scripts' think changed it.
	usercmd_t original_cmd;
	uint32_t original_oldbuttons = 0;
	userinfo_t userinfo;
	PClassActor* cls = nullptr;
	float DesiredFOV = 90.f;
	// The field of view in use, which follows DesiredFOV over a few tics.
	float FOV = 90.f;
	// The height of the view, moved with the view when the pawn goes
	// through a portal that changes heights.
	double viewz = 0;
	double viewheight = 0;
	// How fast the view height returns to the pawn's own after a landing or
	// a step, per tic.
	double deltaviewheight = 0;
	double bob = 0;
	// The player's own horizontal speed, apart from what pushes the pawn.
	TVector2<double> Vel{ 0, 0 };
	bool centering = false;
	uint8_t turnticks = 0;
	bool attackdown = false;
	bool usedown = false;
	uint32_t oldbuttons = 0;
	int health = 0;
	int inventorytics = 0;
	uint8_t CurrentPlayerClass = 0;
	// Frags against each player slot; the own slot counts suicides.
	int frags[MAXPLAYERS] = {};
	int fragcount = 0;
	int lastkilltime = 0;
	uint8_t multicount = 0;
	uint8_t spreecount = 0;
	uint16_t WeaponState = 0;
	AActor* ReadyWeapon = nullptr;
	// WP_NOCHANGE when no switch is pending.
	DObject* PendingWeapon = nullptr;
	// The head of the weapon sprite layers.
	DObject* psprites = nullptr;
	uint32_t cheats = 0;
	// Tics left of a time-freeze power; while it runs the player moves in a
	// frozen level.
	int timefreezer = 0;
	int16_t refire = 0;
	int16_t inconsistent = 0;
	bool waiting = false;
	int killcount = 0, itemcount = 0, secretcount = 0;
	// What hurting, poisoning and killing keep on the player.
	int damagecount = 0;
	uint32_t bonuscount = 0;
	int hazardcount = 0;
	int hazardinterval = 0;
	FName hazardtype = NAME_None;
	int poisoncount = 0;
	FName poisontype = NAME_None;
	FName poisonpaintype = NAME_None;
	// Who last poisoned the player, and who last hurt them.
	TObjPtr<AActor> poisoner{};
	TObjPtr<AActor> attacker{};
	int extralight = 0;
	// -1 is none for both: colormap 0 is a special colormap of its own (the
	// inverted one) and light level 0 a fixed dark view, so a record that
	// did not come from spawning would start with either.
	int16_t fixedcolormap = -1;
	int16_t fixedlightlevel = -1;
	int morphTics = 0;
	PClassActor* MorphedPlayerClass = nullptr;
	// How the current morph treats health (MRF_ bits).
	int MorphStyle = 0;
	PClassActor* MorphExitFlash = nullptr;
	AActor* PremorphWeapon = nullptr;
	int chickenPeck = 0;
	// Tics before the player may jump again.
	int jumpTics = 0;
	bool onground = false;
	// The pawn went through a teleporting line portal this tic: the renderer
	// does not draw the viewer's own body then.
	bool portalCrossMark = false;
	// The level time from which a dead player may respawn.
	int respawn_time = 0;
	// The actor whose view is shown; the pawn unless a camera took over.
	AActor* camera = nullptr;
	int air_finished = 0;
	FName LastDamageType = NAME_None;
	AActor* MUSINFOactor = nullptr;
	// Negative while no music change is pending.
	int8_t MUSINFOtics = 0;
	// May change the server settings in a network game.
	bool settings_controller = false;
	// 1 crouching down, -1 standing up, 0 neither.
	int8_t crouching = 0;
	int8_t crouchdir = 0;
	DBot* Bot = nullptr;
	float BlendR = 0, BlendG = 0, BlendB = 0, BlendA = 0;
	FString SoundClass;
	FString LogText;
	FString SubtitleText;
	int SubtitleCounter = 0;
	// Degrees; negative looks up.
	double MinPitch = 0;
	double MaxPitch = 0;
	// The share of the pawn's height left while crouching (1 standing, down
	// to 0.5), and how far the view and attacks sink with it (negative).
	double crouchfactor = 1;
	double crouchoffset = 0;
	// The view height the crouch took away (negative while crouched).
	double crouchviewdelta = 0;
	FWeaponSlots weapons;
	// The actor the player is in a dialogue with; weak, like actor relations.
	TObjPtr<AActor> ConversationNPC{};
	// The player's own body in that dialogue.
	TObjPtr<AActor> ConversationPC{};
	double ConversationNPCAngle = 0;
	bool ConversationFaceTalker = false;
	// Where the pawn last stood alive on a floor that does not hurt.
	TVector3<double> LastSafePos{ 0, 0, 0 };
	// Turns still to apply at the next think: pitch, yaw, roll.
	DRotator angleOffsetTargets{};
};

// The bot brain is a thinker (an object with a single base chain); until the
// bot roster declares its class, the record reaches its object header
// through this one cast.
inline DObject*& BotObject(DBot*& bot)
{
	return reinterpret_cast<DObject*&>(bot);
}

extern player_t players[MAXPLAYERS];
extern bool playeringame[MAXPLAYERS];

// The record's index in players; -1 for a record outside the array.
int PlayerSlotNumber(const player_t* player);
// Whether the archive (a file name without folders) is one of the games
// whose logs and conversations have their texts in the string table.
bool IsStrifeLogArchive(const char* file);

// The per-tic think of a player in the game, before the thinkers tick.
void P_PlayerThink(player_t* player);
// True when nothing the player does can move its pawn.
bool P_IsPlayerTotallyFrozen(const player_t* player);
// The damage of a hard landing, by the game's falling-damage rules.
void P_FallingDamage(AActor* actor);
// The pawn's idle animation, by its script.
void PlayIdle(AActor* actor);
// What the pawn's script think calls each tic.
void P_CheckMusicChange(player_t* player);
void P_CheckEnvironment(player_t* player);
void P_CheckUse(player_t* player);
// The renderers' replacement of a player's sprite and scale by skin and
// crouch state.
void P_CheckPlayerSprite(AActor* actor, int& spritenum, TVector2<double>& scale);
// Whether the pawn may draw the crouch sprite (a sprite number, 0 none).
bool SetupCrouchSprite(AActor* self, int crouchsprite);
// The death scream of a player or any actor using it.
void A_PlayerScream(AActor* self);

EXTERN_CVAR(Bool, cl_oldfreelooklimit)
