#pragma once
// The engine archive over Freedoom's second game with the Doom games'
// folders applied, under a compiler session: the start the actor, DeHackEd
// and menu tests share. What a test adds on top and reads after mounting,
// and what it undoes of that, are its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/natives/script_util.h"
#include "simulation/actors/states/label_storage.h"
#include "support/compiler_session.h"
#include "support/engine_archive.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "world/sprites.h"

namespace archivetest
{

class DoomArchiveFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		VELMOR_SKIP_WITHOUT_GAME_DATA("freedoom2.wad");
		testsupport::StartCompilerSession();
		savedHooks = GameHooks;
		started = true;
		gameinfo = gameinfo_t();
		gameinfo.gametype = GAME_Doom;
		files = {VELMOR_ENGINE_ARCHIVE, testsupport::FreedoomWad("freedoom2.wad").string()};
	}

	// Mounts the files, with the Doom games' filters (and the folder of one
	// game of them), as start-up does.
	void MountFiles(const char* gameFolder = nullptr)
	{
		FileSys::LumpFilterInfo filter;
		filter.gameFilters = {"game-DoomStrifeChex", "game-DoomChex", "game-Doom"};
		if (gameFolder != nullptr)
		{
			filter.gameFilters.push_back(gameFolder);
		}
		fileSystem.SetEngineArchiveName(files[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files, &filter));
	}

	// Undoes the start; a test undoes its own part before.
	void EndSession()
	{
		gameinfo = gameinfo_t();
		testsupport::BuildQueuedFunctions();
		ResetSpriteTable();
		ScriptUtil::Clear();
		GameHooks = savedHooks;
		StateLabels.Clear();
		testsupport::EndCompilerSession();
		FatalErrorRaised = false;
	}

	bool started = false;
	FxGameHooks savedHooks;
	// The archive, the game data and an add-on the test writes to dir.
	std::vector<std::string> files;
	testsupport::TempDir dir;
};

} // namespace archivetest
