#pragma once
// The profilethinkers command: one tic's thinker ticks timed per class.

class DThinker;

// 0 when the next tic is not profiled; the sort order of the table otherwise.
extern int ProfileMode;
// Rows printed; 0 (or a negative number) prints all.
extern int ProfileLimit;

void ClearThinkerProfile();
// Ticks the thinker, counting the call and its time against its class.
void ProfiledTick(DThinker* thinker);
// Prints the table and ends profiling, which covers a single tic.
void PrintThinkerProfile();
