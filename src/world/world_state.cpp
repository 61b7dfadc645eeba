#include "world/world_state.h"

#include "world/demo_version.h"
#include "world/world_hooks.h"

#include "world/net_command_stream.h"
#include "world/player.h"

FLevelLocals* currentVMLevel = nullptr;
bool savegamerestore = false;

gameaction_t gameaction = ga_nothing;
FString savegamefile;
FString savedescription;
FString savename;
FString LastSavegameName;
FString newdemoname;
FString newdemomap;
int NextSkill = -1;

bool multiplayer = false;
bool demorecording = false;
bool demoplayback = false;
int demover = 0;
bool usergame = false;

// Read by the autosave requests: 2 and above turn autosaves off, and a
// rotation of 0 slots makes none.
CVAR(Int, disableautosave, 0, Archived)
CUSTOM_CVAR(Int, autosavecount, 4, Archived)
{
	if (self < 0)
	{
		self = 0;
	}
}

int LocalViewAngle = 0;
int LocalViewPitch = 0;
bool KeyboardTurnedView = false;
bool InterpolationSuspended = false;
int consoleplayer = 0;
int Net_Arbitrator = 0;
int maketic = 0;
bool singletics = false;
int ticdup = 1;
int gametic = 0;
FILE* debugfile = nullptr;
bool batchrun = false;
bool automapactive = false;
bool viewactive = true;

void AM_Stop()
{
	automapactive = false;
	viewactive = true;
}
int BaseGameLastFile = -1;

int PlayerClassChoice[8];

FWorldHooks WorldHooks;

CUSTOM_CVAR(Int, dmflags, 0, ServerInfo | NoInitialCallback)
{
	if (WorldHooks.FreelookChanged != nullptr) WorldHooks.FreelookChanged();
	// Free look just went away: nobody may stay looking up or down.
	if (self & 0x40000)
		Net_WriteInt8(NETCMD_CENTERVIEW);
}
// Non-zero in a deathmatch game; -deathmatch and -altdeath set it.
CVAR(Int, deathmatch, 0, ServerInfo)
FLAGCVAR(sv_monsterrespawn, dmflags, DF_MONSTERS_RESPAWN)
FLAGCVAR(sv_fastmonsters, dmflags, DF_FAST_MONSTERS)
CUSTOM_CVAR(Int, dmflags2, 0, ServerInfo | NoInitialCallback)
{
	// Spying refused: every view goes back to its own pawn.
	if ((self & 0x100000) == 0)
		return;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && players[i].camera != players[i].mo)
			players[i].camera = players[i].mo;
	}
}
FLAGCVAR(sv_chasecam, dmflags2, 0x200000)
FLAGCVAR(sv_doubleammo, dmflags2, DF2_YES_DOUBLEAMMO)
CVAR(Int, infighting, 0, ServerInfo)

// The remaining bits of the three words, by the names the menus and the
// console use.
FLAGCVAR(sv_nohealth, dmflags, 0x1u)
FLAGCVAR(sv_noitems, dmflags, 0x2u)
FLAGCVAR(sv_weaponstay, dmflags, 0x4u)
FLAGCVAR(sv_oldfalldamage, dmflags, 0x8u)
FLAGCVAR(sv_falldamage, dmflags, 0x10u)
FLAGCVAR(sv_samelevel, dmflags, 0x40u)
FLAGCVAR(sv_spawnfarthest, dmflags, 0x80u)
FLAGCVAR(sv_forcerespawn, dmflags, 0x100u)
FLAGCVAR(sv_noarmor, dmflags, 0x200u)
FLAGCVAR(sv_noexit, dmflags, 0x400u)
FLAGCVAR(sv_infiniteammo, dmflags, 0x800u)
FLAGCVAR(sv_nomonsters, dmflags, 0x1000u)
FLAGCVAR(sv_itemrespawn, dmflags, 0x4000u)
FLAGCVAR(sv_nojump, dmflags, 0x10000u)
FLAGCVAR(sv_allowjump, dmflags, 0x20000u)
FLAGCVAR(sv_nofreelook, dmflags, 0x40000u)
FLAGCVAR(sv_allowfreelook, dmflags, 0x80000u)
FLAGCVAR(sv_nofov, dmflags, 0x100000u)
FLAGCVAR(sv_noweaponspawn, dmflags, 0x200000u)
FLAGCVAR(sv_nocrouch, dmflags, 0x400000u)
FLAGCVAR(sv_allowcrouch, dmflags, 0x800000u)
FLAGCVAR(sv_cooploseinventory, dmflags, 0x1000000u)
FLAGCVAR(sv_cooplosekeys, dmflags, 0x2000000u)
FLAGCVAR(sv_cooploseweapons, dmflags, 0x4000000u)
FLAGCVAR(sv_cooplosearmor, dmflags, 0x8000000u)
FLAGCVAR(sv_cooplosepowerups, dmflags, 0x10000000u)
FLAGCVAR(sv_cooploseammo, dmflags, 0x20000000u)
FLAGCVAR(sv_coophalveammo, dmflags, 0x40000000u)
FLAGCVAR(sv_instantreaction, dmflags, 0x80000000u)
MASKCVAR(sv_crouch, dmflags, 0xC00000)
MASKCVAR(sv_jump, dmflags, 0x30000)
MASKCVAR(sv_fallingdamage, dmflags, 0x18)
MASKCVAR(sv_freelook, dmflags, 0xC0000)
FLAGCVAR(sv_weapondrop, dmflags2, 0x2u)
FLAGCVAR(sv_noteamswitch, dmflags2, 0x10u)
FLAGCVAR(sv_degeneration, dmflags2, 0x80u)
FLAGCVAR(sv_nobfgaim, dmflags2, 0x100u)
FLAGCVAR(sv_barrelrespawn, dmflags2, 0x200u)
FLAGCVAR(sv_respawnprotect, dmflags2, 0x400u)
FLAGCVAR(sv_samespawnspot, dmflags2, 0x1000u)
FLAGCVAR(sv_keepfrags, dmflags2, 0x2000u)
FLAGCVAR(sv_norespawn, dmflags2, 0x4000u)
FLAGCVAR(sv_losefrag, dmflags2, 0x8000u)
FLAGCVAR(sv_infiniteinventory, dmflags2, 0x10000u)
FLAGCVAR(sv_killallmonsters, dmflags2, 0x20000u)
FLAGCVAR(sv_noautomap, dmflags2, 0x40000u)
FLAGCVAR(sv_noautomapallies, dmflags2, 0x80000u)
FLAGCVAR(sv_disallowspying, dmflags2, 0x100000u)
FLAGCVAR(sv_disallowsuicide, dmflags2, 0x400000u)
FLAGCVAR(sv_noautoaim, dmflags2, 0x800000u)
FLAGCVAR(sv_dontcheckammo, dmflags2, 0x1000000u)
FLAGCVAR(sv_killbossmonst, dmflags2, 0x2000000u)
FLAGCVAR(sv_nocountendmonst, dmflags2, 0x4000000u)
FLAGCVAR(sv_respawnsuper, dmflags2, 0x8000000u)
FLAGCVAR(sv_nothingspawn, dmflags2, 0x10000000u)
FLAGCVAR(sv_alwaysspawnmulti, dmflags2, 0x20000000u)
FLAGCVAR(sv_novertspread, dmflags2, 0x40000000u)
FLAGCVAR(sv_noextraammo, dmflags2, 0x80000000u)
// Deathmatch ends the level at this many frags (0: never); teamplay puts
// the players into teams.
CVAR(Int, fraglimit, 0, ServerInfo)
// Minutes a deathmatch level lasts, 0 without a limit.
CVAR(Float, timelimit, 0.0, ServerInfo)
CVAR(Bool, teamplay, false, ServerInfo)
CVAR(Int, dmflags3, 0, ServerInfo | NoInitialCallback)
FLAGCVAR(sv_noplayerclip, dmflags3, 0x1u)
FLAGCVAR(sv_coopsharekeys, dmflags3, 0x2u)
FLAGCVAR(sv_localitems, dmflags3, 0x4u)
FLAGCVAR(sv_nolocaldrops, dmflags3, 0x8u)
FLAGCVAR(sv_nocoopitems, dmflags3, 0x10u)
FLAGCVAR(sv_nocoopthings, dmflags3, 0x20u)
FLAGCVAR(sv_rememberlastweapon, dmflags3, 0x40u)
FLAGCVAR(sv_pistolstart, dmflags3, 0x80u)
