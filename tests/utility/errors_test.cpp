#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "utility/engine_errors.h"
#include "support/child_exit_codes.h"

namespace
{

const std::string LongText(2000, 'a');
const std::string CutText(1023, 'a');

TEST(EngineErrors, ErrorCutsLongMessageAt1023Bytes)
{
	try
	{
		I_Error("%s", LongText.c_str());
		FAIL() << "I_Error returned";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_EQ(std::string(error.what()), CutText);
	}
}

// The message must be the same whichever base the catcher names.
TEST(EngineErrors, MessageIsTheSameThroughEveryBase)
{
	auto expectCaughtAs = [](auto tag, const char* label) {
		using Caught = typename decltype(tag)::type;
		try
		{
			I_Error("%s", LongText.c_str());
		}
		catch (const Caught& error)
		{
			EXPECT_EQ(std::string(error.what()), CutText) << label;
			return;
		}
		ADD_FAILURE() << "not caught as " << label;
	};
	expectCaughtAs(std::type_identity<CRecoverableError>{}, "CRecoverableError");
	expectCaughtAs(std::type_identity<CEngineError>{}, "CEngineError");
	expectCaughtAs(std::type_identity<std::exception>{}, "std::exception");
}

TEST(EngineErrors, ErrorFormatsItsArguments)
{
	struct Case { const char* expected; std::string message; };
	auto format = [](auto... arguments) {
		try
		{
			I_Error(arguments...);
		}
		catch (const CRecoverableError& error)
		{
			return std::string(error.what());
		}
		return std::string("<nothing thrown>");
	};
	const Case cases[] = {
		{ "plain", format("plain") },
		{ "Script error, \"MAPINFO\" line 12:\nUnknown key", format("Script error, \"%s\" line %d:\n%s", "MAPINFO", 12, "Unknown key") },
		{ "ff 18446744073709551615 -3", format("%x %zu %lld", 255, SIZE_MAX, -3LL) },
		{ "", format("%s", "") },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.message, c.expected);
	}
	// I_Error keeps no state: it may be raised again and again.
	EXPECT_EQ(format("again"), "again");
}

TEST(EngineErrors, ConstructorsCutAndTerminate)
{
	CRecoverableError exact(CutText.c_str());
	EXPECT_EQ(std::string(exact.what()), CutText);

	CFatalError cut(LongText.c_str());
	EXPECT_EQ(strlen(cut.what()), 1023u);

	// A copy carries the whole buffer, not a pointer into the original.
	CRecoverableError copy = exact;
	EXPECT_NE(copy.what(), exact.what());
	EXPECT_EQ(std::string(copy.what()), CutText);

	EXPECT_STREQ(CVMAbortException("abort").what(), "abort");
	EXPECT_STREQ(CVulkanError("device lost").what(), "device lost");
	EXPECT_STREQ(CFraggleScriptError("bad script").what(), "bad script");
	static_assert(sizeof(CRecoverableError) == sizeof(void*) + 1024);
	static_assert(sizeof(CFatalError) == sizeof(CEngineError));
}

TEST(EngineErrors, ExitEventCarriesItsStatus)
{
	try
	{
		throw CExitEvent(0);
	}
	catch (const std::exception& event)
	{
		EXPECT_STREQ(event.what(), "The game wants to exit");
		EXPECT_EQ(dynamic_cast<const CExitEvent&>(event).Reason(), 0);
	}
}

// Everything below raises a fatal error, whose flag stays set for the whole
// process: each runs in a child process of its own.

using namespace testsupport;

TEST(EngineErrorsDeathTest, FatalErrorThrowsAndClosesConsoleOutput)
{
	EXPECT_EXIT(
		{
			if (ConsoleOutputClosed || FatalErrorRaised)
			{
				_exit(StateNotSet);
			}
			try
			{
				I_FatalError("Could not find %s", "freedoom2.wad");
			}
			catch (const CFatalError& error)
			{
				if (strcmp(error.what(), "Could not find freedoom2.wad") != 0)
				{
					_exit(WrongMessage);
				}
				_exit(ConsoleOutputClosed && FatalErrorRaised ? Passed : StateNotSet);
			}
			_exit(NotThrown);
		},
		testing::ExitedWithCode(Passed), "");
}

TEST(EngineErrorsDeathTest, FatalErrorWithoutLogWritesNothing)
{
	EXPECT_EXIT(
		{
			// Everything the process writes to its standard streams lands in one file.
			FILE* capture = tmpfile();
			fflush(stdout);
			fflush(stderr);
			dup2(fileno(capture), STDOUT_FILENO);
			dup2(fileno(capture), STDERR_FILENO);
			Logfile = nullptr;
			try
			{
				I_FatalError("%s", LongText.c_str());
			}
			catch (const CEngineError& error)
			{
				fflush(stdout);
				fflush(stderr);
				if (strlen(error.what()) != 1023)
				{
					_exit(WrongMessage);
				}
				_exit(lseek(fileno(capture), 0, SEEK_END) == 0 ? Passed : WroteOutput);
			}
			_exit(NotThrown);
		},
		testing::ExitedWithCode(Passed), "");
}

TEST(EngineErrorsDeathTest, FatalErrorWritesItsLastWordsToTheLog)
{
	EXPECT_EXIT(
		{
			Logfile = tmpfile();
			fputs("Log started\n", Logfile);
			try
			{
				I_FatalError("Bad lump %d", 7);
			}
			catch (const CFatalError&)
			{
				// Flushed by I_FatalError: read back through the descriptor.
				int descriptor = fileno(Logfile);
				char text[256] = {};
				ssize_t length = pread(descriptor, text, sizeof(text) - 1, 0);
				bool matches = length > 0 && strcmp(text, "Log started\n\n**** DIED WITH FATAL ERROR:\nBad lump 7\n") == 0;
				_exit(matches ? Passed : WrongLog);
			}
			_exit(NotThrown);
		},
		testing::ExitedWithCode(Passed), "");
}

// A script error that ends the run during the start-up reaches the end of
// the run as a recoverable one: its text still ends the log, its own closing
// line breaks left out, and nothing printed after it reaches the log; after
// a fatal error, whose last words are written already, nothing is added.
TEST(EngineErrorsDeathTest, AnyErrorThatEndsTheRunEndsTheLog)
{
	EXPECT_EXIT(
		{
			Logfile = tmpfile();
			fputs("Log started\n", Logfile);
			I_EndRunWithError("Script error, \"a.pk3:mapinfo.txt\" line 1:\ngarbage: Unknown top level keyword\n");
			const bool closed = ConsoleOutputClosed;
			char text[256] = {};
			ssize_t length = pread(fileno(Logfile), text, sizeof(text) - 1, 0);
			const bool matches = length > 0 && strcmp(text, "Log started\n\n**** DIED WITH FATAL ERROR:\n"
				"Script error, \"a.pk3:mapinfo.txt\" line 1:\ngarbage: Unknown top level keyword\n") == 0;
			_exit(matches && closed ? Passed : WrongLog);
		},
		testing::ExitedWithCode(Passed), "");
	EXPECT_EXIT(
		{
			Logfile = tmpfile();
			try
			{
				I_FatalError("Bad lump %d", 7);
			}
			catch (const CFatalError& error)
			{
				I_EndRunWithError(error.what());
			}
			char text[256] = {};
			ssize_t length = pread(fileno(Logfile), text, sizeof(text) - 1, 0);
			_exit(length > 0 && strcmp(text, "\n**** DIED WITH FATAL ERROR:\nBad lump 7\n") == 0 ? Passed : WrongLog);
		},
		testing::ExitedWithCode(Passed), "");
}

TEST(EngineErrorsDeathTest, SecondFatalErrorTerminates)
{
	EXPECT_EXIT(
		{
			try
			{
				I_FatalError("first");
			}
			catch (const CFatalError&)
			{
			}
			try
			{
				I_FatalError("second");
			}
			catch (...)
			{
				// A second exception must never be thrown.
				_exit(NotThrown);
			}
			_exit(NotThrown);
		},
		testing::KilledBySignal(SIGABRT), "");
}

TEST(EngineErrorsDeathTest, FatalErrorDuringUnwindingTerminates)
{
	struct RaisesInDestructor
	{
		~RaisesInDestructor() noexcept(false) { I_FatalError("from a destructor"); }
	};
	EXPECT_EXIT(
		{
			try
			{
				RaisesInDestructor guard;
				I_FatalError("first");
			}
			catch (...)
			{
				_exit(NotThrown);
			}
		},
		testing::KilledBySignal(SIGABRT), "");
}

}
