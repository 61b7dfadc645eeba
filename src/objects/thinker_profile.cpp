#include "objects/thinker_profile.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "console/dispatch.h"
#include "utility/cycle_timer.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "utility/name.h"
#include "console/printf.h"
#include "utility/tarray.h"

int ProfileMode = 0;
int ProfileLimit = 0;

namespace
{

struct ProfileRow
{
	const char* className;
	int numcalls;
	double totalTime;
};

TMap<FName, FThinkerProfileRecord> Profiles;

// The console's colour escape, followed by a colour letter.
const char Escape[] = { '\x1c', 0 };

// The colour of the column the table is sorted by, and of the others.
FString Colour(bool sortedBy)
{
	FString colour = Escape;
	colour += sortedBy ? "K" : "J";
	return colour;
}

bool RowBefore(const ProfileRow& left, const ProfileRow& right)
{
	switch (ProfileMode)
	{
	case 1: return strcasecmp(left.className, right.className) < 0;
	case 2: return strcasecmp(left.className, right.className) > 0;
	case 3: return left.numcalls < right.numcalls;
	case 4: return left.numcalls > right.numcalls;
	case 5: return left.totalTime / left.numcalls < right.totalTime / right.numcalls;
	case 6: return left.totalTime / left.numcalls > right.totalTime / right.numcalls;
	case 7: return left.totalTime < right.totalTime;
	default: return left.totalTime > right.totalTime;
	}
}

} // namespace

void ClearThinkerProfile()
{
	Profiles.Clear();
}

FThinkerProfileRecord& ThinkerProfileEntry(FName name)
{
	return Profiles[name];
}

void ProfiledTick(DThinker* thinker)
{
	FThinkerProfileRecord& record = Profiles[thinker->GetClass()->ClassName];
	record.numcalls++;
	record.timer.Clock();
	thinker->CallTick();
	record.timer.Unclock();
}

void PrintThinkerProfile()
{
	TArray<ProfileRow> rows;
	for (auto& pair : Profiles)
	{
		rows.Push({ pair.Key.GetChars(), pair.Value.numcalls, pair.Value.timer.TimeMS() });
	}
	if (rows.Size() > 1)
	{
		std::sort(&rows[0], &rows[0] + rows.Size(), RowBefore);
	}

	FString sorted = Colour(true);
	Printf("%sTotal, ms   Averg, ms   Calls   Actor class\n", sorted.GetChars());
	Printf("%s----------  ----------  ------  --------------------\n", sorted.GetChars());

	unsigned count = rows.Size();
	if (ProfileLimit != 0)
	{
		count = std::min(count, unsigned(ProfileLimit));
	}
	if (rows.Size() > 0)
	{
		count = std::max(count, 1u);
	}
	unsigned mode = unsigned(ProfileMode);
	FString total = Colour(mode > 6);
	FString average = Colour(mode == 5 || mode == 6);
	FString calls = Colour(mode == 3 || mode == 4);
	FString name = Colour(mode == 1 || mode == 2);
	for (unsigned i = 0; i < count; i++)
	{
		const ProfileRow& row = rows[i];
		Printf("%s%10.6f  %s%10.6f  %s%6d  %s%s\n", total.GetChars(), row.totalTime, average.GetChars(),
			row.totalTime / row.numcalls, calls.GetChars(), row.numcalls, name.GetChars(), row.className);
	}
	ProfileMode = 0;
}

CCMD(profilethinkers)
{
	const int argc = argv.argc();
	if (argc < 2 || argc > 3)
	{
		static const char* const modes[][2] = {
			{ "c +c 1  ", "actor class, ascending" },
			{ "  -c 2  ", "actor class, descending" },
			{ "# +# 3  ", "number of calls, ascending" },
			{ "  -# 4  ", "number of calls, descending" },
			{ "a +a 5  ", "average time, ascending" },
			{ "  -a 6  ", "average time, descending" },
			{ "t +t 7  ", "total time, ascending" },
			{ "  -t 8  ", "total time, descending" },
		};
		Printf("Usage: profilethinkers [+|-][t|a|#|c] [limit]\n"
			   "       profilethinkers [1..8] [limit]\n\n"
			   "Sorting modes:\n");
		for (const auto& line : modes)
		{
			Printf("%sK%s%s-%s\n", Escape, line[0], Escape, line[1]);
		}
		return;
	}

	const char* text = argv[1];
	bool descending = false;
	if (*text == '+')
	{
		text++;
	}
	else if (*text == '-')
	{
		descending = true;
		text++;
	}
	int mode;
	switch (*text)
	{
	case 'c': mode = 1; break;
	case '#': mode = 3; break;
	case 'a': mode = 5; break;
	case 't': mode = 7; break;
	default: mode = atoi(text); descending = false; break;
	}
	ProfileMode = mode + (descending ? 1 : 0);
	ProfileLimit = argc == 3 ? atoi(argv[2]) : 0;
}
