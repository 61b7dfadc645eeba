// Finding a map's lumps: in the game data, in map WADs inside archives and on
// disk through "file:", the lump order check, text maps and checksums.
#include <gtest/gtest.h>

#include "support/map_load_support.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "utility/engine_errors.h"

using namespace testsupport;
using namespace maptest;

namespace
{
std::vector<uint8_t> TextBytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

MapBuilder OneRoom()
{
	MapBuilder map;
	map.room(0, 0, 256, 256);
	map.thing({ 0, 64, 64, 0, 90, 1, 7 });
	return map;
}

std::string RaisedError(const char* mapname)
{
	try
	{
		std::unique_ptr<MapData> map(P_OpenMapData(mapname, false));
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}
}

TEST(MapLumps, FreedoomMapsOpenInWadWithTheirChecksums)
{
	const auto wad = FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(Mount({ wad.string() }));

	std::unique_ptr<MapData> map(P_OpenMapData("MAP01", false));
	ASSERT_NE(map, nullptr);
	EXPECT_TRUE(map->InWad);
	EXPECT_FALSE(map->isText);
	EXPECT_FALSE(map->HasBehavior);
	EXPECT_EQ(map->lumpnum, fileSystem.CheckNumForName("MAP01"));
	EXPECT_TRUE(map->CheckName(ML_BLOCKMAP, "BLOCKMAP"));
	EXPECT_EQ(map->Size(ML_VERTEXES), uint32_t(fileSystem.FileLength(fileSystem.CheckNumForName("MAP01") + 4)));

	const struct { const char* name; const char* digest; } cases[] = {
		{ "MAP01", "90D440DF95A9024D425D574EBFD8E23D" },
		{ "MAP02", "36876946DF2AC14593E0EF08D6CBA60C" },
	};
	for (const auto& c : cases)
	{
		std::unique_ptr<MapData> opened(P_OpenMapData(c.name, false));
		ASSERT_NE(opened, nullptr) << c.name;
		uint8_t digest[16];
		opened->GetChecksum(digest);
		EXPECT_EQ(Hex(digest, 16), c.digest) << c.name;
	}
	EXPECT_FALSE(P_CheckMapData("MAP99"));
	EXPECT_TRUE(P_CheckMapData("map02"));
}

TEST(MapLumps, LumpOrderDecidesWhereAMapEnds)
{
	TempDir dir;
	const MapBuilder room = OneRoom();
	const std::vector<uint8_t> nothing;

	// No nodes, no blockmap: the five required lumps suffice.
	MountWad(dir, room.wad("MAP01"));
	{
		std::unique_ptr<MapData> map(P_OpenMapData("MAP01", false));
		ASSERT_NE(map, nullptr);
		EXPECT_EQ(map->Size(ML_SECTORS), room.sectorsLump().size());
		EXPECT_EQ(map->Size(ML_NODES), 0u);
		EXPECT_EQ(map->Reader(ML_NODES).isOpen(), false);
	}

	// Without SECTORS: an error, or null when only checking.
	WadBuilder noSectors;
	noSectors.marker("MAP01")
		.lump("THINGS", room.thingsLump())
		.lump("LINEDEFS", room.linedefsLump())
		.lump("SIDEDEFS", room.sidedefsLump())
		.lump("VERTEXES", room.vertexesLump())
		.lump("REJECT", nothing);
	MountWad(dir, noSectors.build(), "nosectors.wad");
	EXPECT_EQ(RaisedError("MAP01"), "'SECTORS' not found in MAP01\n");
	EXPECT_EQ(P_OpenMapData("MAP01", true), nullptr);
	EXPECT_FALSE(P_CheckMapData("MAP01"));

	// SEGS before VERTEXES passes the required VERTEXES.
	WadBuilder segsFirst;
	segsFirst.marker("MAP01")
		.lump("THINGS", room.thingsLump())
		.lump("LINEDEFS", room.linedefsLump())
		.lump("SIDEDEFS", room.sidedefsLump())
		.lump("SEGS", nothing)
		.lump("VERTEXES", room.vertexesLump())
		.lump("SECTORS", room.sectorsLump());
	MountWad(dir, segsFirst.build(), "segsfirst.wad");
	EXPECT_EQ(RaisedError("MAP01"), "'VERTEXES' not found in MAP01\n");

	// A second THINGS is not part of the map; the first one is.
	WadBuilder twoMaps;
	room.addTo(twoMaps, "MAP01", { { "BLOCKMAP", nothing } });
	twoMaps.lump("THINGS", std::vector<uint8_t>(20, 0));
	MountWad(dir, twoMaps.build(), "secondthings.wad");
	{
		std::unique_ptr<MapData> map(P_OpenMapData("MAP01", false));
		ASSERT_NE(map, nullptr);
		EXPECT_EQ(map->Size(ML_THINGS), room.thingsLump().size());
		EXPECT_TRUE(map->CheckName(ML_BLOCKMAP, "BLOCKMAP"));
	}

	// A label that is the directory's last lump has no map after it.
	WadBuilder labelOnly;
	labelOnly.marker("MAP07");
	MountWad(dir, labelOnly.build(), "label.wad");
	EXPECT_EQ(P_OpenMapData("MAP07", false), nullptr);
}

TEST(MapLumps, MapWadsInArchivesAndLongNames)
{
	TempDir dir;
	const MapBuilder room = OneRoom();
	MapBuilder other = OneRoom();
	other.thing({ 0, 96, 96, 0, 0, 2, 7 });

	// A nine-character name is never a lump name.
	ZipBuilder zip;
	zip.member("maps/LONGNAME9.wad", room.wad("LONGNAME"));
	zip.member("maps/MAP01.wad", other.wad("MAP01"));
	const std::string zipPath = dir.write("maps.zip", zip.build()).string();
	const std::string wadPath = dir.write("label.wad", room.wad("MAP01")).string();

	// The label in a WAD loaded after the archive wins over the map WAD ...
	ASSERT_TRUE(Mount({ zipPath, wadPath }));
	{
		std::unique_ptr<MapData> map(P_OpenMapData("LONGNAME9", false));
		ASSERT_NE(map, nullptr);
		EXPECT_FALSE(map->InWad);
		EXPECT_EQ(map->lumpnum, fileSystem.CheckNumForFullName("maps/LONGNAME9.wad"));
		EXPECT_EQ(std::string(map->MapLumps[ML_LABEL].Name, 8), std::string("LONGNAME", 8));
		EXPECT_EQ(map->Size(ML_THINGS), room.thingsLump().size());

		std::unique_ptr<MapData> label(P_OpenMapData("MAP01", false));
		ASSERT_NE(label, nullptr);
		EXPECT_TRUE(label->InWad);
		EXPECT_EQ(label->Size(ML_THINGS), room.thingsLump().size());
	}
	// ... and the map WAD loaded later wins over the label.
	ASSERT_TRUE(Mount({ wadPath, zipPath }));
	{
		std::unique_ptr<MapData> map(P_OpenMapData("MAP01", false));
		ASSERT_NE(map, nullptr);
		EXPECT_FALSE(map->InWad);
		EXPECT_EQ(map->Size(ML_THINGS), other.thingsLump().size());
	}

	// A map WAD that is no WAD is no map.
	ZipBuilder junk;
	junk.member("maps/MAP05.wad", std::string("not a wad at all"));
	ASSERT_TRUE(Mount({ dir.write("junk.zip", junk.build()).string() }));
	EXPECT_EQ(P_OpenMapData("MAP05", false), nullptr);
}

TEST(MapLumps, TextMapsNeedEndmapAndChecksumTheirTextAndBehavior)
{
	TempDir dir;
	const std::string text = TextMapBuilder().block("vertex", { { "x", "0.0" }, { "y", "0.0" } }).build();
	const auto textWad = [&](const std::vector<uint8_t>& blockmap, const std::vector<uint8_t>& behavior, bool end) {
		WadBuilder wad;
		addTextMap(wad, "MAP01", text,
			{ { "ZNODES", TextBytes("ignored") }, { "BLOCKMAP", blockmap }, { "REJECT", blockmap }, { "BEHAVIOR", behavior } },
			end);
		return wad.build();
	};

	MountWad(dir, textWad(TextBytes("one"), TextBytes("ACS1"), false), "noend.wad");
	EXPECT_EQ(RaisedError("MAP01"), "Invalid map definition for MAP01");

	const auto checksum = [&](const std::vector<uint8_t>& blockmap, const std::vector<uint8_t>& behavior) {
		MountWad(dir, textWad(blockmap, behavior, true), "text.wad");
		std::unique_ptr<MapData> map(P_OpenMapData("MAP01", false));
		EXPECT_NE(map, nullptr);
		if (map == nullptr) return std::string();
		EXPECT_TRUE(map->isText);
		EXPECT_TRUE(map->HasBehavior);
		EXPECT_EQ(map->Size(ML_TEXTMAP), text.size());
		uint8_t digest[16];
		map->GetChecksum(digest);
		return Hex(digest, 16);
	};
	const std::string first = checksum(TextBytes("one"), TextBytes("ACS1"));
	EXPECT_EQ(checksum(TextBytes("two!"), TextBytes("ACS1")), first);
	EXPECT_NE(checksum(TextBytes("one"), TextBytes("ACS2")), first);
}

TEST(MapLumps, FileNamesOpenOnlyForTheLocalUser)
{
	TempDir dir;
	const std::string path = dir.write("ondisk.wad", OneRoom().wad("E1M1")).string();
	const std::string name = "file:" + path;

	// MAPINFO, scripts, savegames and the network pass names in the default
	// form; a name from them must not reach the disk.
	EXPECT_EQ(P_OpenMapData(name.c_str(), false), nullptr);
	EXPECT_FALSE(P_CheckMapData(name.c_str()));

	std::unique_ptr<MapData> map(P_OpenMapData(name.c_str(), false, EMapNameOrigin::LocalUser));
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map->lumpnum, -1);
	EXPECT_FALSE(map->InWad);
	EXPECT_EQ(std::string(map->MapLumps[ML_LABEL].Name, 4), "E1M1");
	EXPECT_EQ(map->Size(ML_LINEDEFS), 4u * 14u);

	const std::string missing = "file:" + (dir.path() / "absent.wad").string();
	EXPECT_EQ(P_OpenMapData(missing.c_str(), false, EMapNameOrigin::LocalUser), nullptr);
	const std::string folder = "file:" + dir.path().string();
	EXPECT_EQ(P_OpenMapData(folder.c_str(), false, EMapNameOrigin::LocalUser), nullptr);
}
