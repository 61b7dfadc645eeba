// Line translators: parsing a generated translation lump of 400 line types,
// 16 generalised ranges and 60 sector types (target 5 ms), parsing the
// engine archive's Doom translation (target 5 ms), and translating every
// line of freedoom2 MAP12 with the generated translator (target 1 ms).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "level/setup/translation_language.h"

namespace
{
std::string GeneratedLump()
{
	std::string text = "define SPEED (16)\nenum { SLOW = 8, NORMAL, FAST }\n";
	char line[200];
	for (int type = 1; type <= 400; type++)
	{
		snprintf(line, sizeof(line), "%d = %d, %s(tag, SPEED * %d, %d + 2 * 3, tag * 2 + 1)\n", type, type & 31,
			(type & 1) ? "Door_Raise" : "Floor_LowerToLowest", type % 5, type);
		text += line;
	}
	for (int range = 0; range < 16; range++)
	{
		snprintf(line, sizeof(line), "[Generic_Floor] (0x%x, 0x%x)\n{\n", 0x2000 + range * 0x400, 0x23ff + range * 0x400);
		text += line;
		text += "\tflags |= 0xc20 [0x20:0x10]\n\targ2 = 0x18 [0:8, 8:16, 0x10:32, 0x18:64]\n"
				"\targ4 = 0x380 [0:1, 0x80:2, 0x100:3, 0x180:4, 0x200:5, 0x280:6, 0x300:0, 0x380:0]\n"
				"\targ5 |= 0x40 [0x40:8]\n}\n";
	}
	for (int type = 0; type < 60; type++)
	{
		snprintf(line, sizeof(line), "sector %d = %d;\n", type, 64 + type);
		text += line;
	}
	text += "sector bitmask 0x60 <<= 3;\nsector bitmask 0x80 <<= 3;\n";
	for (int bit = 0; bit < 9; bit++)
	{
		snprintf(line, sizeof(line), "lineflag %d = %d;\n", bit, 1 << bit);
		text += line;
	}
	return text;
}

// Mounts freedoom2 (when installed) and a folder holding the generated lump.
bool MountLumps(bool withFreedoom)
{
	static const std::filesystem::path folder = [] {
		const auto path = std::filesystem::temp_directory_path() / "velmor-xlat-bench";
		std::filesystem::create_directories(path / "xlat");
		std::ofstream(path / "xlat/bench.txt") << GeneratedLump();
		return path;
	}();
	std::vector<std::string> files;
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	if (withFreedoom)
	{
		if (!std::filesystem::exists(wad)) return false;
		files.push_back(wad);
	}
	files.push_back(folder.string());
	return fileSystem.InitMultipleFiles(files) && fileSystem.CheckNumForFullName("xlat/bench.txt") >= 0;
}

void BM_ParseTranslationLump(benchmark::State& state)
{
	if (!MountLumps(false))
	{
		state.SkipWithError("the generated lump could not be mounted");
		return;
	}
	for (auto _ : state)
	{
		FXlatTranslator xlat;
		P_ParseTranslator("xlat/bench.txt", &xlat);
		benchmark::DoNotOptimize(xlat.LineEntries.Data());
	}
}
BENCHMARK(BM_ParseTranslationLump)->Unit(benchmark::kMillisecond);

void BM_ParseDoomBaseTranslation(benchmark::State& state)
{
	std::vector<std::string> files = { std::string(VELMOR_SOURCE_DIR) + "/data/velmor" };
	if (!fileSystem.InitMultipleFiles(files) || fileSystem.CheckNumForFullName("xlat/doom_base.txt") < 0)
	{
		state.SkipWithError("the engine archive's source folder could not be mounted");
		return;
	}
	for (auto _ : state)
	{
		FXlatTranslator xlat;
		P_ParseTranslator("xlat/doom_base.txt", &xlat);
		benchmark::DoNotOptimize(xlat.LineEntries.Data());
	}
}
BENCHMARK(BM_ParseDoomBaseTranslation)->Unit(benchmark::kMillisecond);

void BM_TranslateMap12Lines(benchmark::State& state)
{
	if (!MountLumps(true))
	{
		state.SkipWithError("freedoom2.wad not installed");
		return;
	}
	const int label = fileSystem.CheckNumForName("MAP12");
	if (label < 0)
	{
		state.SkipWithError("MAP12 not found");
		return;
	}
	const auto data = fileSystem.ReadFile(label + 2);
	const size_t count = data.size() / sizeof(maplinedef_t);
	std::vector<maplinedef_t> records(count);
	memcpy(records.data(), data.data(), count * sizeof(maplinedef_t));

	FXlatTranslator xlat;
	P_ParseTranslator("xlat/bench.txt", &xlat);
	FLevelLocals level;
	level.Translator = &xlat;
	std::vector<line_t> lines(count);
	for (auto _ : state)
	{
		for (size_t i = 0; i < count; i++) level.TranslateLineDef(&lines[i], &records[i], -1);
		benchmark::DoNotOptimize(lines.data());
	}
	state.counters["lines"] = double(count);
}
BENCHMARK(BM_TranslateMap12Lines)->Unit(benchmark::kMillisecond);
}
