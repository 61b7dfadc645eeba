#pragma once
// The bots: computer players that take part like human ones.

#include <cstdint>

class AActor;
struct FLevelLocals;

class FCajunMaster
{
public:
	// Adds a bot from a received request: the bot's slot, its description
	// and the request's number, for the player whose tic carried it.
	bool TryAddBot(FLevelLocals* level, int player, uint8_t botSlot, const char* botInfo, int32_t botValue);
	// Removes every bot from the game; fromNet when a net command asked.
	void RemoveAllBots(FLevelLocals* level, bool fromNet);
	// Readies the bots for a level: their brains and the roster of who may
	// join.
	void Init();
	// Each bot's look at an item, missile or monster that ticked.
	void BotTick(AActor* actor);

	// Set while the bots' brains run: what they spawn then draws from a
	// generator of its own, so that bots do not shift the game's stream.
	bool m_Thinking = false;

	// The first thing a new bot's brain looks at and the two bodies it
	// compares; the level marks them for the collector.
	AActor* firstthing = nullptr;
	AActor* body1 = nullptr;
	AActor* body2 = nullptr;

	// Whether a bot's body should keep out of the sector.
	bool IsDangerous(struct sector_t* sector);
};

extern FCajunMaster bglobal;
