// Freedoom's first maps through the engine archive's line translation: every
// line of a Doom type the map uses gets a special, the blue door carries the
// blue lock, and the secret sectors are marked and counted.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/mapload/binary_records.h"
#include "level/mapload/map_loader.h"
#include "support/level_kit.h"

using namespace testsupport;

namespace
{

// The raw 16-bit field at the offset of every record of the map's lump that
// lies the given number of lumps after its marker.
std::vector<int> RawField(const char* map, int lumpAfterMarker, unsigned recordSize, unsigned offset)
{
	const int marker = fileSystem.CheckNumForName(map);
	EXPECT_GE(marker, 0) << map;
	if (marker < 0) return {};
	const FileSys::FileData data = fileSystem.ReadFile(marker + lumpAfterMarker);
	std::vector<int> values;
	for (size_t at = 0; at + recordSize <= data.size(); at += recordSize)
	{
		values.push_back(int16_t(LittleU16(data.bytes() + at + offset)));
	}
	return values;
}

constexpr int LinedefsLump = 2, SectorsLump = 8;
constexpr unsigned LineTypeOffset = 6, SectorTypeOffset = 22;
// The lock number LOCKDEFS gives the blue card or skull.
constexpr int BlueLock = 130;

TEST(FreedoomLineTypes, EveryDoomTypeOfTheFirstMapsGetsASpecial)
{
	const struct
	{
		const char* wad;
		const char* map;
		std::set<int> types;
	} maps[] = {
		{ "freedoom2.wad", "MAP01", { 11, 19, 31, 48, 63, 90, 97, 103, 117, 118, 120, 123 } },
		{ "freedoom1.wad", "E1M1", { 1, 11, 23, 26, 62, 88 } },
	};
	int loaded = 0;
	for (const auto& m : maps)
	{
		SCOPED_TRACE(m.map);
		LevelKit kit;
		FLevelLocals* level = kit.LoadFreedoom(m.wad, m.map);
		if (level == nullptr) continue;
		loaded++;
		const std::vector<int> raw = RawField(m.map, LinedefsLump, MapLineDefSize, LineTypeOffset);
		ASSERT_EQ(raw.size(), level->lines.Size());
		std::set<int> used;
		for (unsigned i = 0; i < raw.size(); i++)
		{
			if (raw[i] == 0) continue;
			used.insert(raw[i]);
			EXPECT_NE(level->lines[i].special, 0) << "line " << i << " of type " << raw[i];
			if (raw[i] == 26)
			{
				EXPECT_EQ(level->lines[i].args[3], BlueLock) << "line " << i;
			}
		}
		EXPECT_EQ(used, m.types);
	}
	if (loaded == 0) GTEST_SKIP() << "freedoom1.wad and freedoom2.wad are not installed";
}

TEST(FreedoomLineTypes, Map01MarksAndCountsItsThreeSecretSectors)
{
	LevelKit kit;
	FLevelLocals* level = kit.LoadFreedoom("freedoom2.wad", "MAP01");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	const std::vector<int> raw = RawField("MAP01", SectorsLump, MapSectorSize, SectorTypeOffset);
	ASSERT_EQ(raw.size(), level->sectors.Size());

	MapLoader loader(level);
	for (sector_t& sector : level->sectors)
	{
		if (sector.special != 0) loader.InitSectorSpecial(&sector);
	}
	int typeNine = 0;
	for (unsigned i = 0; i < raw.size(); i++)
	{
		const bool secret = (level->sectors[i].Flags & SECF_SECRET) != 0;
		EXPECT_EQ(secret, raw[i] == 9) << "sector " << i << " of type " << raw[i];
		typeNine += raw[i] == 9;
	}
	EXPECT_EQ(typeNine, 3);
	EXPECT_EQ(level->total_secrets, 3);
}

} // namespace
