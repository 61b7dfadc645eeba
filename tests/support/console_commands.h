#pragma once
// Running console commands and raising the developer message level, for
// tests of engine code that reports through the console.

#include <gtest/gtest.h>

#include "console/command_line.h"
#include "console/cvars.h"
#include "console/dispatch.h"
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

}
