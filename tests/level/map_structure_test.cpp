// What the loader derives from the geometry: the blockmap (read, verified or
// built), the reject matrix, each sector's lines and centre, the sound zones.
#include <gtest/gtest.h>

#include <pthread.h>

#include "common/audio/sound/reverb.h"
#include "console/cvars.h"
#include "level/setup/line_translator.h"
#include "support/map_load_support.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "support/text_search.h"
#include "level/mapload/map_loader.h"

using namespace testsupport;
using namespace maptest;

namespace
{

// Restores genblockmap after a test that sets it.
struct GenBlockmap
{
	explicit GenBlockmap(bool on) { genblockmap = on; }
	~GenBlockmap() { genblockmap = false; }
};

// The cells (column, row) whose list holds the line.
std::vector<std::pair<int, int>> CellsOf(const TArray<int>& words, int line)
{
	std::vector<std::pair<int, int>> cells;
	const int width = words[2], height = words[3];
	for (int row = 0; row < height; row++)
	{
		for (int column = 0; column < width; column++)
		{
			for (int at = words[unsigned(4 + row * width + column)] + 1; words[unsigned(at)] != -1; at++)
			{
				if (words[unsigned(at)] == line) cells.emplace_back(column, row);
			}
		}
	}
	return cells;
}

// A level of bare vertices and lines, for the builder alone.
struct Lines
{
	TArray<vertex_t> vertexes;
	TArray<line_t> lines;

	Lines(std::initializer_list<std::pair<double, double>> points, std::initializer_list<std::pair<int, int>> pairs)
	{
		for (const auto& point : points)
		{
			vertex_t vertex;
			vertex.set(point.first, point.second);
			vertexes.Push(vertex);
		}
		lines.Resize(unsigned(pairs.size()));
		unsigned i = 0;
		for (const auto& pair : pairs)
		{
			lines[i].v1 = &vertexes[unsigned(pair.first)];
			lines[i].v2 = &vertexes[unsigned(pair.second)];
			i++;
		}
	}
};

// The blockmap words a sound room map stores: header, one cell table entry
// per cell and one list holding every line.
std::vector<uint8_t> StoredBlockmap(size_t padTo, bool leadingZero = true)
{
	std::vector<uint8_t> out;
	for (int16_t word : { int16_t(0), int16_t(0), int16_t(2), int16_t(1), int16_t(6), int16_t(6) }) putLE16(out, uint16_t(word));
	if (leadingZero) putLE16(out, 0);
	for (uint16_t line : { 3, 2, 1, 0 }) putLE16(out, line);
	putLE16(out, 0xFFFF);
	out.resize(std::max(out.size(), padTo), 0);
	return out;
}

std::string StructureError(Load& load)
{
	try
	{
		load.Structures();
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}
}

TEST(MapStructure, FreedoomBlockmapsVerifyAndBuildTheSameHeader)
{
	const auto wad = FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(Mount({ wad.string() }));

	for (int number = 1; number <= 32; number++)
	{
		char name[9];
		snprintf(name, sizeof(name), "MAP%02d", number);
		SCOPED_TRACE(name);
		Load load(name);
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		PrintCapture capture;
		load.loader->LoadBlockMap(load.map.get());
		EXPECT_FALSE(Contains(capture.Take(), "VerifyBlockMap"));
		EXPECT_EQ(load.level->blockmap.blockmaplump.Size(), load.map->Size(ML_BLOCKMAP) / 2);
		if (number != 1) continue;

		const FBlockmap& stored = load.level->blockmap;
		EXPECT_EQ(stored.bmaporgx, -328);
		EXPECT_EQ(stored.bmaporgy, -1796);
		EXPECT_EQ(stored.bmapwidth, 20);
		EXPECT_EQ(stored.bmapheight, 28);
		EXPECT_EQ(stored.blocklinks.Size(), 20u * 28u);

		// The reject matrix is kept whole.
		load.loader->LoadReject(load.map.get(), false);
		EXPECT_EQ(load.level->rejectmatrix.Size(), 4901u);

		GenBlockmap on(true);
		Load built(name);
		built.Geometry();
		built.loader->LoadBlockMap(built.map.get());
		const FBlockmap& generated = built.level->blockmap;
		EXPECT_EQ(generated.bmaporgx, -328);
		EXPECT_EQ(generated.bmaporgy, -1796);
		EXPECT_EQ(generated.bmapwidth, 20);
		EXPECT_EQ(generated.bmapheight, 28);
		EXPECT_NE(generated.blockmaplump.Size(), stored.blockmaplump.Size());
		FBlockmap copy;
		copy.blockmaplump = generated.blockmaplump;
		EXPECT_TRUE(copy.VerifyBlockMap(int(copy.blockmaplump.Size()), built.level->lines.Size()));
	}
}

TEST(MapStructure, BuiltBlockmapWalksLinesThroughTheirCells)
{
	// Bounds from (0, 0) to (300, 300): a 3 x 3 grid.
	Lines level({ { 0, 0 }, { 256, 256 }, { 10, 0 }, { 300, 130 }, { 300, 300 }, { 250, 10 }, { 20, 260 } },
		{ { 0, 1 }, { 2, 3 }, { 1, 0 }, { 5, 6 }, { 0, 4 } });
	TArray<int> words;
	BuildBlockMapWords(level.vertexes, level.lines, words);
	ASSERT_GE(words.Size(), 13u);
	EXPECT_EQ(words[0], 0);
	EXPECT_EQ(words[1], 0);
	EXPECT_EQ(words[2], 3);
	EXPECT_EQ(words[3], 3);
	using Cells = std::vector<std::pair<int, int>>;
	EXPECT_EQ(CellsOf(words, 0), (Cells{ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 2, 1 }, { 2, 2 } }));
	EXPECT_EQ(CellsOf(words, 1), (Cells{ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 } }));
	// Walked from its other end, an exact diagonal through cell corners
	// enters the column first where it entered the row first before.
	EXPECT_EQ(CellsOf(words, 2), (Cells{ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 2 }, { 2, 2 } }));
	// Up and to the left, Y-major.
	EXPECT_EQ(CellsOf(words, 3), (Cells{ { 1, 0 }, { 0, 1 }, { 1, 1 }, { 0, 2 } }));
	FBlockmap check;
	check.blockmaplump = words;
	EXPECT_TRUE(check.VerifyBlockMap(int(words.Size()), level.lines.Size()));

	// Cells with the same list share it: here every empty cell.
	Lines corner({ { 0, 0 }, { 300, 300 }, { 10, 10 }, { 20, 20 } }, { { 2, 3 } });
	BuildBlockMapWords(corner.vertexes, corner.lines, words);
	EXPECT_EQ(CellsOf(words, 0), (Cells{ { 0, 0 } }));
	for (int cell = 1; cell < 9; cell++) EXPECT_EQ(words[unsigned(4 + cell)], words[5]);
	EXPECT_EQ(words.Size(), 4u + 9u + 3u + 2u);
}

TEST(MapStructure, GridsBeyondAnyMapAreRefused)
{
	Lines wide({ { 0, 0 }, { 600000, 0 } }, { { 0, 1 } });
	TArray<int> words;
	try
	{
		BuildBlockMapWords(wide.vertexes, wide.lines, words);
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Map is too large for a blockmap (4688 x 1 cells)");
	}
	Lines far({ { 1e300, 0 }, { 0, -1e300 } }, { { 0, 1 } });
	EXPECT_THROW(BuildBlockMapWords(far.vertexes, far.lines, words), CRecoverableError);
	TArray<vertex_t> none;
	TArray<line_t> noLines;
	BuildBlockMapWords(none, noLines, words);
	EXPECT_EQ(words.Size(), 0u);
}

TEST(MapStructure, UnusableBlockmapLumpsAreRebuilt)
{
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 200, 100);
	const auto lump = [](std::initializer_list<int> words) {
		std::vector<uint8_t> out;
		for (int word : words) putLE16(out, uint16_t(word));
		return out;
	};
	const struct
	{
		const char* what;
		std::vector<uint8_t> bytes;
		bool used;
		const char* message;
	} cases[] = {
		{ "verifying, 0x1FFFE bytes", StoredBlockmap(0x1FFFE), true, nullptr },
		{ "verifying, 0x20000 bytes", StoredBlockmap(0x20000), false, nullptr },
		{ "lists without the leading 0", StoredBlockmap(0, false), false, "VerifyBlockMap: first entry is not 0.\n" },
		{ "six bytes", lump({ 0, 0, 2 }), false, "VerifyBlockMap: header too short\n" },
		{ "negative columns", lump({ 0, 0, -2, 1 }), false, "VerifyBlockMap: negative size\n" },
		{ "cell table past the end", lump({ 0, 0, 2, 1 }), false, "VerifyBlockMap: block offset overflow\n" },
		{ "list before the table", lump({ 0, 0, 2, 1, 3, 3, 0, -1 }), false, "VerifyBlockMap: list offset overflow\n" },
		{ "open list", lump({ 0, 0, 2, 1, 6, 6, 0, 1 }), false, "VerifyBlockMap: open blocklist\n" },
		{ "line beyond the map", lump({ 0, 0, 2, 1, 6, 6, 0, 4, -1 }), false, "VerifyBlockMap: index >= numlines\n" },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		MountWad(dir, map.wad("MAP01", { { "BLOCKMAP", c.bytes } }), "blockmap.wad");
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		PrintCapture capture;
		load.loader->LoadBlockMap(load.map.get());
		const std::string printed = capture.Take();
		if (c.message != nullptr)
		{
			EXPECT_EQ(printed, c.message);
		}
		const FBlockmap& bmap = load.level->blockmap;
		EXPECT_EQ(bmap.blockmaplump.Size() == c.bytes.size() / 2, c.used);
		EXPECT_EQ(bmap.bmapwidth, 2);
		EXPECT_EQ(bmap.bmapheight, 1);
		EXPECT_EQ(CellsOf(bmap.blockmaplump, 3).size(), 2u);
	}
}

TEST(MapStructure, RejectIsKeptOnlyWhenWholeAndBlockingSomething)
{
	TempDir dir;
	MapBuilder map;
	for (int i = 0; i < 5; i++) map.room(int16_t(i * 256), 0, 128, 128);
	// 5 sectors: 25 bits in 4 bytes.
	const struct
	{
		std::vector<uint8_t> reject;
		const char* message;
		unsigned kept;
	} cases[] = {
		{ { 0x01, 0, 0, 0 }, "", 4 },
		{ { 0x01, 0, 0, 0, 0xFF }, "", 4 },
		{ { 0x01, 0, 0 }, "REJECT is 1 byte too small.\n", 0 },
		{ { 0x01, 0 }, "REJECT is 2 bytes too small.\n", 0 },
		{ { 0, 0, 0, 0 }, "", 0 },
		{ {}, "", 0 },
	};
	for (const auto& c : cases)
	{
		MountWad(dir, map.wad("MAP01", { { "REJECT", c.reject } }), "reject.wad");
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr);
		load.Geometry();
		PrintCapture capture;
		load.loader->LoadReject(load.map.get(), false);
		EXPECT_EQ(capture.Take(), c.message);
		EXPECT_EQ(load.level->rejectmatrix.Size(), c.kept);
		load.loader->LoadReject(load.map.get(), true);
		EXPECT_EQ(load.level->rejectmatrix.Size(), 0u);
	}
}

TEST(MapStructure, SectorsGetTheirLinesAndCentres)
{
	TempDir dir;
	MapBuilder map;
	map.chain(2, 128);
	// A triangle, and a sector no line uses.
	const int triangle = map.sector({ 0, 128, "F", "C", 160, 0, 0 });
	const int a = map.vertex(1000, 0), b = map.vertex(1000, 90), c = map.vertex(1120, 0);
	for (auto [from, to] : { std::pair{ a, b }, std::pair{ b, c }, std::pair{ c, a } })
	{
		map.line({ uint16_t(from), uint16_t(to), 1, 0, 0, 0, {}, uint16_t(map.side({ 0, 0, "-", "-", "-", int16_t(triangle) })), 0xFFFF });
	}
	MapSectorDef lonely;
	lonely.tag = 77;
	map.sector(lonely);
	MountWad(dir, map.wad("MAP01"));

	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	PrintCapture capture;
	load.Structures();
	EXPECT_TRUE(Contains(capture.Take(), "Sector 3 (tag 77) has no lines\n"));
	FLevelLocals& level = *load.level;
	// Its tag is gone; the sector still counts as once tagged, so a walk of
	// the untagged sectors leaves it out too.
	EXPECT_FALSE(level.tagManager.SectorHasTag(3, 77));
	EXPECT_EQ(level.tagManager.CountSectorTags(3), 0);
	EXPECT_TRUE(level.tagManager.SectorHasTags(3));
	EXPECT_EQ(level.sectors[3].LinesCount, 0);

	// The two rooms each list their three walls and the shared line once.
	EXPECT_EQ(level.sectors[0].LinesCount, 4);
	EXPECT_EQ(level.sectors[1].LinesCount, 4);
	EXPECT_EQ(level.linebuffer.Size(), 11u);
	EXPECT_EQ(level.sectors[0].centerspot.X, 64);
	EXPECT_EQ(level.sectors[0].centerspot.Y, 64);
	EXPECT_EQ(level.sectors[1].centerspot.X, 192);
	EXPECT_EQ(level.sectors[2].LinesCount, 3);
	EXPECT_EQ(level.sectors[2].centerspot.X, (1000 + 1000 + 1000 + 1120 + 1120 + 1000) / 6.0);
	EXPECT_EQ(level.sectors[2].centerspot.Y, (0 + 90 + 90 + 0 + 0 + 0) / 6.0);
	for (unsigned i = 0; i < level.lines.Size(); i++) EXPECT_EQ(level.lines[i].index, int(i));
}

TEST(MapStructure, LinesWithoutFrontSectorEndTheLoad)
{
	TempDir dir;
	MapBuilder map;
	map.room(0, 0, 128, 128);
	MountWad(dir, map.wad("MAP01"));
	Load load("MAP01");
	ASSERT_NE(load.map, nullptr);
	load.Geometry();
	load.level->lines[2].frontsector = nullptr;
	PrintCapture capture;
	EXPECT_EQ(StructureError(load), "You need to fix these lines to play this map.");
	EXPECT_TRUE(Contains(capture.Take(), "The following lines do not have a front sidedef:\n 2\n"));
}

TEST(MapStructure, ZoneBoundariesSplitSoundZones)
{
	TempDir dir;
	// Stored flag 0x200 stands for the zone boundary in this translator.
	FXlatTranslator xlat;
	xlat.FlagEntries[2].Value = ML_TWOSIDED;
	xlat.FlagEntries[9].Value = ML_ZONEBOUNDARY;

	for (bool boundary : { false, true })
	{
		MapBuilder map;
		map.chain(3, 128, boundary ? 0x200 : 0);
		MountWad(dir, map.wad("MAP01"), "zones.wad");
		Load load("MAP01");
		ASSERT_NE(load.map, nullptr);
		load.level->Translator = &xlat;
		load.level->defaultenvironment = 0x0001;
		load.Geometry();
		load.Structures();
		const FLevelLocals& level = *load.level;
		ASSERT_EQ(level.Zones.Size(), boundary ? 3u : 1u);
		EXPECT_EQ(level.sectors[2].ZoneNumber, boundary ? 2 : 0);
		EXPECT_STREQ(level.Zones[0].Environment->Name, "Generic");
	}

	MapBuilder map;
	map.room(0, 0, 128, 128);
	MountWad(dir, map.wad("MAP01"), "zones.wad");
	Load load("MAP01");
	load.level->defaultenvironment = 0x0203;
	load.Geometry();
	PrintCapture capture;
	load.Structures();
	EXPECT_EQ(capture.Take(), "Sound environment 2, 3 not found\n");
	EXPECT_EQ(load.level->Zones[0].Environment, DefaultEnvironments[0]);
}

namespace
{
// 100,000 sectors in a row, each joined to the next by a two-sided line.
struct LongChain
{
	static constexpr unsigned Count = 100000;
	FLevelLocals level;
	MapLoader loader{ &level };
	unsigned zones = 0;

	LongChain()
	{
		level.vertexes.Resize(2 * Count);
		level.sectors.Resize(Count);
		level.lines.Resize(Count - 1);
		level.sides.Resize(2 * (Count - 1));
		for (unsigned i = 0; i < Count; i++)
		{
			level.vertexes[2 * i].set(i * 64.0, 0);
			level.vertexes[2 * i + 1].set(i * 64.0, 64);
			level.sectors[i].sectornum = int(i);
		}
		for (unsigned i = 0; i + 1 < Count; i++)
		{
			line_t& line = level.lines[i];
			line.v1 = &level.vertexes[2 * (i + 1)];
			line.v2 = &level.vertexes[2 * (i + 1) + 1];
			line.sidedef[0] = &level.sides[2 * i];
			line.sidedef[1] = &level.sides[2 * i + 1];
			line.frontsector = &level.sectors[i + 1];
			line.backsector = &level.sectors[i];
		}
	}

	static void* Run(void* self)
	{
		auto* chain = static_cast<LongChain*>(self);
		chain->loader.GroupLines(true);
		chain->loader.FloodZones();
		chain->zones = chain->level.Zones.Size();
		return nullptr;
	}
};
}

TEST(MapStructure, LongSectorChainsFloodOnASmallStack)
{
	auto chain = std::make_unique<LongChain>();
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setstacksize(&attributes, 1024 * 1024);
	pthread_t thread;
	ASSERT_EQ(pthread_create(&thread, &attributes, &LongChain::Run, chain.get()), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attributes);
	EXPECT_EQ(chain->zones, 1u);
	EXPECT_EQ(chain->level.sectors[LongChain::Count - 1].ZoneNumber, 0);
}
