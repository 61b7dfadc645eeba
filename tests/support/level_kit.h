#pragma once
// The level kit of the specials tests and the subsystems above them: a map
// described in the map writer's terms (rooms, joined rooms, chains, or
// explicit vertices, sectors, sides and lines), written as a WAD in the Hexen
// layout (Doom on request), read back by the map loader's own readers with
// the blockmap built, and given what the binary layouts cannot hold (several
// tags per sector, any line ids, 32-bit arguments, activation bits, plane
// flags) before the tags are hashed. Also loads a named map of the freedoom
// data the same way, places actors, runs tics as the game ticker does, and
// keeps the call recorder that the recording hooks report to.
// Header only: it needs the engine, which the support library does not link.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "level/sound_sequences.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/setup/translation_language.h"
#include "world/actor.h"
#include "simulation/specials/actions/specials.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/tempdir.h"
#include "utility/random.h"

namespace testsupport
{

// One call a least form reported: its name and its arguments as text.
struct KitCall
{
	std::string name;
	std::vector<std::string> args;
	bool operator==(const KitCall& other) const = default;
};

// The calls of the least forms in the order they came; cleared by every kit.
class KitRecorder
{
public:
	void Add(std::string name, std::vector<std::string> args = {}) { calls.push_back({ std::move(name), std::move(args) }); }
	void Clear() { calls.clear(); }
	std::vector<KitCall> Named(const std::string& name) const
	{
		std::vector<KitCall> found;
		for (const KitCall& call : calls)
		{
			if (call.name == name) found.push_back(call);
		}
		return found;
	}
	size_t Count(const std::string& name) const { return Named(name).size(); }

	std::vector<KitCall> calls;
	// What a least form that reports a result answers, by name; 0 unset.
	std::map<std::string, int> answers;
};
inline KitRecorder KitCalls;

// The specials whose families are not built yet report as "special" with
// the number, the line index (-1 none), the side and the five arguments,
// and answer KitCalls.answers["special"].
inline int RecordSpecialNumber(int special, line_t* line, AActor*, bool backSide, const int args[5])
{
	std::vector<std::string> text = { std::to_string(special), std::to_string(line ? line->Index() : -1),
		std::to_string(int(backSide)) };
	for (int i = 0; i < 5; i++) text.push_back(std::to_string(args[i]));
	KitCalls.Add("special", std::move(text));
	return KitCalls.answers["special"];
}

// Sound sequences report as "sequence": the operation, the sector's index,
// the channel, the sequence and the mode.
inline void RecordSequence(const char* operation, sector_t* sector, int channel, const char* sequence, int mode)
{
	KitCalls.Add("sequence", { operation, std::to_string(sector != nullptr ? sector->sectornum : -1),
		std::to_string(channel), sequence, std::to_string(mode) });
}

inline std::filesystem::path FreedoomPath(const char* name)
{
	return std::filesystem::path(VELMOR_FREEDOOM_DIR) / name;
}

class LevelKit
{
public:
	explicit LevelKit(MapBuilder::Format format = MapBuilder::Hexen) : map(format)
	{
		KitCalls.Clear();
		KitCalls.answers.clear();
		RecordedSpecialHook = RecordSpecialNumber;
		SequenceObserver = RecordSequence;
	}

	~LevelKit()
	{
		if (::Level == level.get()) ::Level = previousLevel;
		RecordedSpecialHook = nullptr;
		SequenceObserver = nullptr;
		// The level's thinkers end while its sectors still exist: a mover
		// gives its sector's slots back when destroyed.
		if (level != nullptr) level->Thinkers.DestroyAllThinkers(false);
	}

	LevelKit(const LevelKit&) = delete;
	LevelKit& operator=(const LevelKit&) = delete;

	// The description; change it before Build.
	MapBuilder map;

	// What the binary layouts cannot hold, applied after reading and before
	// the tags are hashed.
	void Tag(int sector, int tag) { extraTags.push_back({ sector, tag }); }
	void LineId(int line, int id) { extraIds.push_back({ line, id }); }
	void LineSpecial(int line, int special, std::array<int, 5> args, uint32_t activation = 0)
	{
		lineSetters.push_back([=](line_t& l) {
			l.special = special;
			for (int i = 0; i < 5; i++) l.args[i] = args[size_t(i)];
			if (activation != 0) l.activation = activation;
		});
		lineIndexes.push_back(line);
	}
	void Activation(int line, uint32_t activation)
	{
		lineSetters.push_back([=](line_t& l) { l.activation = activation; });
		lineIndexes.push_back(line);
	}
	// Anything else on the fresh records (plane flags, slopes, heights).
	void BeforeHash(std::function<void(FLevelLocals&)> change) { beforeHash.push_back(std::move(change)); }

	// Lumps written after the map's own (a BEHAVIOR, libraries between
	// A_START and A_END, LOADACS).
	std::vector<std::pair<std::string, std::vector<uint8_t>>> lumps;

	// Writes, mounts and reads the described map as "MAP01"; the level
	// becomes the current one.
	FLevelLocals* Build()
	{
		const std::string path = dir.write("kit.wad", map.wad("MAP01", lumps)).string();
		return Load({ path }, "MAP01");
	}

	// The named map of a freedoom WAD; null (and the case should skip) when
	// the data is not installed.
	FLevelLocals* LoadFreedoom(const char* wad, const char* mapName)
	{
		const std::filesystem::path path = FreedoomPath(wad);
		if (!std::filesystem::exists(path)) return nullptr;
		return Load({ path.string() }, mapName);
	}

	// One subsector per sector, so point lookups that go by sector work
	// without a BSP; a case that needs a real split adds nodes itself.
	void SubsectorPerSector()
	{
		FLevelLocals& l = *level;
		l.subsectors.Resize(l.sectors.Size());
		for (unsigned i = 0; i < l.sectors.Size(); i++)
		{
			l.subsectors[i].sector = &l.sectors[i];
			l.subsectors[i].subsectornum = int(i);
			l.sectors[i].subsectors.Clear();
			l.sectors[i].subsectors.Push(&l.subsectors[i]);
		}
	}

	// An actor of the class at the point in the sector, in the sector's
	// thing and touching lists, standing on its floor unless z is given.
	AActor* Place(PClassActor* cls, int sector, double x, double y, double z = Z_ON_FLOOR)
	{
		sector_t* sec = &level->sectors[unsigned(sector)];
		if (z == Z_ON_FLOOR) z = sec->floorplane.ZatPoint(x, y);
		AActor* actor = AActor::StaticSpawn(level.get(), cls, TVector3<double>(x, y, z), NO_REPLACE);
		if (actor == nullptr) return nullptr;
		actor->UnlinkFromWorld(nullptr);
		actor->pos = TVector3<double>(x, y, z);
		actor->LinkToWorld(nullptr, false, sec);
		actor->floorz = sec->floorplane.ZatPoint(x, y);
		actor->ceilingz = sec->ceilingplane.ZatPoint(x, y);
		actor->floorsector = actor->ceilingsector = sec;
		return actor;
	}

	// n tics as the game ticker runs a level: the carry table zeroed, the
	// thinker lists run, the clocks advanced.
	void RunTics(int n)
	{
		for (int i = 0; i < n; i++)
		{
			level->Tick();
			level->Thinkers.RunThinkers(level.get());
			level->time++;
			level->maptime++;
			level->totaltime++;
		}
	}

	// Every named generator starts again from the seed.
	static void Seed(uint32_t seed)
	{
		rngseed = seed;
		FRandom::StaticClearRandom();
	}

	sector_t* Sector(int index) { return &level->sectors[unsigned(index)]; }
	line_t* Line(int index) { return &level->lines[unsigned(index)]; }

	std::unique_ptr<FLevelLocals> level;
	TempDir dir;

private:
	FLevelLocals* Load(const std::vector<std::string>& files, const char* mapName)
	{
		std::vector<std::string> names = files;
		// The compatibility list every map load reads, after the data so the
		// data keeps its lump numbers.
		names.push_back(std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt");
		// The line translators of the binary Doom layout.
		names.push_back(std::string(VELMOR_SOURCE_DIR) + "/data/velmor");
		if (!fileSystem.InitMultipleFiles(names))
		{
			ADD_FAILURE() << "the kit's files did not load";
			return nullptr;
		}
		level = std::make_unique<FLevelLocals>();
		level->MapName = mapName;
		std::unique_ptr<MapData> data(P_OpenMapData(mapName, false));
		if (data == nullptr)
		{
			ADD_FAILURE() << "no map " << mapName;
			return nullptr;
		}
		level->maptype = data->HasBehavior ? MAPTYPE_HEXEN : MAPTYPE_DOOM;
		if (!data->HasBehavior) level->Translator = P_LoadTranslator("xlat/doom_base.txt");
		MapLoader loader(level.get());
		FMissingTextureTracker missing;
		loader.LoadVertexes(data.get());
		loader.LoadSectors(data.get(), missing);
		if (data->HasBehavior) loader.LoadLineDefs2(data.get());
		else loader.LoadLineDefs(data.get());
		loader.LoadSideDefs2(data.get(), missing);
		loader.FinishLoadingLineDefs();
		if (data->HasBehavior) loader.LoadThings2(data.get());
		else loader.LoadThings(data.get());
		loader.CalcIndices();
		loader.LoopSidedefs(true);
		for (const auto& [sector, tag] : extraTags) level->tagManager.AddSectorTag(sector, tag);
		for (const auto& [line, id] : extraIds) level->tagManager.AddLineID(line, id);
		for (size_t i = 0; i < lineSetters.size(); i++) lineSetters[i](level->lines[unsigned(lineIndexes[i])]);
		for (const auto& change : beforeHash) change(*level);
		// A map without a BLOCKMAP lump gets one built, as in the game.
		loader.LoadBlockMap(data.get());
		loader.LoadReject(data.get(), false);
		loader.GroupLines(false);
		loader.FloodZones();
		previousLevel = ::Level;
		::Level = level.get();
		return level.get();
	}

	std::vector<std::pair<int, int>> extraTags, extraIds;
	std::vector<std::function<void(line_t&)>> lineSetters;
	std::vector<int> lineIndexes;
	std::vector<std::function<void(FLevelLocals&)>> beforeHash;
	FLevelLocals* previousLevel = nullptr;
};

}
