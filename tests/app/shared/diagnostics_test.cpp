// The launcher's diagnostics: one line each, on standard output unless a
// sink takes them.

#include <gtest/gtest.h>

#include "launcher_fixtures.h"

namespace
{

TEST(DiagnosticsTest, LinesGoToTheSinkOrStandardOutputAndStayOneLine)
{
	{
		launchertest::DiagnosticCapture said;
		LauncherLog("Unknown category: a\nb\rc\x7f");
		EXPECT_EQ(said.take(), (std::vector<std::string>{"Unknown category: a?b?c?"}));
	}
	testing::internal::CaptureStdout();
	LauncherLog("Documents path: /d");
	LauncherLog("second");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Documents path: /d\nsecond\n");
}

}
