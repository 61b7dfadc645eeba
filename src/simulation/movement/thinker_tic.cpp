// The level's share of a tic of thinkers: the thinker lists it owns, the
// counters of the game reset before the tic, and the pass over actors and
// dynamic lights after it.

#include "simulation/movement/thinker_tic.h"

#include "level/level_locals.h"

#include "console/cvars.h"
#include "objects/thinker.h"
#include "objects/thinker_iterator.h"
#include "objects/thinker_profile.h"
#include "world/actor.h"
#include "world/states.h"
#include "simulation/movement/bots/bot_statistics.h"
#include "simulation/movement/dynamic_lights.h"
#include "simulation/movement/effects.h"
#include "utility/name.h"
#include "utility/stats.h"

namespace
{

// Console variables of the renderer, which may not exist in this program;
// a missing one counts as 0.
int RendererSetting(const char* name)
{
	FBaseCVar* variable = FindCVar(name, nullptr);
	return variable != nullptr ? variable->GetGenericRep(ECVarType::Int).Int : 0;
}

bool DynamicLightsActive()
{
	const int renderMode = RendererSetting("vid_rendermode");
	return renderMode == 4 ? RendererSetting("gl_lights") != 0 : RendererSetting("r_dynlights") != 0;
}

} // namespace

FThinkerCollection* LevelThinkers(FLevelLocals* level)
{
	return &level->Thinkers;
}

bool BeginLevelTic(FLevelLocals* level)
{
	ActionCycles.Reset();
	BotSupportCycles.Reset();
	BotWTG = 0;
	const bool lightsActive = DynamicLightsActive();
	if (level != nullptr)
	{
		level->flags3 &= ~uint32_t(LEVEL3_LIGHTCREATED);
		level->TicSpawnCount = 0;
	}
	return lightsActive;
}

namespace
{

// Light re-creation and particle effects of every actor of the level.
void RunActorEffects(FLevelLocals* level, bool lightsActive)
{
	TThinkerIterator<AActor> actors(level);
	const bool frozen = (level->frozenstate & 1) != 0;
	while (AActor* actor = actors.Next())
	{
		if (actor->flags8 & MF8_RECREATELIGHTS)
		{
			actor->flags8 &= ~uint32_t(MF8_RECREATELIGHTS);
			if (lightsActive)
			{
				actor->SetDynamicLights();
			}
		}
		if ((actor->effects != 0 || actor->fountaincolor != 0) && actor->ShouldRenderLocally() && !frozen)
		{
			P_RunEffect(actor, actor->effects);
		}
	}
}

// Returns the number of lights ticked.
int TickLights(FLevelLocals* level)
{
	int ticked = 0;
	for (FDynamicLight* light = level->lights; light != nullptr;)
	{
		// A light may release itself in its tick.
		FDynamicLight* next = light->nextLight;
		light->Tick();
		ticked++;
		light = next;
	}
	return ticked;
}

} // namespace

void EndLevelTic(FLevelLocals* level, bool lightsActive, bool profiling)
{
	RunActorEffects(level, lightsActive);
	if (lightsActive && profiling)
	{
		FThinkerProfileRecord& lights = ThinkerProfileEntry(FName("InternalDynamicLight"));
		lights.timer.Clock();
		lights.numcalls += TickLights(level);
		lights.timer.Unclock();
	}
	else if (lightsActive)
	{
		TickLights(level);
	}
}

namespace
{

class Stat_think : public FStat
{
public:
	Stat_think() : FStat("think") { ActionStatisticsPage = this; }
	~Stat_think() override { ActionStatisticsPage = nullptr; }

	FString GetStats() override
	{
		FString out;
		out.Format("Think time = %04.2f ms - %d thinkers, Action = %04.2f ms", FThinkerCollection::ThinkCycles.TimeMS(),
			FThinkerCollection::ThinkersTicked, ActionCycles.TimeMS());
		return out;
	}
};

Stat_think ThinkStatPage;

} // namespace
