#pragma once
// Running console commands and raising the developer message level, for
// tests of engine code that reports through the console.

#include <gtest/gtest.h>

#include "console/command_line.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "console/printf.h"
#include "utility/printf.h"

namespace testsupport
{

// Runs the console command as typed (name and arguments), whatever state the
// game is in.
inline void RunCommand(const char* text)
{
	FCommandLine argv(text);
	FConsoleCommand* command = FConsoleCommand::FindByName(argv[0]);
	ASSERT_NE(command, nullptr) << text;
	command->Run(argv, 0);
}

// Developer messages up to level 3 are printed while the object lives.
struct Developer
{
	Developer() : saved(developer), savedLevel(DeveloperLevel)
	{
		developer = 3;
		DeveloperLevel = 3;
	}
	~Developer()
	{
		developer = saved;
		DeveloperLevel = savedLevel;
	}
	Developer(const Developer&) = delete;
	Developer& operator=(const Developer&) = delete;
	int saved, savedLevel;
};

// While the object lives, commands run as the player types them in a level:
// the game state is a level's and no untrusted text is running; both are put
// back when it ends.
struct CommandsInALevel
{
	CommandsInALevel() : savedState(gamestate)
	{
		gamestate = GS_LEVEL;
		UnsafeContext = false;
	}
	~CommandsInALevel()
	{
		gamestate = savedState;
		UnsafeContext = false;
	}
	CommandsInALevel(const CommandsInALevel&) = delete;
	CommandsInALevel& operator=(const CommandsInALevel&) = delete;
	gamestate_t savedState;
};

}
