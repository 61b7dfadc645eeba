// The player record itself: copying, the collector's marking, its slot in
// the table, whether the game's logs are table texts, and the record's end.

#include "world/player.h"

#include <strings.h>

#include "console/cvars.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "world/actor.h"

player_t players[MAXPLAYERS];
bool playeringame[MAXPLAYERS];

bool IsStrifeLogArchive(const char* file)
{
	return file != nullptr &&
		(!strcasecmp(file, "STRIFE0.WAD") || !strcasecmp(file, "STRIFE1.WAD") || !strcasecmp(file, "SVE.WAD"));
}

int PlayerSlotNumber(const player_t* player)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (&players[i] == player)
		{
			return i;
		}
	}
	return -1;
}

player_t::~player_t()
{
	DestroyPSprites();
}

player_t& player_t::operator=(player_t&& other)
{
	if (&other == this)
	{
		return *this;
	}
	CopyFrom(other, true);
	userinfo.TransferFrom(other.userinfo);
	SubtitleText = other.SubtitleText;
	SubtitleCounter = other.SubtitleCounter;
	portalCrossMark = other.portalCrossMark;
	return *this;
}

void player_t::DestroyPSprites()
{
	// Each layer unlinks itself from the list as it is destroyed; an object
	// that does not (or is destroyed already) ends the walk.
	while (psprites != nullptr)
	{
		DObject* head = psprites;
		if (head->Flags & FlagDestroyed)
		{
			break;
		}
		head->Destroy();
		if (psprites == head)
		{
			break;
		}
	}
	psprites = nullptr;
}

void player_t::CopyFrom(player_t& p, bool copyPSprites)
{
	mo = p.mo;
	playerstate = p.playerstate;
	cmd = p.cmd;
	original_cmd = p.original_cmd;
	original_oldbuttons = p.original_oldbuttons;
	cls = p.cls;
	DesiredFOV = p.DesiredFOV;
	FOV = p.FOV;
	viewz = p.viewz;
	viewheight = p.viewheight;
	deltaviewheight = p.deltaviewheight;
	bob = p.bob;
	Vel = p.Vel;
	centering = p.centering;
	turnticks = p.turnticks;
	attackdown = p.attackdown;
	usedown = p.usedown;
	oldbuttons = p.oldbuttons;
	health = p.health;
	inventorytics = p.inventorytics;
	CurrentPlayerClass = p.CurrentPlayerClass;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		frags[i] = p.frags[i];
	}
	fragcount = p.fragcount;
	lastkilltime = p.lastkilltime;
	multicount = p.multicount;
	spreecount = p.spreecount;
	WeaponState = p.WeaponState;
	ReadyWeapon = p.ReadyWeapon;
	PendingWeapon = p.PendingWeapon;
	cheats = p.cheats;
	timefreezer = p.timefreezer;
	refire = p.refire;
	inconsistent = p.inconsistent;
	waiting = p.waiting;
	killcount = p.killcount;
	itemcount = p.itemcount;
	secretcount = p.secretcount;
	damagecount = p.damagecount;
	bonuscount = p.bonuscount;
	hazardcount = p.hazardcount;
	hazardinterval = p.hazardinterval;
	hazardtype = p.hazardtype;
	poisoncount = p.poisoncount;
	poisontype = p.poisontype;
	poisonpaintype = p.poisonpaintype;
	poisoner = p.poisoner;
	attacker = p.attacker;
	extralight = p.extralight;
	fixedcolormap = p.fixedcolormap;
	fixedlightlevel = p.fixedlightlevel;
	morphTics = p.morphTics;
	MorphedPlayerClass = p.MorphedPlayerClass;
	MorphStyle = p.MorphStyle;
	MorphExitFlash = p.MorphExitFlash;
	PremorphWeapon = p.PremorphWeapon;
	chickenPeck = p.chickenPeck;
	jumpTics = p.jumpTics;
	onground = p.onground;
	respawn_time = p.respawn_time;
	camera = p.camera;
	air_finished = p.air_finished;
	LastDamageType = p.LastDamageType;
	MUSINFOactor = p.MUSINFOactor;
	MUSINFOtics = p.MUSINFOtics;
	settings_controller = p.settings_controller;
	crouching = p.crouching;
	crouchdir = p.crouchdir;
	Bot = p.Bot;
	BlendR = p.BlendR;
	BlendG = p.BlendG;
	BlendB = p.BlendB;
	BlendA = p.BlendA;
	SoundClass = p.SoundClass;
	LogText = p.LogText;
	MinPitch = p.MinPitch;
	MaxPitch = p.MaxPitch;
	crouchfactor = p.crouchfactor;
	crouchoffset = p.crouchoffset;
	crouchviewdelta = p.crouchviewdelta;
	if (&p != this)
	{
		for (int i = 0; i < NUM_WEAPON_SLOTS; i++)
		{
			weapons.Slots[i].Weapons = p.weapons.Slots[i].Weapons;
		}
	}
	ConversationNPC = p.ConversationNPC;
	ConversationPC = p.ConversationPC;
	ConversationNPCAngle = p.ConversationNPCAngle;
	ConversationFaceTalker = p.ConversationFaceTalker;
	LastSafePos = p.LastSafePos;
	angleOffsetTargets = p.angleOffsetTargets;
	if (copyPSprites && &p != this)
	{
		// The layers belong to one record at a time: two owners would both
		// destroy them.
		psprites = p.psprites;
		p.psprites = nullptr;
	}
}

size_t player_t::PropagateMark()
{
	GC::Mark(mo);
	GC::Mark(poisoner.pp);
	GC::Mark(attacker.pp);
	GC::Mark(camera);
	GC::Mark(BotObject(Bot));
	GC::Mark(ReadyWeapon);
	GC::Mark(ConversationNPC.pp);
	GC::Mark(ConversationPC.pp);
	GC::Mark(MUSINFOactor);
	GC::Mark(PremorphWeapon);
	GC::Mark(psprites);
	if (PendingWeapon != WP_NOCHANGE)
	{
		GC::Mark(PendingWeapon);
	}
	return sizeof(*this);
}

// The software renderer's old, narrower upward limit.
CVAR(Bool, cl_oldfreelooklimit, false, Archived)
