#pragma once
// Running action specials by number: the one entry that lines, things,
// scripts, conversations and the console use.

class AActor;
struct FLevelLocals;
struct line_t;

// The handler of one special: the level, the line (may be null), the
// activator (may be null), whether the activator is on the line's back side,
// and the arguments a0 to a4; non-zero when the special took effect.
using SpecialHandler = int (*)(FLevelLocals* level, line_t* line, AActor* activator, bool backSide, int arg0,
	int arg1, int arg2, int arg3, int arg4);

// One slot per special number 0 to 284.
constexpr int SpecialHandlerCount = 285;

// Runs special with the five arguments, activator as its activator; 0 for a
// number without a handler slot (negative ones included).
int P_ExecuteSpecial(FLevelLocals* level, int special, line_t* line, AActor* activator, bool backSide, int arg0,
	int arg1, int arg2, int arg3, int arg4);

// The per-tic work of the specials: the deathmatch time limit ends the
// level normally once the map has run that long.
void P_UpdateSpecials(FLevelLocals* level);

// The two numbers no special owns, 108 and 122, report each run here and
// return its answer; unset, they do nothing and return 0. Tests fill it to
// follow the specials their subjects run.
extern int (*RecordedSpecialHook)(int special, line_t* line, AActor* activator, bool backSide, const int args[5]);
