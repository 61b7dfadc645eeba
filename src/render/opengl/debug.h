#pragma once
// The driver's debug output: labels for GL objects, named groups around
// GPU work, the driver's messages printed without repeats up to a fixed
// number per run, and GPU timers for the groups while the "gpu" statistic
// is shown.

#include "console/cvars.h"
#include "render/opengl/entry_points.h"
#include "render/postprocess/framework.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

namespace OpenGLRenderer
{

class FGLDebug
{
public:
	// Once per frame, at the end of the swap.
	void Update();

	static void LabelObject(GLenum type, GLuint name, const char* label);
	static void LabelObjectPtr(void* pointer, const char* label);
	static void PushGroup(const FString& name);
	static void PopGroup();

	static bool IsFilteredByDebugLevel(GLenum severity);
	static void PrintMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
		const GLchar* message);
	static FString SourceToString(GLenum source);
	static FString TypeToString(GLenum type);
	static FString SeverityToString(GLenum severity);
	static void APIENTRY DebugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
		const GLchar* message, const void* userParameter);
	// Forgets the messages seen and accepted (a test's fresh run).
	static void ResetMessageFilter();

	int mCurrentLevel = 0;
	bool mBreakpointMode = false;

private:
	void SetupBreakpointMode();
	void UpdateLoggingLevel();
	void OutputMessageLog();
};

struct GPUTimerQuery
{
	FString name;
	GLuint query;
};

extern bool gpuStatsActive;
extern TArray<GPUTimerQuery> gpuTimerQueries;

}

EXTERN_CVAR(Int, gl_debug_level)
