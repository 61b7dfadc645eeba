#pragma once
// The profilethinkers command: one tic's thinker ticks timed per class.

#include "utility/cycle_timer.h"
#include "utility/name.h"

class DThinker;

// What one tic of profiling counted for one class name.
struct FThinkerProfileRecord
{
	int numcalls = 0;
	cycle_t timer;
};

// 0 when the next tic is not profiled; the sort order of the table otherwise.
extern int ProfileMode;
// Rows printed; 0 (or a negative number) prints all.
extern int ProfileLimit;

void ClearThinkerProfile();
// The entry of a class name, created empty on first use.
FThinkerProfileRecord& ThinkerProfileEntry(FName name);
// Ticks the thinker, counting the call and its time against its class.
void ProfiledTick(DThinker* thinker);
// Prints the table and ends profiling, which covers a single tic.
void PrintThinkerProfile();
