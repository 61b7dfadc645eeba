// The driver's debug messages as the console shows them, their filters and
// limit, a real error from llvmpipe, and the GPU timers of the groups.

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/test_context.h"
#include "render/opengl/debug.h"
#include "support/print_capture.h"

using namespace OpenGLRenderer;

namespace
{

void Message(GLenum type, GLenum severity, const char* text, GLenum source = GL_DEBUG_SOURCE_API)
{
	if (!FGLDebug::IsFilteredByDebugLevel(severity))
	{
		FGLDebug::PrintMessage(source, type, 0, severity, GLsizei(strlen(text) + 1), text);
	}
}

class DebugMessages : public testing::Test
{
protected:
	void SetUp() override { FGLDebug::ResetMessageFilter(); }
	void TearDown() override
	{
		FGLDebug::ResetMessageFilter();
		gl_debug_level = 0;
	}
};

} // namespace

TEST_F(DebugMessages, FormsFiltersAndTheLimit)
{
	gl_debug_level = 2;
	PrintCapture capture;
	Message(GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_HIGH, "short form", GL_DEBUG_SOURCE_SHADER_COMPILER);
	Message(GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, "bad enum");
	Message(GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, "bad enum");
	Message(GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_SEVERITY_MEDIUM, "slow path");
	Message(GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_SEVERITY_LOW, "low one");
	Message(GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_NOTIFICATION, "notice");
	Message(GL_DEBUG_TYPE_PUSH_GROUP, GL_DEBUG_SEVERITY_HIGH, "group");
	Message(0x9999, 0x1234, "odd", 0x4000);
	EXPECT_EQ(capture.Take(), "[shader compiler] high severity: short form\n"
							  "[api] high severity, error: bad enum\n"
							  "[api] medium severity, performance: slow path\n"
							  "[16384] 4660, 39321: odd\n");

	for (int i = 0; i < 60; i++)
	{
		Message(GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, ("message " + std::to_string(i)).c_str());
	}
	const std::string printed = capture.Take();
	// Four were accepted above: 45 more lines, then the notice once.
	EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 46);
	EXPECT_NE(printed.find("Max OpenGL debug messages reached. Suppressing further output.\n"), std::string::npos);
	EXPECT_EQ(printed.find("message 45"), std::string::npos);
}

TEST_F(DebugMessages, TheLevelWithoutDebugSupportOnlyReports)
{
	const uint32_t flags = gl.flags;
	gl.flags &= ~GLCAP_DEBUG;
	FBaseCVar::EnableCallbacks();
	PrintCapture capture;
	gl_debug_level = 1;
	EXPECT_EQ(capture.Take(), "No OpenGL debug support detected.\n");
	FBaseCVar::DisableCallbacks();
	gl.flags = flags;
}

TEST_F(DebugMessages, ARealErrorOnLlvmpipe)
{
	gltest::GLContext context;
	REQUIRE_GL_CONTEXT(context);
	glExtensions.Clear();
	gl_LoadExtensions();
	FGLDebug debug;
	gl_debug_level = 2;
	debug.Update();
	PrintCapture capture;
	glEnable(0x1234);
	debug.Update();
	const std::string printed = capture.Take();
	EXPECT_EQ(printed.find("[api] high severity, error: "), 0u) << printed;
	EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
	gl_debug_level = 0;
	debug.Update();
}

TEST_F(DebugMessages, GroupsAreTimedWhileTheStatisticIsShown)
{
	gltest::GLContext context;
	REQUIRE_GL_CONTEXT(context);
	glExtensions.Clear();
	gl_LoadExtensions();
	FGLDebug debug;
	gpuStatsRequested = true;
	debug.Update();
	EXPECT_TRUE(gpuStatsActive);

	FGLDebug::PushGroup("ShadowMap");
	FGLDebug::PushGroup("Inner");
	glClear(GL_COLOR_BUFFER_BIT);
	FGLDebug::PopGroup();
	FGLDebug::PopGroup();
	EXPECT_EQ(gpuTimerQueries.Size(), 1u);
	debug.Update();
	EXPECT_EQ(strncmp(gpuStatsText.GetChars(), "ShadowMap=", 10), 0) << gpuStatsText.GetChars();
	EXPECT_EQ(size_t(gpuStatsText.IndexOf(" ms\n")), gpuStatsText.Len() - 4);
	EXPECT_FALSE(gpuStatsActive);

	FGLDebug::PushGroup("ShadowMap");
	FGLDebug::PopGroup();
	debug.Update();
	EXPECT_STREQ(gpuStatsText.GetChars(), "");
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
