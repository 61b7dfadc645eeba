// Spawning a player's body at a start: the class choice, the body's place,
// what carries over from an earlier body, the record's per-life resets and
// the scripts that learn of it.
#include "simulation/actors/player_spawn.h"

#include "console/cvars.h"
#include "world/weapon_slots.h"
#include "world/world_state.h"
#include "level/events.h"
#include "world/net_command_stream.h"
#include "world/world_state.h"
#include "world/user_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "simulation/actors/skin_choice.h"
#include "world/actor_info.h"
#include "world/player_colors.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "world/player.h"
#include "simulation/actors/prediction.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "hud/status_bar.h"
#include "simulation/actors/teleport.h"
#include "simulation/actors/weapon_layers.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/world_links.h"
#include "textures/game_translations.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"
#include "utility/random.h"
#include "simulation/actors/player_record.h"
#include "simulation/actors/player_thinking.h"

void (*PlayerRebornHandler)(FLevelLocals* level, int playernum) = [](FLevelLocals* level, int playernum) {
	level->PlayerReborn(playernum);
};

namespace
{

FRandom pr_multiclasschoice("MultiClassChoice");

constexpr int DF2_SAME_SPAWN_SPOT = 0x1000;
constexpr int DF3_REMEMBER_LAST_WEAPON = 0x40;
constexpr uint32_t LevelUsePlayerStartZ = 0x8000000;
constexpr uint32_t Level2AllowRespawn = 0x20000;
// A sector flag: nobody respawns where they died in it.
constexpr uint32_t SectorNoRespawn = 0x8;
// compat_badangles: starts face a hair off their angle, as the old engines'
// angle tables made them.
constexpr uint32_t Compat2BadAngles = 0x1;
constexpr double BadAngleNudge = 0.01;
constexpr int ScriptTypeRespawn = 2;
constexpr int ScriptTypeEnter = 4;
constexpr double FogDistance = 20;
// Floor and ceiling come from the body's own sector and its 3D floors.
constexpr int FindStartFloorCeiling = int(FFCF_SAMESECTOR) | int(FFCF_ONLY3DFLOORS) | int(FFCF_3DRESTRICT);

// A script field of the class defaults or an actor, read as a number; 0 when
// the class has none.
double ReadPawnNumber(const AActor* actor, const char* name)
{
	if (actor == nullptr)
	{
		return 0;
	}
	auto* field = dynamic_cast<PField*>(actor->GetClass()->FindSymbol(FName(name), true));
	if (field == nullptr)
	{
		return 0;
	}
	const void* address = reinterpret_cast<const uint8_t*>(actor) + field->Offset;
	if (field->Type->isFloat())
	{
		return field->Type->GetValueFloat(const_cast<void*>(address));
	}
	return field->Type->isIntCompatible() ? field->Type->GetValueInt(const_cast<void*>(address)) : 0;
}

// A setting of the game flow's demo playback, read by name so that a program
// without it plays with its default.
double CVarNumber(const char* name, double fallback)
{
	FBaseCVar* var = FindCVar(name, nullptr);
	return var != nullptr ? var->GetGenericRep(ECVarType::Float).Float : fallback;
}

// The skin number a player's settings hold, as an index into PlayerSkins:
// the setting arrives from peers and savegames.
unsigned PlayerSkinIndex(int playernum)
{
	const int skin = players[playernum].userinfo.GetSkin();
	return skin >= 0 && unsigned(skin) < PlayerSkins.Size() ? unsigned(skin) : 0;
}

void CallPawnScript(const char* name, AActor* self, AActor* second = nullptr, AActor* third = nullptr, int argCount = 1)
{
	VMFunction* function = PClass::FindFunction(FName("PlayerPawn"), FName(name));
	if (function == nullptr)
	{
		return;
	}
	VMValue args[] = { VMValue(static_cast<DObject*>(self)), VMValue(static_cast<DObject*>(second)),
		VMValue(static_cast<DObject*>(third)) };
	VMCall(function, args, argCount, nullptr, 0);
}

void ObtainInventory(AActor* newBody, AActor* oldBody)
{
	static VMFunction* function = nullptr;
	PClass::FindFunction(&function, FName("Actor"), FName("ObtainInventory"));
	if (function == nullptr)
	{
		return;
	}
	VMValue args[] = { VMValue(static_cast<DObject*>(newBody)), VMValue(static_cast<DObject*>(oldBody)) };
	VMCall(function, args, 2, nullptr, 0);
}

void ResetRecord(player_t* p, AActor* mobj)
{
	p->DesiredFOV = p->FOV = *fov;
	p->camera = mobj;
	p->playerstate = PST_LIVE;
	p->refire = 0;
	p->damagecount = 0;
	p->bonuscount = 0;
	p->morphTics = 0;
	p->MorphedPlayerClass = nullptr;
	p->MorphStyle = 0;
	p->MorphExitFlash = nullptr;
	p->extralight = 0;
	p->fixedcolormap = -1;
	p->fixedlightlevel = -1;
	p->viewheight = ReadPawnNumber(mobj, "ViewHeight");
	p->inconsistent = 0;
	p->attacker = nullptr;
	p->spreecount = 0;
	p->multicount = 0;
	p->lastkilltime = 0;
	p->BlendR = p->BlendG = p->BlendB = p->BlendA = 0.f;
	if (p->crouchfactor != 1)
	{
		p->crouching = 0;
		p->crouchdir = 0;
		p->crouchoffset = 0;
		p->crouchviewdelta = 0;
		p->crouchfactor = 1;
		p->viewheight = ReadPawnNumber(mobj, "ViewHeight");
	}
	p->MinPitch = p->MaxPitch = 0;
	p->MUSINFOactor = nullptr;
	p->MUSINFOtics = -1;
	p->Vel = { 0, 0 };
}

// The old body is gone from the world's memory of sounds and from every
// pointer to it.
void ForgetOldBody(FLevelLocals* level, AActor* oldactor, AActor* mobj)
{
	TThinkerIterator<AActor> it(level);
	while (AActor* actor = it.Next())
	{
		AActor* heard = actor->LastHeard.Get();
		if (heard == nullptr || heard == oldactor)
		{
			actor->LastHeard = nullptr;
		}
	}
	for (sector_t& sector : level->sectors)
	{
		if (sector.SoundTarget == oldactor || (sector.SoundTarget != nullptr && (sector.SoundTarget->Flags & FlagDestroyed)))
		{
			sector.SoundTarget = nullptr;
		}
	}
	PlayerPointerSubstitution(oldactor, mobj, false);
}

} // namespace

void BuildPlayerTranslationFor(int playernum)
{
	R_BuildPlayerTranslation(playernum);
}

void FLevelLocals::PlayerSpawnPickClass(int playernum)
{
	player_t* p = &players[playernum];
	if (p->cls != nullptr)
	{
		return;
	}
	const int count = int(PlayerClasses.Size());
	if (count == 0)
	{
		I_Error("No player classes defined");
	}
	int index = 0;
	if (count > 1)
	{
		if (*deathmatch != 0 && multiplayer)
		{
			// A peer's setting may name a class this game does not have; it
			// plays a random one, as asked for by a negative setting.
			index = players[playernum].userinfo.GetPlayerClassNum();
			if (index < 0 || index >= count)
			{
				index = (pr_multiclasschoice() & 255) % count;
			}
		}
		else
		{
			index = PlayerClassChoice[playernum];
			if (index < 0 || index >= count)
			{
				index = 0;
			}
		}
	}
	p->CurrentPlayerClass = uint8_t(index);
	p->cls = PlayerClasses[unsigned(index)].Type;
}

AActor* FLevelLocals::SpawnPlayer(FPlayerStart* mthing, int playernum, int spawnFlags)
{
	if (mthing == nullptr || playernum < 0 || playernum >= MAXPLAYERS || !playeringame[playernum])
	{
		return nullptr;
	}
	player_t* p = &players[playernum];
	if (playernum == consoleplayer)
	{
		P_PredictionLerpReset();
	}
	PlayerSpawnPickClass(playernum);
	const AActor* classDefaults = GetDefaultByType(p->cls);
	if (classDefaults == nullptr)
	{
		return nullptr;
	}

	TVector3<double> spawn;
	DAngle spawnAngle;
	AActor* previous = p->mo;
	if ((*dmflags2 & DF2_SAME_SPAWN_SPOT) && *deathmatch == 0 && previous != nullptr && p->playerstate == PST_REBORN
		&& gameaction != gameaction_t(14) && previous->Sector != nullptr && !(previous->Sector->Flags & SectorNoRespawn)
		&& p->LastDamageType != NAME_Suicide)
	{
		spawn = p->LastSafePos;
		spawnAngle = previous->Angles.Yaw;
	}
	else
	{
		spawn.X = mthing->pos.X;
		spawn.Y = mthing->pos.Y;
		double angle = mthing->angle;
		if (i_compatflags2 & Compat2BadAngles)
		{
			angle += BadAngleNudge;
		}
		spawnAngle = DAngle::fromDeg(angle);
		if (classDefaults->flags & MF_SPAWNCEILING)
		{
			spawn.Z = Z_ON_CEILING;
		}
		else if (classDefaults->flags2 & MF2_SPAWNFLOAT)
		{
			spawn.Z = Z_FLOAT_RANDOM;
		}
		else
		{
			spawn.Z = Z_ON_FLOOR;
		}
	}

	AActor* mobj = AActor::StaticSpawn(this, p->cls, spawn, NO_REPLACE);
	if (mobj == nullptr)
	{
		return nullptr;
	}
	if (flags & LevelUsePlayerStartZ)
	{
		if (spawn.Z == Z_ON_FLOOR)
		{
			mobj->pos.Z += mthing->pos.Z;
		}
		else if (spawn.Z == Z_ON_CEILING)
		{
			mobj->pos.Z -= mthing->pos.Z;
		}
		P_FindFloorCeiling(mobj, FindStartFloorCeiling);
	}

	mobj->FriendPlayer = uint8_t(playernum + 1);
	AActor* oldactor = p->mo;
	p->mo = mobj;
	mobj->player = p;
	const int state = p->playerstate;
	AActor* oldweapon = (state == PST_REBORN && (*dmflags3 & DF3_REMEMBER_LAST_WEAPON)) ? p->ReadyWeapon : nullptr;

	if (state == PST_REBORN || state == PST_ENTER)
	{
		if (PlayerRebornHandler != nullptr)
		{
			PlayerRebornHandler(this, playernum);
		}
	}
	else if (oldactor != nullptr && oldactor->player == p && !(spawnFlags & SPF_TEMPPLAYER))
	{
		ObtainInventory(mobj, oldactor);
		Behaviors.StopMyScripts(oldactor);
	}

	if (PlayerSkins.Size() > 0)
	{
		const FString skinName = PlayerSkins[PlayerSkinIndex(playernum)].SkinName;
		players[playernum].userinfo.SkinNumChanged(R_FindSkin(skinName.GetChars(), p->CurrentPlayerClass));
	}
	if (!(mobj->flags2 & MF2_DONTTRANSLATE))
	{
		BuildPlayerTranslationFor(playernum);
		mobj->Translation = uint32_t(TRANSLATION(TTABLE_Players, playernum));
	}

	mobj->Angles.Yaw = spawnAngle;
	mobj->Angles.Pitch = mobj->Angles.Roll = DAngle::fromDeg(0);
	mobj->health = p->health;
	if (!(mobj->flags4 & MF4_NOSKIN) && PlayerSkins.Size() > 0)
	{
		mobj->sprite = PlayerSkins[PlayerSkinIndex(playernum)].sprite;
	}

	ResetRecord(p, mobj);

	{
		static FActorHook resetAirSupply("ResetAirSupply", "PlayerPawn");
		VMValue argument(0);
		resetAirSupply.Call(mobj, &argument, 1, nullptr, 0);
	}

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		if (players[i].camera != nullptr && (players[i].camera->Flags & FlagDestroyed))
		{
			players[i].camera = nullptr;
		}
		if (players[i].camera == oldactor && oldactor != nullptr)
		{
			players[i].camera = mobj;
		}
	}

	if ((demoplayback || demorecording) && CVarNumber("chasedemo", 0) != 0)
	{
		p->cheats = CF_CHASECAM;
	}

	if (!(spawnFlags & SPF_TEMPPLAYER))
	{
		// The slots that the number keys and the status bar's arms panel
		// read, for the new body's class.
		FWeaponSlots::SetupWeaponSlots(mobj);
		P_SetupPsprites(p, (spawnFlags & SPF_WEAPONFULLYUP) != 0);
	}

	if (*deathmatch != 0)
	{
		CallPawnScript("GiveDeathmatchInventory", mobj);
	}
	else if ((multiplayer || (flags2 & Level2AllowRespawn) || *sv_singleplayerrespawn
				 || G_SkillProperty(SKILLP_PlayerRespawn))
		&& state == PST_REBORN && oldactor != nullptr)
	{
		AActor* heldWeapon = oldweapon != nullptr && !(oldweapon->Flags & FlagDestroyed) ? oldweapon : nullptr;
		CallPawnScript("FilterCoopRespawnInventory", mobj, oldactor, heldWeapon, 3);
	}
	if (oldactor != nullptr)
	{
		oldactor->DestroyAllInventory();
	}
	if (state == PST_REBORN || state == PST_ENTER)
	{
		CallPawnScript("OnRespawn", mobj);
	}

	if (StatusBar != nullptr && (playernum == consoleplayer || StatusBar->CPlayer == p))
	{
		StatusBar->AttachToPlayer(p);
	}

	if (multiplayer)
	{
		const DVector2 ahead = GetPortalOffsetPosition(
			mobj->pos.X, mobj->pos.Y, FogDistance * spawnAngle.Cos(), FogDistance * spawnAngle.Sin());
		P_SpawnTeleportFog(mobj, TVector3<double>(ahead.X, ahead.Y, mobj->pos.Z), false, true);
	}

	if (mobj->pos.Z + mobj->Height > mobj->ceilingz)
	{
		mobj->pos.Z = mobj->ceilingz - mobj->Height;
	}

	if (!(spawnFlags & SPF_TEMPPLAYER))
	{
		if (state == PST_ENTER || (state == PST_LIVE && !savegamerestore))
		{
			Behaviors.StartTypedScripts(ScriptTypeEnter, mobj, true, 0, false);
			localEventManager.PlayerSpawned(playernum);
		}
		else if (state == PST_REBORN)
		{
			if (oldactor != nullptr)
			{
				ForgetOldBody(this, oldactor, mobj);
			}
			localEventManager.PlayerRespawned(playernum);
			Behaviors.StartTypedScripts(ScriptTypeRespawn, mobj, true, 0, false);
		}
	}
	return mobj;
}
