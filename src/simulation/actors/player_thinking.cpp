// The engine's part of a player's think: what runs around the pawn's
// script think each tic, the natives that script calls back, and the
// player operations that movement and the renderers use.

#include <cmath>
#include <cstdio>

#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/interactions.h"
#include "objects/class_registry.h"
#include "world/player.h"
#include "world/skins.h"
#include "simulation/actors/talking.h"
#include "simulation/movement/use_lines.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "simulation/actors/player_thinking.h"

CUSTOM_CVAR(Float, sv_aircontrol, 0.00390625f, ServerInfo | NoInitialCallback | NotSaved)
{
	if (Level != nullptr)
	{
		Level->aircontrol = self;
		Level->AirControlChanged();
	}
}
CVAR(Bool, sv_singleplayerrespawn, false, ServerInfo | Cheat)
CVAR(Float, snd_footstepvolume, 1.f, Archived | GlobalSection)

namespace
{

constexpr uint32_t BT_USE = 0x2;
constexpr int CHAN_AUTO_CHANNEL = 0;
constexpr int SECF_NOFALLINGDAMAGE = 0x2;
constexpr int DF_YES_FALLINGDAMAGE = 0x8;
constexpr int DF_FORCE_FALLINGZD = 0x10;

// The value of a double script variable of the pawn, or null when its
// class has none.
double* PawnDoubleVariable(AActor* pawn, FName name)
{
	PSymbol* symbol = pawn->GetClass()->FindSymbol(name, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return nullptr;
	}
	return static_cast<double*>(pawn->ScriptVar(name, nullptr));
}

int PawnIntVariable(AActor* pawn, FName name, int fallback)
{
	PSymbol* symbol = pawn->GetClass()->FindSymbol(name, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return fallback;
	}
	return *static_cast<int*>(pawn->ScriptVar(name, nullptr));
}

// 1 old style, 2 standard, 3 Strife style, 0 none.
int FallingDamageMode(const AActor* actor)
{
	const FLevelLocals* level = actor->Level != nullptr ? actor->Level : Level;
	const uint32_t levelBits = level != nullptr ? (level->flags2 >> 18) & 3 : 0;
	return int(levelBits | ((uint32_t(*dmflags) >> 3) & 3));
}

// The "name-extra" variant of a player sound when it exists, else the sound.
FSoundID PlayerSoundVariant(const char* name, FName extra)
{
	if (extra != NAME_None)
	{
		const int variant = GlobalSoundEngine->FindSound(FStringf("%s-%s", name, extra.GetChars()).GetChars()).index();
		if (variant > 0)
		{
			return FSoundID(variant);
		}
	}
	return FSoundID(GlobalSoundEngine->FindSound(name));
}

// The skin number comes from peers and savegames; one the loaded skins do
// not have means the first skin.
unsigned CheckedSkin(const player_t* player)
{
	const unsigned skin = unsigned(player->userinfo.GetSkin());
	return skin < PlayerSkins.Size() ? skin : 0;
}

// A sprite's front frame: rotation 1, else the frame drawn for all angles.
int SpriteFrontLump(const char* spriteName)
{
	const int lump = fileSystem.CheckNumForName(FStringf("%.4sA1", spriteName).GetChars(), FileSys::ns_sprites);
	return lump >= 0 ? lump : fileSystem.CheckNumForName(FStringf("%.4sA0", spriteName).GetChars(), FileSys::ns_sprites);
}

}

void P_PlayerThink(player_t* player)
{
	const ptrdiff_t slot = PlayerSlotNumber(player);
	if (player->mo == nullptr)
	{
		I_Error("No player %td start\n", slot + 1);
	}
	AActor* pawn = player->mo;

	// Offsets below a 65536th of a degree are rounding left from earlier
	// turns; applying them would only shake the view.
	constexpr double MinimumOffset = 1. / 65536.;
	DAngle* angles[3] = { &pawn->Angles.Pitch, &pawn->Angles.Yaw, &pawn->Angles.Roll };
	DAngle* previous[3] = { &pawn->PrevRotation.Pitch, &pawn->PrevRotation.Yaw, &pawn->PrevRotation.Roll };
	DAngle* offsets[3] = { &player->angleOffsetTargets.Pitch, &player->angleOffsetTargets.Yaw,
		&player->angleOffsetTargets.Roll };
	for (int i = 0; i < 3; i++)
	{
		if (fabs(offsets[i]->Degrees()) >= MinimumOffset)
		{
			*angles[i] += *offsets[i];
			*previous[i] = *angles[i];
		}
		*offsets[i] = DAngle::fromDeg(0.);
	}

	if (player->SubtitleCounter > 0)
	{
		player->SubtitleCounter--;
	}

	if (player->playerstate == PST_LIVE && pawn->pos.Z <= pawn->floorz && pawn->Sector != nullptr &&
		!pawn->Sector->IsDangerous(pawn->pos.X, pawn->pos.Y, pawn->pos.Z, pawn->Height))
	{
		player->LastSafePos = pawn->pos;
	}

	FLevelLocals* level = pawn->Level != nullptr ? pawn->Level : Level;
	if (level != nullptr && level->frozenstate && player->Bot != nullptr)
	{
		DObject* brain = BotObject(player->Bot);
		if (!(brain->Flags & FlagDestroyed))
		{
			return;
		}
		player->Bot = nullptr;
	}

	if (debugfile != nullptr && !(player->cheats & CF_PREDICTING))
	{
		const usercmd_t& cmd = player->cmd.ucmd;
		fprintf(debugfile, "tic %d for pl %d: (%f, %f, %f, %f) b:%02x p:%d y:%d f:%d s:%d u:%d\n", gametic, int(slot),
			pawn->pos.X, pawn->pos.Y, pawn->pos.Z, pawn->Angles.Yaw.Degrees(), cmd.buttons, cmd.pitch, cmd.yaw,
			cmd.forwardmove, cmd.sidemove, cmd.upmove);
	}

	player->original_oldbuttons = player->original_cmd.buttons;
	player->original_cmd = player->cmd.ucmd;
	player->cheats &= ~(CF_INTERPVIEW | CF_INTERPVIEWANGLES | CF_NOFOVINTERP | CF_SCALEDNOLERP | CF_NOVIEWPOSINTERP);

	if (double* prevBob = PawnDoubleVariable(pawn, FName("prevBob")))
	{
		*prevBob = player->bob;
	}
	// Everything else a player does in a tic is the pawn's script; a pawn
	// without one stands still.
	static FActorHook think("PlayerThink", "PlayerPawn");
	think.Call(pawn, nullptr, 0, nullptr, 0);
}

void P_CheckUse(player_t* player)
{
	if (!(player->cmd.ucmd.buttons & BT_USE))
	{
		player->usedown = false;
		return;
	}
	// A held button uses once: the next use needs a new press.
	if (player->usedown)
	{
		return;
	}
	player->usedown = true;
	if (!P_TalkFacing(player->mo))
	{
		P_UseLines(player);
	}
}

void P_CheckMusicChange(player_t* player)
{
	if (player->MUSINFOtics < 0 || player->MUSINFOactor == nullptr)
	{
		return;
	}
	AActor* changer = player->MUSINFOactor;
	if (changer->Flags & FlagDestroyed)
	{
		player->MUSINFOactor = nullptr;
		return;
	}
	if (player->MUSINFOtics-- != 0)
	{
		return;
	}
	const int music = changer->args[0];
	const int slot = PlayerSlotNumber(player);
	if (slot >= 0 && slot == consoleplayer)
	{
		if (music == 0)
		{
			S_ChangeMusic("*", 0, true, false);
		}
		else
		{
			FLevelLocals* level = changer->Level != nullptr ? changer->Level : Level;
			const FName* name = level != nullptr && level->info != nullptr ? level->info->MusicMap.CheckKey(music) : nullptr;
			if (name != nullptr)
			{
				S_ChangeMusic(name->GetChars(), changer->args[1], true, false);
			}
		}
	}
	DPrintf(3, "MUSINFO change for player %d to %d\n", slot, music);
}

void P_CheckEnvironment(player_t* player)
{
	AActor* pawn = player->mo;
	if (pawn == nullptr)
	{
		return;
	}
	const double vz = pawn->Vel.Z;
	const double* minSpeed = PawnDoubleVariable(pawn, NAME_FallingScreamMinSpeed);
	const double* maxSpeed = PawnDoubleVariable(pawn, NAME_FallingScreamMaxSpeed);
	if (minSpeed == nullptr || maxSpeed == nullptr)
	{
		return;
	}
	if (vz <= -*minSpeed && vz >= -*maxSpeed && pawn->alternative == nullptr && pawn->waterlevel == 0)
	{
		const FSoundID scream(GlobalSoundEngine->FindSound("*falling"));
		if (scream.isvalid())
		{
			S_Sound(pawn, CHAN_VOICE, 0, scream, 1.f, ATTN_NORM);
		}
	}
}

void P_FallingDamage(AActor* actor)
{
	const int mode = FallingDamageMode(actor);
	if (mode == 0 || (actor->Sector != nullptr && (actor->Sector->Flags & SECF_NOFALLINGDAMAGE)))
	{
		return;
	}
	const double vz = actor->Vel.Z;
	const double speed = fabs(vz);
	int damage = 0;
	switch (mode)
	{
	case 1:
		if (speed <= 19)
		{
			return;
		}
		if (speed >= 84)
		{
			damage = TELEFRAG_DAMAGE;
		}
		else
		{
			damage = std::max(int((vz * vz * (11 / 128.) - 30) / 2), 1);
		}
		break;
	case 3:
		if (speed <= 20)
		{
			return;
		}
		damage = int(speed / (25000. / 65536.));
		break;
	default:
		if (speed <= 23)
		{
			return;
		}
		if (speed >= 63)
		{
			damage = TELEFRAG_DAMAGE;
		}
		else
		{
			const double scaled = speed * (16. / 23);
			damage = int(scaled * scaled / 10 - 24);
			// A moderate fall leaves at least one point of health.
			if (vz > -39 && damage > actor->health && actor->health != 1)
			{
				damage = actor->health - 1;
			}
		}
		break;
	}

	if (actor->player != nullptr)
	{
		S_ActorSoundByName(actor, CHAN_AUTO_CHANNEL, 0, "*land", 1.f, ATTN_NORM);
		P_NoiseAlert(actor, actor, true, 0);
		if (damage >= TELEFRAG_DAMAGE &&
			((actor->player->cheats & (CF_GODMODE | CF_BUDDHA)) || actor->FindInventory(NAME_PowerBuddha, true) != nullptr))
		{
			damage = TELEFRAG_DAMAGE - 1;
		}
	}
	P_DamageMobj(actor, nullptr, nullptr, damage, NAME_Falling, 0, 0);
}

void PlayIdle(AActor* actor)
{
	static FActorHook hook("PlayIdle", "PlayerPawn");
	hook.Call(actor, nullptr, 0, nullptr, 0);
}

void P_CheckPlayerSprite(AActor* actor, int& spritenum, TVector2<double>& scale)
{
	player_t* player = actor->player;
	if (player == nullptr)
	{
		return;
	}
	const unsigned skin = CheckedSkin(player);
	const AActor* defaults = GetDefaultByType(actor->GetClass());
	if (skin != 0 && !(actor->flags4 & MF4_NOSKIN))
	{
		scale.X *= PlayerSkins[skin].Scale.X / defaults->Scale.X;
		scale.Y *= PlayerSkins[skin].Scale.Y / defaults->Scale.Y;
	}
	if (player->mo != actor || player->crouchfactor >= 0.75)
	{
		return;
	}
	const int classCrouch = PawnIntVariable(actor, NAME_crouchsprite, 0);
	const int spawnSprite = actor->SpawnState != nullptr ? actor->SpawnState->sprite : -1;
	int crouchSprite = -1;
	if (spritenum == spawnSprite || spritenum == classCrouch)
	{
		crouchSprite = classCrouch;
	}
	else if (!(actor->flags4 & MF4_NOSKIN) && PlayerSkins.Size() > 0 &&
		(spritenum == PlayerSkins[skin].sprite || spritenum == PlayerSkins[skin].crouchsprite))
	{
		crouchSprite = PlayerSkins[skin].crouchsprite;
	}
	if (crouchSprite > 0)
	{
		spritenum = crouchSprite;
	}
	else if (player->playerstate != PST_DEAD)
	{
		scale.Y *= 0.5;
	}
}

bool P_IsPlayerTotallyFrozen(const player_t* player)
{
	if (gamestate == GS_TITLELEVEL || (player->cheats & CF_TOTALLYFROZEN))
	{
		return true;
	}
	const AActor* pawn = player->mo;
	if (pawn == nullptr)
	{
		return false;
	}
	if (pawn->freezetics != 0)
	{
		return true;
	}
	const FLevelLocals* level = pawn->Level != nullptr ? pawn->Level : Level;
	if ((pawn->flags5 & MF5_NOTIMEFREEZE) || level == nullptr || level->frozenstate == 0)
	{
		return false;
	}
	player_t* owner = pawn->player;
	if (owner == nullptr)
	{
		return true;
	}
	if (owner->Bot != nullptr)
	{
		if (!(BotObject(owner->Bot)->Flags & FlagDestroyed))
		{
			return true;
		}
		owner->Bot = nullptr;
	}
	return (level->frozenstate & 1) && owner->timefreezer == 0;
}

// ---------------------------------------------------------------------------
// Natives

VELMOR_NATIVE(APlayerPawn, CheckMusicChange)
{
	VELMOR_NATIVE_SELF(AActor);
	if (self->player != nullptr)
	{
		P_CheckMusicChange(self->player);
	}
	return 0;
}

VELMOR_NATIVE(APlayerPawn, CheckEnvironment)
{
	VELMOR_NATIVE_SELF(AActor);
	if (self->player != nullptr)
	{
		P_CheckEnvironment(self->player);
	}
	return 0;
}

VELMOR_NATIVE(APlayerPawn, CheckUse)
{
	VELMOR_NATIVE_SELF(AActor);
	if (self->player != nullptr)
	{
		P_CheckUse(self->player);
	}
	return 0;
}

// Whether the pawn may draw its crouch sprite: not when a modification
// replaced the standing sprite but left the base game's crouch sprite, which
// would then show another body.
bool SetupCrouchSprite(AActor* self, int crouchsprite)
{
	if (crouchsprite <= 0)
	{
		return true;
	}
	if (self->SpawnState == nullptr || unsigned(self->SpawnState->sprite) >= SpriteDefinitions.Size() ||
		unsigned(crouchsprite) >= SpriteDefinitions.Size())
	{
		return false;
	}
	const int normal = SpriteFrontLump(SpriteDefinitions[self->SpawnState->sprite].name);
	const int crouch = SpriteFrontLump(SpriteDefinitions[crouchsprite].name);
	if (normal < 0 || crouch < 0)
	{
		return false;
	}
	const int baseGame = fileSystem.lastIwadFile;
	const int normalFile = fileSystem.GetFileContainer(normal);
	const int crouchFile = fileSystem.GetFileContainer(crouch);
	return !(normalFile > baseGame && crouchFile <= baseGame);
}

VELMOR_NATIVE(APlayerPawn, SetupCrouchSprite)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, SetupCrouchSprite(self, param[1].i));
}

void A_PlayerScream(AActor* self)
{
	if (self->player == nullptr || self->DeathSound.isvalid())
	{
		const FSoundID sound = self->DeathSound.isvalid() ? self->DeathSound : FSoundID(GlobalSoundEngine->FindSound("*death"));
		S_Sound(self, CHAN_VOICE, 0, sound, 1.f, ATTN_NORM);
		return;
	}
	const FName variant = self->player->LastDamageType;
	int channel = CHAN_VOICE;
	FSoundID sound;
	if (FallingDamageMode(self) != 0 && self->Vel.Z <= -39)
	{
		sound = FSoundID(GlobalSoundEngine->FindSound("*splat"));
		channel = sound.isvalid() ? int(CHAN_BODY) : int(CHAN_VOICE);
	}
	if (!sound.isvalid() && self->special1 < 10)
	{
		sound = PlayerSoundVariant("*wimpydeath", variant);
	}
	if (!sound.isvalid() && self->health <= -50)
	{
		if (self->health > -100)
		{
			sound = PlayerSoundVariant("*crazydeath", variant);
		}
		if (!sound.isvalid())
		{
			sound = PlayerSoundVariant("*xdeath", variant);
		}
		if (!sound.isvalid())
		{
			sound = PlayerSoundVariant("*gibbed", variant);
			channel = sound.isvalid() ? int(CHAN_BODY) : int(CHAN_VOICE);
		}
	}
	if (!sound.isvalid())
	{
		sound = PlayerSoundVariant("*death", variant);
		channel = CHAN_VOICE;
	}
	S_Sound(self, channel, 0, sound, 1.f, ATTN_NORM);
}

VELMOR_NATIVE(AActor, A_PlayerScream)
{
	VELMOR_NATIVE_SELF(AActor);
	A_PlayerScream(self);
	return 0;
}
