#include "level/statistics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "filesystem/files.h"
#include "level/level_exits.h"
#include "world/net_command_stream.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/skills.h"
#include "level/mapload/map_data.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "utility/cmdlib.h"
#include "utility/dmath.h"
#include "utility/engine_errors.h"
#include "utility/natural_compare.h"
#include "utility/printf.h"
#include "utility/scanner.h"
#include "utility/stable_sort.h"
#include "utility/stats.h"
#include "utility/string_table.h"

CVAR(Int, savestatistics, 0, Archived)
CVAR(String, statfile, "orvikstat.txt", Archived)

TArray<OneLevel> LevelData;
TArray<StatEpisode> StatisticsFile;

namespace
{

// MAPINFO level flags (flags2) that decide what the statistics keep.
constexpr uint32_t LevelNoStatistics = 0x10000000;
constexpr uint32_t LevelEndOfGame = 0x20000000;

constexpr int TicsPerHour = 126000;
constexpr int TicsPerMinute = 2100;
constexpr int TicsPerSecond = 35;

// An index, not a pointer: the episode list grows while MAPINFO is read
// again after a restart.
int StartEpisode = -1;

// The path of a statistics file that was damaged when it was read. Writing
// over it would lose the runs after the damage, which a user can still
// recover by hand from the copy.
FString DamagedStatFile;

bool SystemLocalTime(tm& now)
{
	const time_t clock = time(nullptr);
	return clock != time_t(-1) && localtime_r(&clock, &now) != nullptr;
}

int FindStartEpisode(const char* mapname)
{
	if (mapname == nullptr || *mapname == 0)
	{
		return -1;
	}
	for (unsigned i = 0; i < EpisodeList.Size(); i++)
	{
		if (strcasecmp(EpisodeList[i].EpisodeMap.GetChars(), mapname) == 0)
		{
			return int(i);
		}
	}
	return -1;
}

const FEpisodeEntry* StartEpisodeEntry()
{
	if (StartEpisode < 0 || unsigned(StartEpisode) >= EpisodeList.Size())
	{
		return nullptr;
	}
	return &EpisodeList[unsigned(StartEpisode)];
}

FString CutTo(const FString& text, unsigned fieldSize)
{
	FString result = text;
	if (result.Len() >= fieldSize)
	{
		result.Truncate(fieldSize - 1);
	}
	return result;
}

// The writer puts keys and level names down unquoted and episode names
// quoted, without escapes; an add-on's file name with a blank, or an
// episode's name with a quote, would make a file the next start reads as
// damaged: in words they become underscores, in names apostrophes or
// blanks.
FString AsWord(const FString& text)
{
	std::string word(text.GetChars(), text.Len());
	for (char& c : word)
	{
		if ((unsigned char)c <= ' ' || strchr("\";={}|/", c) != nullptr)
		{
			c = '_';
		}
	}
	return FString(word.c_str());
}

FString AsQuoted(const FString& text)
{
	std::string quoted(text.GetChars(), text.Len());
	for (char& c : quoted)
	{
		if ((unsigned char)c < ' ' || c == 0x7f)
		{
			c = ' ';
		}
		else if (c == '"' || c == '\\')
		{
			c = '\'';
		}
	}
	return FString(quoted.c_str());
}

void SortLevelData()
{
	StableSort(LevelData, [](const OneLevel& a, const OneLevel& b) {
		return NaturalCompareNoCase(a.levelname.GetChars(), b.levelname.GetChars()) < 0;
	});
}

// Days, months and years of a "dd.mm.yyyy" date; zeros for what is not there.
void SplitDate(const FString& date, int& day, int& month, int& year)
{
	day = month = year = 0;
	sscanf(date.GetChars(), "%d.%d.%d", &day, &month, &year);
}

// The comparison value the file has always sorted runs by: close enough to
// a day count that the 31st comes before the 1st of the next month.
int CompareRunDates(const StatRun& a, const StatRun& b)
{
	int dayA, monthA, yearA, dayB, monthB, yearB;
	SplitDate(a.date, dayA, monthA, yearA);
	SplitDate(b.date, dayB, monthB, yearB);
	return (yearA - yearB) * 2000 + (monthA - monthB) * 100 + (dayA - dayB);
}

void SortStatistics()
{
	StableSort(StatisticsFile, [](const StatEpisode& a, const StatEpisode& b) {
		return NaturalCompareNoCase(a.key.GetChars(), b.key.GetChars()) < 0;
	});
	for (StatEpisode& episode : StatisticsFile)
	{
		StableSort(episode.runs, [](const StatRun& a, const StatRun& b) { return CompareRunDates(a, b) < 0; });
	}
}

// Ends the reading of a damaged statistics file.
struct MalformedStatistics
{
};

FString NextToken(FScanner& sc)
{
	if (!sc.GetString())
	{
		throw MalformedStatistics();
	}
	return FString(sc.TokenText);
}

// The writer puts an episode's key, a run's date and a level's name down
// unquoted: one that would not read back as the same single word would split
// on the next reading, or swallow what follows it.
FString NextWord(FScanner& sc, unsigned fieldSize)
{
	const FString word = CutTo(NextToken(sc), fieldSize);
	if (word.IsEmpty() || int(strlen(sc.TokenText)) != sc.TokenLength || word.IndexOfAny("\"{}") >= 0)
	{
		throw MalformedStatistics();
	}
	FScanner again;
	again.OpenString("statistics", word);
	if (!again.GetString() || word != again.TokenText || again.GetString())
	{
		throw MalformedStatistics();
	}
	return word;
}

// The writer quotes an episode's name and a run's totals as they stand, with
// no escapes: a quote, a backslash or a control character would not read
// back.
FString NextQuoted(FScanner& sc)
{
	const FString text = NextToken(sc);
	if (int(text.Len()) != sc.TokenLength)
	{
		throw MalformedStatistics();
	}
	for (const char c : std::string_view(text.GetChars(), text.Len()))
	{
		if (c == '"' || c == '\\' || (unsigned char)c < ' ' || c == 0x7f)
		{
			throw MalformedStatistics();
		}
	}
	return text;
}

void ExpectToken(FScanner& sc, const char* token)
{
	if (NextToken(sc) != token)
	{
		throw MalformedStatistics();
	}
}

// The writer pads the totals to a column; the padding is layout, not data.
FString ReadInfo(FScanner& sc)
{
	FString info = CutTo(NextQuoted(sc), StatInfoSize);
	info.StripRight(" ");
	return info;
}

int ParseTime(const FString& text)
{
	int hours = 0, minutes = 0, seconds = 0;
	char trailing = 0;
	if (sscanf(text.GetChars(), "%d:%d:%d%c", &hours, &minutes, &seconds, &trailing) != 3)
	{
		throw MalformedStatistics();
	}
	return hours * TicsPerHour + minutes * TicsPerMinute + seconds * TicsPerSecond;
}

int ParseNumber(const FString& text)
{
	char* end = nullptr;
	const long value = strtol(text.GetChars(), &end, 10);
	if (text.IsEmpty() || *end != 0 || value < INT16_MIN || value > INT16_MAX)
	{
		throw MalformedStatistics();
	}
	return int(value);
}

void ReadLevelLines(FScanner& sc, StatRun& run)
{
	for (;;)
	{
		const FString name = NextToken(sc);
		if (name == "}")
		{
			return;
		}
		StatLevelLine line;
		sc.UnGet();
		line.name = NextWord(sc, StatNameSize);
		line.info = ReadInfo(sc);
		line.time = ParseTime(NextToken(sc));
		run.levels.Push(line);
	}
}

void ReadEpisode(FScanner& sc, StatEpisode& episode)
{
	for (;;)
	{
		// The run's position, which the writer numbers afresh.
		const FString position = NextToken(sc);
		if (position == "}")
		{
			return;
		}
		StatRun run;
		run.date = NextWord(sc, StatDateSize);
		run.info = ReadInfo(sc);
		run.time = ParseTime(NextToken(sc));
		run.skill = int16_t(ParseNumber(NextToken(sc)));
		// The runs read so far stay when a later one is damaged.
		episode.runs.Push(run);
		if (sc.GetString())
		{
			if (FString(sc.TokenText) == "{")
			{
				ReadLevelLines(sc, episode.runs.Last());
			}
			else
			{
				sc.UnGet();
			}
		}
	}
}

FString StatInfoText(int kills, int totalKills, int items, int totalItems, int secrets, int totalSecrets)
{
	FString text;
	text.Format("%4d/%4d, %4d/%4d, %3d/%3d", kills, totalKills, items, totalItems, secrets, totalSecrets);
	return text;
}

// The file name part of the key: the file that holds the start map.
FString EpisodeFileBase(const char* startMap)
{
	int file = 0;
	if (MapData* map = P_OpenMapData(startMap, true))
	{
		if (map->lumpnum >= 0)
		{
			file = fileSystem.GetFileContainer(map->lumpnum);
		}
		delete map;
	}
	const char* name = fileSystem.GetResourceFileName(file);
	return name != nullptr ? ExtractFileBase(name) : FString();
}

bool EndsEpisode(const char* newLevel)
{
	if (newLevel == nullptr)
	{
		return false;
	}
	if (IsEndSequence(newLevel))
	{
		return true;
	}
	level_info_t* info = FindLevelInfo(newLevel, true);
	if (info == nullptr)
	{
		return false;
	}
	if (level_info_t* redirect = info->CheckLevelRedirect())
	{
		info = redirect;
	}
	return (info->flags2 & LevelEndOfGame) != 0;
}

void AddRun(const FEpisodeEntry& startEpisode, FLevelLocals* level)
{
	FString key = EpisodeFileBase(startEpisode.EpisodeMap.GetChars());
	key += ".";
	key += startEpisode.EpisodeMap;
	key.ToUpper();
	key = AsWord(key);

	FString name = startEpisode.EpisodeName;
	if (name.Len() > 0 && name[0] == '$')
	{
		name = LocalStrings.GetString(name.GetChars() + 1);
	}
	name = AsQuoted(name);

	StatEpisode* episode = nullptr;
	for (StatEpisode& candidate : StatisticsFile)
	{
		if (candidate.key.CompareNoCase(key) == 0)
		{
			episode = &candidate;
			break;
		}
	}
	if (episode == nullptr)
	{
		StatEpisode fresh;
		fresh.key = key;
		fresh.name = name;
		StatisticsFile.Push(fresh);
		episode = &StatisticsFile.Last();
	}

	int kills = 0, totalKills = 0, items = 0, totalItems = 0, secrets = 0, totalSecrets = 0;
	for (const OneLevel& one : LevelData)
	{
		kills += one.killcount;
		totalKills += one.totalkills;
		items += one.itemcount;
		totalItems += one.totalitems;
		secrets += one.secretcount;
		totalSecrets += one.totalsecrets;
	}

	StatRun run;
	run.info = StatInfoText(kills, totalKills, items, totalItems, secrets, totalSecrets);
	run.info.AppendFormat(", %2d", int(LevelData.Size()));
	run.info = CutTo(run.info, StatInfoSize);
	tm now{};
	if (StatisticsLocalTime != nullptr && StatisticsLocalTime(now))
	{
		run.date.Format("%02d.%02d.%04d", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
	}
	else
	{
		run.date = "00.00.0000";
	}
	run.date = CutTo(run.date, StatDateSize);
	run.skill = int16_t(G_SkillProperty(SKILLP_ACSReturn));
	run.time = level != nullptr ? level->totaltime : 0;
	for (const OneLevel& one : LevelData)
	{
		StatLevelLine line;
		line.name = CutTo(AsWord(one.levelname.MakeUpper()), StatNameSize);
		line.info = CutTo(StatInfoText(one.killcount, one.totalkills, one.itemcount, one.totalitems, one.secretcount,
							  one.totalsecrets),
			StatInfoSize);
		line.time = one.leveltime;
		run.levels.Push(line);
	}
	episode->runs.Push(run);
}

}

bool (*StatisticsLocalTime)(tm& now) = &SystemLocalTime;

FSerializer& Serialize(FSerializer& arc, const char* key, OneLevel& level, OneLevel*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "totalkills", level.totalkills, nullptr);
		Serialize(arc, "killcount", level.killcount, nullptr);
		Serialize(arc, "totalitems", level.totalitems, nullptr);
		Serialize(arc, "itemcount", level.itemcount, nullptr);
		Serialize(arc, "totalsecrets", level.totalsecrets, nullptr);
		Serialize(arc, "secretcount", level.secretcount, nullptr);
		Serialize(arc, "leveltime", level.leveltime, nullptr);
		Serialize(arc, "levelname", level.levelname, nullptr);
		arc.EndObject();
	}
	return arc;
}

FString StatTimeText(int tics)
{
	FString text;
	text.Format("%02d:%02d:%02d", tics / TicsPerHour, tics % TicsPerHour / TicsPerMinute,
		tics % TicsPerMinute / TicsPerSecond);
	return text;
}

void ReadStatistics()
{
	StatisticsFile.Clear();
	DamagedStatFile = "";
	FScanner sc;
	if (!sc.OpenFile(*statfile))
	{
		return;
	}
	try
	{
		while (sc.GetString())
		{
			StatEpisode episode;
			sc.UnGet();
			episode.key = NextWord(sc, ~0u);
			episode.name = NextQuoted(sc);
			ExpectToken(sc, "{");
			// In the list before its runs, so that a damaged run keeps the
			// runs before it.
			StatisticsFile.Push(episode);
			ReadEpisode(sc, StatisticsFile.Last());
		}
	}
	catch (const MalformedStatistics&)
	{
		DamagedStatFile = *statfile;
	}
	catch (const CRecoverableError&)
	{
		DamagedStatFile = *statfile;
	}
}

void SaveStatistics(const char* path)
{
	if (DamagedStatFile.Len() > 0 && DamagedStatFile == path)
	{
		const FString backup = FString(path) + ".bak";
		if (rename(path, backup.GetChars()) != 0)
		{
			Printf("Unable to save statistics to %s\n", path);
			return;
		}
		DamagedStatFile = "";
	}
	FileSys::FileWriter* file = FileSys::FileWriter::Open(path);
	if (file == nullptr)
	{
		Printf("Unable to save statistics to %s\n", path);
		return;
	}
	SortStatistics();
	for (const StatEpisode& episode : StatisticsFile)
	{
		file->Printf("%s \"%s\"\n{\n", episode.key.GetChars(), episode.name.GetChars());
		for (unsigned i = 0; i < episode.runs.Size(); i++)
		{
			const StatRun& run = episode.runs[i];
			if (run.info.IsEmpty())
			{
				continue;
			}
			file->Printf("\t%2i. %10s \"%-33s\" %s %i\n", int(i + 1), run.date.GetChars(), run.info.GetChars(),
				StatTimeText(run.time).GetChars(), int(run.skill));
			if (run.levels.Size() == 0)
			{
				continue;
			}
			file->Printf("\t{\n");
			for (const StatLevelLine& line : run.levels)
			{
				file->Printf("\t\t%-8s \"%-33s\" %s\n", line.name.GetChars(), line.info.GetChars(),
					StatTimeText(line.time).GetChars());
			}
			file->Printf("\t}\n");
		}
		file->Printf("}\n\n");
	}
	if (!file->Close())
	{
		Printf("Unable to save statistics to %s\n", path);
	}
	delete file;
}

void STAT_StartNewGame(const char* mapname)
{
	LevelData.Clear();
	StartEpisode = -1;
	if (*deathmatch || multiplayer)
	{
		return;
	}
	StartEpisode = FindStartEpisode(mapname);
}

void STAT_StoreLevelStats(FLevelLocals* level)
{
	if (level != nullptr && gamestate == GS_LEVEL && !(level->flags2 & LevelNoStatistics))
	{
		OneLevel* one = nullptr;
		for (OneLevel& candidate : LevelData)
		{
			if (candidate.levelname.CompareNoCase(level->MapName) == 0)
			{
				one = &candidate;
				break;
			}
		}
		if (one == nullptr)
		{
			LevelData.Push(OneLevel());
			one = &LevelData.Last();
			one->levelname = level->MapName;
		}
		one->totalkills = level->total_monsters;
		one->killcount = level->killed_monsters;
		one->totalitems = level->total_items;
		one->itemcount = level->found_items;
		one->totalsecrets = level->total_secrets;
		one->secretcount = level->found_secrets;
		one->leveltime = level->maptime;

		// Monsters that died by means not counted as kills (crushed by a
		// script, removed by a special) still leave the level cleared.
		bool anyAlive = false;
		TThinkerIterator<AActor> it(level);
		while (AActor* actor = it.Next())
		{
			if ((actor->flags & MF_COUNTKILL) && actor->health > 0)
			{
				anyAlive = true;
				break;
			}
		}
		if (!anyAlive)
		{
			one->killcount = one->totalkills;
		}
	}
	SortLevelData();
}

void STAT_ChangeLevel(const char* newLevel, FLevelLocals* level)
{
	STAT_StoreLevelStats(level);
	const FEpisodeEntry* startEpisode = StartEpisodeEntry();
	if (*savestatistics != 1 || startEpisode == nullptr || !EndsEpisode(newLevel))
	{
		return;
	}
	AddRun(*startEpisode, level);
	SaveStatistics(*statfile);
}

FString STAT_EpisodeName()
{
	const FEpisodeEntry* episode = StartEpisodeEntry();
	return episode != nullptr ? episode->EpisodeName : FString();
}

void STAT_Serialize(FSerializer& arc)
{
	if (!arc.BeginObject("statistics"))
	{
		return;
	}
	FString startlevel;
	if (arc.isWriting())
	{
		if (const FEpisodeEntry* episode = StartEpisodeEntry())
		{
			startlevel = episode->EpisodeMap;
		}
	}
	Serialize(arc, "startlevel", startlevel, nullptr);
	if (arc.isReading())
	{
		StartEpisode = FindStartEpisode(startlevel.GetChars());
	}
	// An empty list leaves the key out; reading a document without it
	// empties the list.
	arc("levels", LevelData);
	arc.EndObject();
}

FString GetStatString()
{
	FString text;
	for (const OneLevel& one : LevelData)
	{
		const int minutes = one.leveltime / TicsPerMinute;
		text.AppendFormat("Level %s - Kills: %d/%d - Items: %d/%d - Secrets: %d/%d - Time: %d:%02d\n",
			one.levelname.GetChars(), one.killcount, one.totalkills, one.itemcount, one.totalitems, one.secretcount,
			one.totalsecrets, minutes, one.leveltime / TicsPerSecond - minutes * 60);
	}
	return text;
}

CCMD(printstats)
{
	STAT_StoreLevelStats(Level);
	Printf("%s", GetStatString().GetChars());
}

CCMD(finishgame)
{
	if (gamestate != GS_LEVEL && gamestate != GS_CUTSCENE)
	{
		Printf("Cannot use 'finishgame' while not in a game!\n");
		return;
	}
	Net_WriteInt8(NETCMD_LEVELCHANGE);
}

namespace
{

class Stat_statistics : public FStat
{
public:
	Stat_statistics() : FStat("statistics") {}
	FString GetStats() override
	{
		STAT_StoreLevelStats(Level);
		return GetStatString();
	}
};

class Stat_velocity : public FStat
{
public:
	Stat_velocity() : FStat("velocity") {}
	FString GetStats() override
	{
		FString text;
		AActor* pawn = players[consoleplayer].mo;
		if (pawn == nullptr || gamestate != GS_LEVEL || Level == nullptr)
		{
			return text;
		}
		const TVector3<double>& velocity = pawn->Vel;
		text.Format("Current velocity: %.2f\n",
			dm_sqrt(velocity.X * velocity.X + velocity.Y * velocity.Y + velocity.Z * velocity.Z));
		text.AppendFormat("Level %s - Velocity Max: %.2f, Velocity Average: %.2f\n", Level->MapName.GetChars(),
			Level->max_velocity, Level->avg_velocity);
		return text;
	}
};

Stat_statistics StatisticsPage;
Stat_velocity VelocityPage;

}
