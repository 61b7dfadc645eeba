#include "game/flow/play_ticker.h"

#include <cfloat>

#include "common/audio/music/sound_pausing.h"
#include "common/audio/sound/sound_engine.h"
#include "console/game_state.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "game/display/wipes.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "objects/thinker_iterator.h"
#include "level/interpolation_path.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "simulation/movement/sight.h"
#include "simulation/specials/actions/specials.h"
#include "ui/ticker_pause.h"
#include "utility/dmath.h"
#include "simulation/movement/effects.h"

bool r_NoInterpolate = false;
bool globalfreeze = false;
bool globalchangefreeze = false;

VELMOR_NATIVE_GLOBAL(globalfreeze, globalfreeze)

namespace
{

// Bits of the level's frozen state.
enum : uint32_t
{
	FrozenGlobal = 0x2,
};

// A paused tic still serves the light rebuilds actors asked for, so that
// what the paused view shows is lit right.
void ServeLightRebuilds(FLevelLocals* level)
{
	TThinkerIterator<AActor> actors(level);
	while (AActor* actor = actors.Next())
	{
		if (actor->flags8 & MF8_RECREATELIGHTS)
		{
			actor->flags8 &= ~uint32_t(MF8_RECREATELIGHTS);
			actor->SetDynamicLights();
		}
	}
}

// The start of the tic is where the renderer interpolates from.
void RememberPreviousPositions(FLevelLocals* level)
{
	TThinkerIterator<AActor> actors(level);
	while (AActor* actor = actors.Next())
	{
		actor->Prev = actor->pos;
		actor->PrevRotation = actor->Angles;
		actor->PrevSectorGroup = actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
		const bool isPawn = actor->player != nullptr && actor->player->mo == actor;
		actor->PrevFieldOfView = isPawn ? double(actor->player->FOV) : actor->CameraFOV;
	}
}

void UpdateVelocityStatistics(FLevelLocals* level)
{
	const AActor* pawn = players[consoleplayer].mo;
	if (pawn == nullptr)
	{
		return;
	}
	const double speed = dm_sqrt(pawn->Vel.X * pawn->Vel.X + pawn->Vel.Y * pawn->Vel.Y + pawn->Vel.Z * pawn->Vel.Z);
	if (speed > level->max_velocity)
	{
		level->max_velocity = speed;
	}
	level->avg_velocity += (speed - level->avg_velocity) / double(level->maptime);
}

} // namespace

void P_Ticker()
{
	FLevelLocals* level = Level;
	r_NoInterpolate = true;
	if (level == nullptr)
	{
		return;
	}
	// The last tic's values are taken before anything of this tic moves.
	level->interpolator.UpdateInterpolations();
	if (paused != 0 || P_CheckTickerPaused())
	{
		ServeLightRebuilds(level);
		return;
	}

	if ((level->maptime & 3) == 0 && globalchangefreeze)
	{
		globalfreeze = !globalfreeze;
		globalchangefreeze = false;
		level->frozenstate = globalfreeze ? (level->frozenstate | FrozenGlobal) : (level->frozenstate & ~uint32_t(FrozenGlobal));
	}

	// A time-freeze power keeps the sound paused with the world.
	bool timeFrozen = false;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && players[i].timefreezer != 0)
		{
			timeFrozen = true;
			break;
		}
	}
	if (!timeFrozen)
	{
		S_ResumeSound(false);
	}

	P_ResetSightCounters(false);
	R_ClearInterpolationPath();
	r_NoInterpolate = false;

	RememberPreviousPositions(level);

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i])
		{
			P_PlayerThink(&players[i]);
		}
	}

	level->localEventManager.WorldTick();
	level->Tick();
	level->Thinkers.RunThinkers(level);
	P_ThinkParticles(level);
	if (level->frozenstate == 0)
	{
		P_UpdateSpecials(level);
	}

	level->time++;
	level->maptime++;
	level->totaltime++;

	UpdateVelocityStatistics(level);
	if (StatusBar != nullptr) StatusBar->CallTick();
}
