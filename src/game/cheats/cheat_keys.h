#pragma once
// The cheat words that players of the classic games type during play. Each
// key-down event advances every word of the running game's table; a word
// typed whole runs its action, which mostly sends a numbered cheat as a net
// command so that it takes effect on every node at the same tic.

#include <cstdint>
#include <span>

#include "console/cvars.h"

struct event_t;

// Ends a word's sequence. A byte 0 in the sequence is an argument slot that
// takes any character.
constexpr uint8_t CHEAT_END = 255;

struct cheatseq_t
{
	const uint8_t* Sequence;
	// Where the next character must match; null before first use.
	const uint8_t* Pos;
	// Set for words that run without the cheat-mode test: their commands make
	// their own checks.
	uint8_t DontCheck;
	uint8_t CurrentArg;
	// The characters typed into argument slots; for words without slots the
	// first one holds the cheat number that the generic action sends.
	uint8_t Args[2];
	// True when the key is to be eaten.
	bool (*Handler)(cheatseq_t* cheat);
};

// True when the event was eaten by the cheat words.
bool ST_Responder(event_t* event);

// The word tables, for those who look at their state.
enum class ECheatTable
{
	Doom,
	Heretic,
	Hexen,
	Strife,
	Chex,
	Extra,
};
std::span<cheatseq_t> ST_CheatTable(ECheatTable table);

// Forgets every half-typed word.
void ST_ResetCheats();

EXTERN_CVAR(Bool, nocheats)
EXTERN_CVAR(Bool, allcheats)
