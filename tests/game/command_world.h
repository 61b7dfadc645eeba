#pragma once
// The world of the console command tests: the damage tests' one-room level
// with six sectors (the secret hints name sector 5), MAP01 "Entryway" as the
// current map, a player in slot 0 on request, the net command stream open at
// tic 0, and game data of tiny maps mounted per case. Everything a case
// changes of the game's state is put back afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/skills.h"
#include "simulation/actors/damage_world.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "world/net_command_stream.h"
#include "world/world_state.h"

namespace commandtest
{

using Bytes = std::vector<uint8_t>;

inline Bytes Text(const char* text)
{
	return Bytes(text, text + strlen(text) + 1);
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
	Bytes joined;
	for (const Bytes& part : parts)
	{
		joined.insert(joined.end(), part.begin(), part.end());
	}
	return joined;
}

inline Bytes Int32(int32_t value)
{
	const uint32_t bits = uint32_t(value);
	return { uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits) };
}

class CommandWorld : public damagetest::DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		// Six sectors before any actor stands in one.
		map = std::make_unique<testsupport::LevelBuilder>();
		for (int i = 0; i < 6; i++)
		{
			map->AddSector(0, 256);
		}
		map->Box(-2048, -2048, 2048, 2048, 0);
		map->Finish();
		level = &map->level;
		::Level = level;
		level->MapName = "MAP01";
		level_info_t& info = LevelInfos[LevelInfos.Reserve(1)];
		info.MapName = "MAP01";
		info.LevelName = "Entryway";
		level->info = &LevelInfos[0];
		savedGameFlags = gameinfo.flags;
		savedIwad = fileSystem.iwadFile;
		maketic = 0;
		ticdup = 1;
		Net_NewMakeTic();
		gamestate = GS_LEVEL;
		usergame = true;
		netgame = false;
	}

	void TearDown() override
	{
		Net_NewMakeTic();
		netgame = false;
		usergame = false;
		gamestate = GS_STARTUP;
		gameaction = ga_nothing;
		gameinfo.flags = savedGameFlags;
		fileSystem.iwadFile = savedIwad;
		players[0].settings_controller = false;
		LevelInfos.Clear();
		if (mounted)
		{
			std::vector<std::string> none;
			fileSystem.InitMultipleFiles(none);
		}
		DamageWorld::TearDown();
	}

	// The bytes the command wrote into this tic's net commands.
	Bytes Run(const char* command)
	{
		const size_t before = TicCommandStream.Used();
		C_DoCommand(command);
		const uint8_t* data = TicCommandStream.CurrentData();
		return Bytes(data + before, data + TicCommandStream.Used());
	}

	// Mounts one WAD holding a one-room map under each label and the extra
	// lumps.
	void Mount(std::initializer_list<const char*> maps, const std::vector<std::pair<std::string, std::string>>& lumps = {})
	{
		testsupport::WadBuilder wad;
		testsupport::MapBuilder room;
		room.room(0, 0, 256, 256);
		for (const char* label : maps)
		{
			room.addTo(wad, label);
		}
		for (const auto& lump : lumps)
		{
			wad.lump(lump.first, lump.second);
		}
		std::vector<std::string> names { dir.write("maps.wad", wad.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		mounted = true;
	}

	testsupport::TempDir dir;
	bool mounted = false;
	int savedGameFlags = 0;
	int savedIwad = -1;
};

}
