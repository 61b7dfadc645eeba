#pragma once
// Timing of the bots, shown by the statistics page "bots".

#include "utility/cycle_timer.h"

// Time in bot thinking this tic; the main loop resets it.
extern cycle_t BotThinkCycles;
// Time in the per-actor bot support this tic; the thinker run resets it.
extern cycle_t BotSupportCycles;
// Items the bots evaluated this tic; the thinker run resets it.
extern int BotWTG;
