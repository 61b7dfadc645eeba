// ExtraData: everything one load of a Doom-format map does with its records
// (reading the lump, translating the numbered line types, and applying the
// records to 1,000 marked things and 1,000 marked lines); target 20 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/setup/translation_language.h"

namespace
{

constexpr int Records = 1000;
constexpr int EDThingNumber = 5004;

void Put16(std::vector<uint8_t>& out, int value)
{
	out.push_back(uint8_t(value & 0xFF));
	out.push_back(uint8_t((value >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
}

void PutName(std::vector<uint8_t>& out, const char* name)
{
	char field[8] = {};
	strncpy(field, name, 8);
	out.insert(out.end(), field, field + 8);
}

// 250 square rooms of four lines each; every line asks for the line record
// of its number, every thing for the thing record of its number.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MapLumps()
{
	std::vector<uint8_t> vertexes, sectors, sides, lines, things;
	const int rooms = Records / 4;
	for (int room = 0; room < rooms; room++)
	{
		const int x = (room % 16) * 256, y = (room / 16) * 256;
		const int corners[4][2] = { { x, y }, { x, y + 128 }, { x + 128, y + 128 }, { x + 128, y } };
		for (const auto& corner : corners)
		{
			Put16(vertexes, corner[0]);
			Put16(vertexes, corner[1]);
		}
		Put16(sectors, 0);
		Put16(sectors, 128);
		PutName(sectors, "FLOOR0_1");
		PutName(sectors, "CEIL1_1");
		Put16(sectors, 160);
		Put16(sectors, 0);
		Put16(sectors, 0);
		for (int k = 0; k < 4; k++)
		{
			const int index = room * 4 + k;
			Put16(sides, 0);
			Put16(sides, 0);
			PutName(sides, "-");
			PutName(sides, "-");
			PutName(sides, "STARTAN2");
			Put16(sides, room);
			Put16(lines, room * 4 + k);
			Put16(lines, room * 4 + (k + 1) % 4);
			Put16(lines, 1);
			Put16(lines, 270);
			Put16(lines, index + 1);
			Put16(lines, index);
			Put16(lines, 0xFFFF);
		}
	}
	for (int i = 0; i < Records; i++)
	{
		Put16(things, (i % 16) * 256 + 64);
		Put16(things, (i / 64) * 256 + 64);
		Put16(things, 0);
		Put16(things, EDThingNumber);
		Put16(things, i + 1);
	}
	return { { "MAP01", {} }, { "THINGS", things }, { "LINEDEFS", lines }, { "SIDEDEFS", sides },
		{ "VERTEXES", vertexes }, { "SECTORS", sectors } };
}

// Half the line records name their special, half give an old line type for
// the translator; every thing record names its type and options.
std::string EDataLump()
{
	std::string text;
	char record[200];
	for (int i = 1; i <= Records; i++)
	{
		if (i & 1)
		{
			snprintf(record, sizeof(record),
				"linedef\n{\n  recordnum = %d\n  special = 46\n  tag = %d\n  extflags = \"PLAYER CROSS\"\n}\n", i, i);
		}
		else
		{
			snprintf(record, sizeof(record),
				"linedef\n{\n  recordnum = %d\n  special = Door_Open\n  args = { %d, 16 }\n"
				"  extflags = \"PLAYER USE REPEAT\"\n  alpha = 0.5\n}\n", i, i);
		}
		text += record;
		snprintf(record, sizeof(record),
			"mapthing\n{\n  recordnum = %d\n  tid = %d\n  type = 3004\n  height = 16\n  args = { 1 2 3 }\n"
			"  options = \"EASY NORMAL AMBUSH NOTDM\"\n}\n", i, i);
		text += record;
	}
	return text;
}

std::vector<uint8_t> Wad()
{
	auto lumps = MapLumps();
	const std::string edata = EDataLump();
	lumps.push_back({ "EDATA", std::vector<uint8_t>(edata.begin(), edata.end()) });
	const std::string xlat = "270 = 0, Static_Init (tag, 254)\n46 = 3, Door_Open (tag, 16)\n";
	lumps.push_back({ "XLATFIX", std::vector<uint8_t>(xlat.begin(), xlat.end()) });

	std::vector<uint8_t> data, directory;
	uint32_t offset = 12;
	for (const auto& [name, bytes] : lumps)
	{
		Put32(directory, offset);
		Put32(directory, uint32_t(bytes.size()));
		PutName(directory, name.c_str());
		data.insert(data.end(), bytes.begin(), bytes.end());
		offset += uint32_t(bytes.size());
	}
	std::vector<uint8_t> wad{ 'P', 'W', 'A', 'D' };
	Put32(wad, uint32_t(lumps.size()));
	Put32(wad, offset);
	wad.insert(wad.end(), data.begin(), data.end());
	wad.insert(wad.end(), directory.begin(), directory.end());
	return wad;
}

bool MountFixture()
{
	const auto path = std::filesystem::temp_directory_path() / "velmor-edata-bench.wad";
	const std::vector<uint8_t> bytes = Wad();
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	std::vector<std::string> files{ path.string() };
	return fileSystem.InitMultipleFiles(files);
}

void BM_ExtraDataOfOneLoad(benchmark::State& state)
{
	if (!MountFixture())
	{
		state.SkipWithError("fixture WAD could not be mounted");
		return;
	}
	EditorNumberEntry marker;
	marker.Special = int16_t(SMT_EDThing);
	EditorNumberMap[EDThingNumber] = marker;
	EditorNumberMap[3004] = EditorNumberEntry();

	level_info_t info;
	info.EDataName = "EDATA";
	FLevelLocals level;
	level.info = &info;
	level.maptype = MAPTYPE_DOOM;
	level.Translator = P_LoadTranslator("XLATFIX");
	std::unique_ptr<MapData> map(P_OpenMapData("MAP01", false));
	FMissingTextureTracker missing;
	{
		// The geometry the timed loads apply their records to.
		MapLoader loader(&level);
		loader.LoadVertexes(map.get());
		loader.LoadSectors(map.get(), missing);
		loader.LoadLineDefs(map.get());
		loader.LoadSideDefs2(map.get(), missing);
	}
	TArray<FMapThing> things;
	things.Resize(Records);

	for (auto _ : state)
	{
		MapLoader loader(&level);
		for (unsigned i = 0; i < level.lines.Size(); i++) loader.ProcessEDLinedef(&level.lines[i], int(i + 1));
		for (unsigned i = 0; i < things.Size(); i++) loader.ProcessEDMapthing(&things[i], int(i + 1));
		benchmark::DoNotOptimize(things[Records - 1].thingid);
	}
	level.tagManager.Clear();
	EditorNumberMap.Clear();
}
BENCHMARK(BM_ExtraDataOfOneLoad)->Unit(benchmark::kMillisecond);

}
