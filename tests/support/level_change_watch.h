#pragma once
// The level change a test's level asked for, read from what
// FLevelLocals::ChangeLevel leaves for the game flow: the completion action,
// the pending level, the start position and flags, and the exit marks. Each
// Take sets them back, so that the next change counts too (a level ignores a
// second change in the tic of the first).

#include <string>

#include "level/level_exits.h"
#include "level/level_locals.h"
#include "world/world_state.h"

namespace testsupport
{

struct LevelChange
{
	// "exit", "secret" or "change" (neither exit); empty when none was asked.
	std::string kind;
	std::string level;
	int position = 0;
	int flags = 0;

	bool operator==(const LevelChange&) const = default;
};

class LevelChangeWatch
{
public:
	LevelChangeWatch() { Clear(nullptr); }
	~LevelChangeWatch() { Clear(nullptr); }

	// The change asked for since the last Take.
	LevelChange Current(const FLevelLocals* level) const
	{
		LevelChange change;
		if (gameaction == ga_completed)
		{
			const uint32_t marks = level->flags3;
			change.kind = (marks & LEVEL3_EXITSECRETUSED) ? "secret" : (marks & LEVEL3_EXITNORMALUSED) ? "exit" : "change";
			change.level = pendinglevel.GetChars();
			change.position = startpos;
			change.flags = levelchangeflags;
		}
		return change;
	}

	// The change asked for since the last Take, then cleared with the
	// level's exit marks.
	LevelChange Take(FLevelLocals* level)
	{
		const LevelChange change = Current(level);
		Clear(level);
		return change;
	}

private:
	static void Clear(FLevelLocals* level)
	{
		if (gameaction == ga_completed) gameaction = ga_nothing;
		pendinglevel = "";
		startpos = 0;
		levelchangeflags = 0;
		unloadingscripts = false;
		if (level != nullptr) level->flags3 &= ~(LEVEL3_EXITNORMALUSED | LEVEL3_EXITSECRETUSED);
	}
};

}
