// The bot's brain as a thinker: its fields, its savegame form and its tick.

#include "simulation/movement/bots/bots.h"

#include <algorithm>

#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "simulation/movement/bots/bot_statistics.h"
#include "world/actor.h"
#include "world/player.h"

IMPLEMENT_CLASS(DBot, false, true)

IMPLEMENT_POINTERS_START(DBot)
IMPLEMENT_POINTER(dest)
IMPLEMENT_POINTER(prev)
IMPLEMENT_POINTER(enemy)
IMPLEMENT_POINTER(missile)
IMPLEMENT_POINTER(mate)
IMPLEMENT_POINTER(lastmate)
IMPLEMENT_POINTERS_END

VELMOR_NATIVE_FIELD(DBot, dest)

void DBot::Clear()
{
	player = nullptr;
	angle = 0;
	dest = nullptr;
	prev = nullptr;
	enemy = nullptr;
	missile = nullptr;
	mate = nullptr;
	lastmate = nullptr;
	skill = botskill_t();
	active = respawn = strafe = react = fight = roam = rocket = 0;
	firstshot = true;
	sleft = false;
	allround = false;
	increase = false;
	old[0] = old[1] = 0;
}

void DBot::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("player", player)("angle", angle);
	arc("dest", dest);
	arc("prev", prev);
	arc("enemy", enemy);
	arc("missile", missile);
	arc("mate", mate);
	arc("lastmate", lastmate);
	if (arc.BeginObject("skill"))
	{
		arc("aiming", skill.aiming)("perfection", skill.perfection)("reaction", skill.reaction)("isp", skill.isp);
		arc.EndObject();
	}
	arc("active", active)("respawn", respawn)("strafe", strafe)("react", react)("fight", fight)("roam", roam)(
		"rocket", rocket);
	arc("firstshot", firstshot)("sleft", sleft)("allround", allround)("increase", increase);
	TArray<double> position;
	if (arc.isWriting())
	{
		position.Push(old[0]);
		position.Push(old[1]);
	}
	arc("old", position);
	if (arc.isReading())
	{
		// A shorter array fills only its leading elements.
		for (unsigned i = 0; i < std::min(position.Size(), 2u); i++) old[i] = position[i];
	}
}

void DBot::Tick()
{
	Super::Tick();
	if (player == nullptr || player->mo == nullptr || Level == nullptr || Level->frozenstate != 0) return;
	bglobal.Thinking = true;
	BotThinkCycles.Clock();
	Think();
	BotThinkCycles.Unclock();
	bglobal.Thinking = false;
}
