#pragma once
// A freedoom2 map loaded for play by the level set-up: a level of its own,
// the settings folder in a scratch directory, the program arguments and the
// class registry, all put back after the case.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../objects/objects_support.h"
#include "filesystem/filesystem.h"
#include "game/flow/level_setup.h"
#include "level/level_locals.h"
#include "support/tempdir.h"
#include "utility/arguments.h"
#include "world/player.h"

namespace gametest
{

class FreedoomMapFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (const char* old = getenv("VELMOR_HOME")) savedHome = old;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		savedLevel = ::Level;
		::Level = &level;
		savedArgs = Args;
		Args = &args;
		objectstest::StartRegistry();
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		// The collector of the registry's end must not find this level.
		::Level = savedLevel;
		objectstest::FreeAllObjects();
		// The players' pointers would outlive the objects just freed and be
		// read by the next case's sound or view code.
		for (player_t& player : players)
		{
			player.mo = player.camera = player.ReadyWeapon = player.PremorphWeapon = player.MUSINFOactor = nullptr;
			player.PendingWeapon = player.psprites = nullptr;
			player.poisoner = player.attacker = player.ConversationNPC = player.ConversationPC = nullptr;
		}
		objectstest::StopRegistry();
		Args = savedArgs;
		if (savedHome) setenv("VELMOR_HOME", savedHome->c_str(), 1);
		else unsetenv("VELMOR_HOME");
	}

	// Mounts freedoom2.wad with the compatibility list every map load reads;
	// false when the data is not installed.
	static bool MountFreedoom2()
	{
		const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
		std::vector<std::string> files { wad.string(), std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
		return std::filesystem::exists(wad) && fileSystem.InitMultipleFiles(files);
	}

	testsupport::TempDir home;
	std::optional<std::string> savedHome;
	FLevelLocals level;
	FArgs args;
	FLevelLocals* savedLevel = nullptr;
	FArgs* savedArgs = nullptr;
};

} // namespace gametest
