#pragma once
// Statistics of the game in progress (the kills, items, secrets and time of
// every level played, kept in savegames) and the statistics file, which
// lists every finished episode with its runs.

#include <cstdint>
#include <ctime>

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class FSerializer;
struct FLevelLocals;

// One level of the game in progress.
struct OneLevel
{
	int totalkills = 0;
	int killcount = 0;
	int totalitems = 0;
	int itemcount = 0;
	int totalsecrets = 0;
	int secretcount = 0;
	int leveltime = 0;
	FString levelname;

	bool operator==(const OneLevel&) const = default;
};

FSerializer& Serialize(FSerializer& arc, const char* key, OneLevel& level, OneLevel* defaultValue);

// The levels of the game in progress, sorted by name in natural order.
extern TArray<OneLevel> LevelData;

// The statistics file keeps its texts in fixed fields of these sizes,
// terminator included; longer texts are cut.
constexpr unsigned StatInfoSize = 60;
constexpr unsigned StatDateSize = 24;
constexpr unsigned StatNameSize = 24;

template<class T>
bool SameElements(const TArray<T>& a, const TArray<T>& b)
{
	if (a.Size() != b.Size())
	{
		return false;
	}
	for (unsigned i = 0; i < a.Size(); i++)
	{
		if (!(a[i] == b[i]))
		{
			return false;
		}
	}
	return true;
}

// One level of a finished run.
struct StatLevelLine
{
	FString info;
	int16_t skill = 0;
	FString name;
	int32_t time = 0;

	bool operator==(const StatLevelLine&) const = default;
};

// One finished run of an episode: its totals, skill, date and time.
struct StatRun
{
	FString info;
	int16_t skill = 0;
	// Day, month and year as "dd.mm.yyyy".
	FString date;
	int32_t time = 0;
	TArray<StatLevelLine> levels;

	bool operator==(const StatRun& other) const
	{
		return info == other.info && skill == other.skill && date == other.date && time == other.time &&
			SameElements(levels, other.levels);
	}
};

// One episode of the statistics file: the runs made of it.
struct StatEpisode
{
	TArray<StatRun> runs;
	FString name;
	// The file base name, a dot and the start map, in upper case.
	FString key;

	bool operator==(const StatEpisode& other) const
	{
		return SameElements(runs, other.runs) && name == other.name && key == other.key;
	}
};

// The statistics file as read at start-up, with the runs added since.
extern TArray<StatEpisode> StatisticsFile;

// The local time that dates the runs; false when the clock gives none.
// Tests set a fixed date through it.
extern bool (*StatisticsLocalTime)(tm& now);

// Loads `statfile` into StatisticsFile; a missing file leaves it empty. A
// file that breaks off or is damaged keeps what was read before, and the
// next write first moves the damaged file aside to "<statfile>.bak".
void ReadStatistics();
// Writes StatisticsFile to the path, sorted (episodes by key, runs by date).
void SaveStatistics(const char* path);

// A new game starting at the map: the level list empties and the start
// episode becomes the MAPINFO episode that starts there, in a single-player
// game only.
void STAT_StartNewGame(const char* mapname);
// The level is left for the map (or an end sequence): its numbers go into
// the list, and at the end of the start episode the run is written to the
// statistics file when `savestatistics` is 1.
void STAT_ChangeLevel(const char* newLevel, FLevelLocals* level);
// The level's numbers into the level list (in a level only, and not for a
// level flagged "nostatistics").
void STAT_StoreLevelStats(FLevelLocals* level);
// The start episode's name as MAPINFO gives it; empty when there is none.
FString STAT_EpisodeName();
// The savegame's "statistics" object: the start episode's map and the list.
void STAT_Serialize(FSerializer& arc);
// One line per level of the list: kills, items, secrets and time.
FString GetStatString();
// Times in the file: hours, minutes and seconds of a tic count.
FString StatTimeText(int tics);

EXTERN_CVAR(Int, savestatistics)
EXTERN_CVAR(String, statfile)
