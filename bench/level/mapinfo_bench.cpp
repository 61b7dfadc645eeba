// The MAPINFO pass of the start-up, and the skill query the play code makes
// many times a tic.
//  - Game fixture: one archive with 32 maps, 6 clusters, 5 skills, a full
//    GAMEINFO block and 3 episodes, then freedoom2.wad. Target: 20 ms.
//  - Engine archive: the Doom 2 base definitions of the engine's archive
//    (its source folder) with freedoom2.wad. Target: 20 ms.
//  - G_SkillProperty: 10^7 calls, target 5 ns a call, no allocation.
//  - 100,000 maps, each with a level number, a next and a secret next map,
//    with freedoom2.wad. Target: under a second (each map was looked up in a
//    walk of the list: 77 s).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/skills.h"

namespace
{

std::string GameFixtureText()
{
	std::string text = "gameinfo\n{\n"
					   "\ttitlepage = \"TITLEPIC\"\n\tcreditpage = \"CREDIT\"\n\ttitlemusic = \"D_DM2TTL\"\n"
					   "\ttitletime = 11\n\tadvisorytime = 0\n\tpagetime = 5\n\tchatsound = \"misc/chat\"\n"
					   "\tfinalemusic = \"D_READ_M\"\n\tfinaleflat = \"SLIME16\"\n\tfinalepage = \"CREDIT\"\n"
					   "\tinfopage = \"HELP\", \"CREDIT\"\n\tquitsound = \"menu/quit2\"\n\tborderflat = \"GRNROCK\"\n"
					   "\tborder = DoomBorder\n\ttelefogheight = 0\n\tdefkickback = 100\n\tskyflatname = \"F_SKY1\"\n"
					   "\ttranslator = \"xlat/doom.txt\"\n\tdefaultbloodcolor = \"68 00 00\"\n"
					   "\tdefaultbloodparticlecolor = \"ff 00 00\"\n\tbackpacktype = \"Backpack\"\n"
					   "\tarmoricons = \"ARM1A0\", 0.5, \"ARM2A0\"\n\tstatusbarclass = \"DoomStatusBar\"\n"
					   "\tintermissionmusic = \"$MUSIC_DM2INT\"\n\tintermissioncounter = true\n"
					   "\tweaponslot = 1, \"Fist\", \"Chainsaw\"\n\tweaponslot = 2, \"Pistol\"\n"
					   "\tweaponslot = 3, \"Shotgun\", \"SuperShotgun\"\n\tweaponslot = 4, \"Chaingun\"\n"
					   "\tweaponslot = 5, \"RocketLauncher\"\n\tweaponslot = 6, \"PlasmaRifle\"\n"
					   "\tweaponslot = 7, \"BFG9000\"\n\tdimcolor = \"ff d7 00\"\n\tdimamount = 0.2\n"
					   "\tdefinventorymaxamount = 25\n\tdefaultrespawntime = 12\n\tdefaultdropstyle = 1\n"
					   "\tendoom = \"ENDOOM\"\n\tpickupcolor = \"d6 ba 45\"\n\tquitmessages = \"$QUITMSG\", \"$QUITMSG1\"\n"
					   "\tmenufontcolor_title = \"RED\"\n\tmenufontcolor_label = \"UNTRANSLATED\"\n"
					   "\tplayerclasses = \"DoomPlayer\"\n\tpausesign = \"M_PAUSE\"\n\tgibfactor = 1\n"
					   "\tcursorpic = \"doomcursor\"\n\tnormforwardmove = 25, 50\n\tnormsidemove = 24, 40\n"
					   "\tmaparrow = \"maparrows/arrow.txt\", \"maparrows/ddtarrow.txt\"\n"
					   "\tstatscreen_mapnamefont = \"BigFont\"\n\tstatscreen_single = \"DoomStatusScreen\"\n}\n\n";
	const char* skills[] = { "baby", "easy", "normal", "hard", "nightmare" };
	for (int i = 0; i < 5; i++)
	{
		text += "skill " + std::string(skills[i]) + "\n{\n\tAmmoFactor = 2\n\tDamageFactor = 0.5\n\tSpawnFilter = " +
			std::to_string(i + 1) + "\n\tPicName = \"M_SKILL\"\n\tKey = \"" + skills[i][0] + "\"\n" +
			(i == 2 ? "\tDefaultSkill\n" : "") + "}\n\n";
	}
	text += "clearepisodes\n";
	for (int e = 0; e < 3; e++)
	{
		text += "episode MAP" + std::string(e == 0 ? "01" : e == 1 ? "12" : "21") + " { name = \"Part " +
			std::to_string(e + 1) + "\" key = \"" + char('a' + e) + "\" }\n";
	}
	for (int c = 5; c <= 10; c++)
	{
		text += "cluster " + std::to_string(c) + "\n{\n\tflat = \"SLIME16\"\n\tmusic = \"D_READ_M\"\n"
			"\texittext = \"The mission went on and on,\", \"and on once more.\"\n}\n\n";
	}
	for (int m = 1; m <= 32; m++)
	{
		char name[8];
		snprintf(name, sizeof(name), "MAP%02d", m);
		char next[8];
		snprintf(next, sizeof(next), "MAP%02d", m % 32 + 1);
		text += std::string("map ") + name + " lookup \"HUSTR_" + std::to_string(m) + "\"\n{\n\ttitlepatch = \"CWILV" +
			std::to_string(m - 1) + "\"\n\tnext = \"" + next + "\"\n\tsecretnext = \"" + next + "\"\n\tsky1 = \"SKY1\"\n"
			"\tcluster = " + std::to_string(5 + (m - 1) / 6) + "\n\tpar = 30\n\tmusic = \"$MUSIC_RUNNIN\"\n"
			"\tcompat_trace\n\tnointermission = 0\n}\n\n";
	}
	return text;
}

// A minimal WAD holding one lump.
std::vector<char> SingleLumpWad(const char* name, const std::string& content)
{
	std::vector<char> wad(12);
	memcpy(wad.data(), "PWAD", 4);
	auto put32 = [&wad](size_t at, uint32_t value) {
		for (int i = 0; i < 4; i++) wad[at + size_t(i)] = char(value >> (8 * i));
	};
	put32(4, 1);
	put32(8, uint32_t(12 + content.size()));
	wad.insert(wad.end(), content.begin(), content.end());
	const size_t entry = wad.size();
	wad.resize(entry + 16);
	put32(entry, 12);
	put32(entry + 4, uint32_t(content.size()));
	strncpy(wad.data() + entry + 8, name, 8);
	return wad;
}

void RunPass(benchmark::State& state, std::vector<std::string> files, const char* base)
{
	for (const std::string& file : files)
	{
		if (!std::filesystem::exists(file))
		{
			state.SkipWithError((file + " is missing").c_str());
			return;
		}
	}
	if (!fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("the game data did not load");
		return;
	}
	gameinfo.gametype = GAME_Doom;
	for (auto _ : state)
	{
		G_ParseMapInfo(base);
		benchmark::DoNotOptimize(LevelInfos.Size());
		state.PauseTiming();
		G_ClearMapinfo();
		gameinfo = gameinfo_t();
		gameinfo.gametype = GAME_Doom;
		state.ResumeTiming();
	}
}

void BM_MapInfoPassGameFixture(benchmark::State& state)
{
	const std::string path = (std::filesystem::temp_directory_path() / "velmor_mapinfo_bench.wad").string();
	{
		const std::vector<char> wad = SingleLumpWad("MAPINFO", GameFixtureText());
		std::ofstream out(path, std::ios::binary);
		out.write(wad.data(), std::streamsize(wad.size()));
	}
	RunPass(state, { path, std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad" }, "");
	std::filesystem::remove(path);
}
BENCHMARK(BM_MapInfoPassGameFixture)->Unit(benchmark::kMillisecond);

void BM_MapInfoPassEngineArchive(benchmark::State& state)
{
	RunPass(state,
		{ std::string(VELMOR_SOURCE_DIR) + "/data/velmor/", std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad" },
		"mapinfo/doom2.txt");
}
BENCHMARK(BM_MapInfoPassEngineArchive)->Unit(benchmark::kMillisecond);

void BM_MapInfoPassHundredThousandMaps(benchmark::State& state)
{
	constexpr int Maps = 100000;
	std::string text = "skill easy { SpawnFilter = 2 }\nepisode M000001 { name = \"E\" }\n";
	char block[160];
	for (int m = 1; m <= Maps; m++)
	{
		snprintf(block, sizeof(block),
			"map M%06d \"Map %d\" { next = \"M%06d\" secretnext = \"M%06d\" levelnum = %d }\n", m, m,
			m % Maps + 1, (m + 1) % Maps + 1, m);
		text += block;
	}
	const std::string path = (std::filesystem::temp_directory_path() / "velmor_mapinfo_maps_bench.wad").string();
	{
		const std::vector<char> wad = SingleLumpWad("MAPINFO", text);
		std::ofstream out(path, std::ios::binary);
		out.write(wad.data(), std::streamsize(wad.size()));
	}
	RunPass(state, { path, std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad" }, "");
	std::filesystem::remove(path);
}
BENCHMARK(BM_MapInfoPassHundredThousandMaps)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SkillProperty(benchmark::State& state)
{
	const std::string path = (std::filesystem::temp_directory_path() / "velmor_skill_bench.wad").string();
	{
		const std::vector<char> wad =
			SingleLumpWad("MAPINFO", "skill a { SpawnFilter = 1 }\nskill b { TotalInfighting SpawnFilter = 2 }\n");
		std::ofstream out(path, std::ios::binary);
		out.write(wad.data(), std::streamsize(wad.size()));
	}
	std::vector<std::string> files = { path };
	fileSystem.InitMultipleFiles(files);
	FMapInfoParser parse;
	level_info_t gamedefaults;
	level_info_t defaults;
	parse.ParseMapInfo(fileSystem.CheckNumForName("MAPINFO"), gamedefaults, defaults);
	skill = 1;
	for (auto _ : state)
	{
		int sum = 0;
		for (int i = 0; i < 10000000; i++)
		{
			sum += G_SkillProperty(ESkillProperty(i & 15));
		}
		benchmark::DoNotOptimize(sum);
	}
	state.counters["ns_per_call"] =
		benchmark::Counter(double(state.iterations()) * 1e7, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	G_ClearMapinfo();
	std::filesystem::remove(path);
}
BENCHMARK(BM_SkillProperty)->Unit(benchmark::kMillisecond);

} // namespace
