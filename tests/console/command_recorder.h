#pragma once
// Test doubles for console commands: a recorder of the runs of a command and
// a spy that records the runs of a command name, whether or not the engine
// registers that name itself.

#include <memory>
#include <string>
#include <vector>

#include "console/dispatch.h"

struct CommandRecorder
{
	struct Run
	{
		std::vector<std::string> args;
		int key;
		bool unsafeContext;
	};
	std::vector<Run> runs;

	FConsoleCommand::Handler Handler()
	{
		return [this](FCommandLine& argv, int key) {
			Run run;
			for (int i = 0; i < argv.argc(); i++)
			{
				run.args.emplace_back(argv[i]);
			}
			run.key = key;
			run.unsafeContext = UnsafeContext;
			runs.push_back(run);
		};
	}
};

class CommandSpy
{
public:
	CommandSpy(const char* name, CommandRecorder& recorder)
	{
		existing = FConsoleCommand::FindByName(name);
		if (existing != nullptr)
		{
			saved = existing->handler;
			existing->handler = recorder.Handler();
		}
		else
		{
			own = std::make_unique<FConsoleCommand>(name, recorder.Handler());
		}
	}
	~CommandSpy()
	{
		if (existing != nullptr)
		{
			existing->handler = saved;
		}
	}
	CommandSpy(const CommandSpy&) = delete;
	CommandSpy& operator=(const CommandSpy&) = delete;

private:
	FConsoleCommand* existing = nullptr;
	FConsoleCommand::Handler saved;
	std::unique_ptr<FConsoleCommand> own;
};

// An alias stand-in: the dispatcher and the listings only ask IsAlias.
class FakeAlias : public FConsoleCommand
{
public:
	using FConsoleCommand::FConsoleCommand;
	bool IsAlias() override { return true; }
};
