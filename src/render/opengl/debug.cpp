#include "render/opengl/debug.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "render/opengl/capabilities.h"
#include "utility/printf.h"

namespace OpenGLRenderer
{

bool gpuStatsActive = false;
TArray<GPUTimerQuery> gpuTimerQueries;

namespace
{

int acceptedMessages = 0;
// Depth of the open groups, and whether the outermost one is timed.
int groupDepth = 0;
bool groupTimed = false;
std::set<std::string>& SeenMessages()
{
	static std::set<std::string> seen;
	return seen;
}

bool DebugAvailable()
{
	return (gl.flags & GLCAP_DEBUG) != 0;
}

int SeverityLevel(GLenum severity)
{
	switch (severity)
	{
	case GL_DEBUG_SEVERITY_HIGH: return 1;
	case GL_DEBUG_SEVERITY_MEDIUM: return 2;
	case GL_DEBUG_SEVERITY_LOW: return 3;
	case GL_DEBUG_SEVERITY_NOTIFICATION: return 4;
	default: return 0;
	}
}

} // namespace

} // namespace OpenGLRenderer

using namespace OpenGLRenderer;

CUSTOM_CVAR(Int, gl_debug_level, 0, Archived | GlobalSection | NoInitialCallback)
{
	if (!DebugAvailable())
	{
		Printf("No OpenGL debug support detected.\n");
	}
}

CVAR(Bool, gl_debug_breakpoint, false, Archived | GlobalSection)

namespace OpenGLRenderer
{

void FGLDebug::Update()
{
	gpuStatsText = "";
	for (const GPUTimerQuery& timer : gpuTimerQueries)
	{
		GLuint result = 0;
		glGetQueryObjectuiv(timer.query, GL_QUERY_RESULT, &result);
		glDeleteQueries(1, &timer.query);
		gpuStatsText.AppendFormat("%s=%04.2f ms\n", timer.name.GetChars(), double(float(result) / 1000000.f));
	}
	gpuTimerQueries.Clear();
	gpuStatsActive = gpuStatsRequested;
	gpuStatsRequested = false;

	if (!DebugAvailable())
	{
		return;
	}
	SetupBreakpointMode();
	UpdateLoggingLevel();
	OutputMessageLog();
}

void FGLDebug::SetupBreakpointMode()
{
	if (mBreakpointMode == bool(gl_debug_breakpoint))
	{
		return;
	}
	if (gl_debug_breakpoint)
	{
		glDebugMessageCallback(&FGLDebug::DebugCallback, this);
		glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
	}
	else
	{
		glDebugMessageCallback(nullptr, nullptr);
		glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
	}
	mBreakpointMode = gl_debug_breakpoint;
}

void FGLDebug::UpdateLoggingLevel()
{
	const int level = gl_debug_level;
	if (level == mCurrentLevel)
	{
		return;
	}
	// Without a debug context the driver sends nothing until debug output
	// is switched on.
	if (level != 0)
	{
		glEnable(GL_DEBUG_OUTPUT);
	}
	else
	{
		glDisable(GL_DEBUG_OUTPUT);
	}
	glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_HIGH, 0, nullptr, level != 0);
	glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_MEDIUM, 0, nullptr, level > 1);
	glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_LOW, 0, nullptr, level > 2);
	glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, level > 3);
	mCurrentLevel = level;
}

void FGLDebug::OutputMessageLog()
{
	if (mCurrentLevel == 0)
	{
		return;
	}
	constexpr GLuint Batch = 50;
	GLint maxLength = 0;
	glGetIntegerv(GL_MAX_DEBUG_MESSAGE_LENGTH, &maxLength);
	if (maxLength <= 0)
	{
		return;
	}
	std::vector<GLenum> sources(Batch), types(Batch), severities(Batch);
	std::vector<GLuint> ids(Batch);
	std::vector<GLsizei> lengths(Batch);
	std::vector<GLchar> text(size_t(Batch) * size_t(maxLength));
	while (true)
	{
		const GLuint count = glGetDebugMessageLog(Batch, GLsizei(text.size()), sources.data(), types.data(),
			ids.data(), severities.data(), lengths.data(), text.data());
		if (count == 0)
		{
			break;
		}
		size_t offset = 0;
		for (GLuint i = 0; i < count && offset < text.size(); i++)
		{
			if (!IsFilteredByDebugLevel(severities[i]))
			{
				PrintMessage(sources[i], types[i], 0, severities[i], lengths[i], text.data() + offset);
			}
			offset += size_t(lengths[i]);
		}
	}
}

void FGLDebug::LabelObject(GLenum type, GLuint name, const char* label)
{
	if (DebugAvailable() && gl_debug_level != 0)
	{
		glObjectLabel(type, name, -1, label);
	}
}

void FGLDebug::LabelObjectPtr(void* pointer, const char* label)
{
	if (DebugAvailable() && gl_debug_level != 0)
	{
		glObjectPtrLabel(pointer, -1, label);
	}
}

void FGLDebug::PushGroup(const FString& name)
{
	if (DebugAvailable() && gl_debug_level != 0)
	{
		glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, GLsizei(name.Len()), name.GetChars());
	}
	// GL allows one time-elapsed query at a time: only an outermost group
	// is timed, and its time includes the groups inside it.
	if (groupDepth++ == 0 && gpuStatsActive)
	{
		GPUTimerQuery timer{name, 0};
		glGenQueries(1, &timer.query);
		glBeginQuery(GL_TIME_ELAPSED, timer.query);
		gpuTimerQueries.Push(timer);
		groupTimed = true;
	}
}

void FGLDebug::PopGroup()
{
	if (DebugAvailable() && gl_debug_level != 0)
	{
		glPopDebugGroup();
	}
	if (groupDepth > 0 && --groupDepth == 0 && groupTimed)
	{
		glEndQuery(GL_TIME_ELAPSED);
		groupTimed = false;
	}
}

bool FGLDebug::IsFilteredByDebugLevel(GLenum severity)
{
	return SeverityLevel(severity) > int(gl_debug_level);
}

void FGLDebug::ResetMessageFilter()
{
	acceptedMessages = 0;
	SeenMessages().clear();
}

void FGLDebug::PrintMessage(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei length,
	const GLchar* message)
{
	if (type == GL_DEBUG_TYPE_PUSH_GROUP || type == GL_DEBUG_TYPE_POP_GROUP)
	{
		return;
	}
	if (acceptedMessages > 50)
	{
		return;
	}
	std::string text(message, length > 0 ? size_t(length) : 0);
	text = text.c_str();
	if (!SeenMessages().insert(text).second)
	{
		return;
	}
	const int old = acceptedMessages++;
	if (acceptedMessages == 50)
	{
		Printf("Max OpenGL debug messages reached. Suppressing further output.\n");
		return;
	}
	if (old > 48)
	{
		return;
	}
	if (type == GL_DEBUG_TYPE_OTHER)
	{
		Printf("[%s] %s: %s\n", SourceToString(source).GetChars(), SeverityToString(severity).GetChars(),
			text.c_str());
	}
	else
	{
		Printf("[%s] %s, %s: %s\n", SourceToString(source).GetChars(), SeverityToString(severity).GetChars(),
			TypeToString(type).GetChars(), text.c_str());
	}
}

void APIENTRY FGLDebug::DebugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
	const GLchar* message, const void*)
{
	if (!IsFilteredByDebugLevel(severity))
	{
		PrintMessage(source, type, id, severity, length, message);
	}
}

FString FGLDebug::SourceToString(GLenum source)
{
	static const char* const names[] = {"api", "window system", "shader compiler", "third party", "application", "other"};
	if (source >= GL_DEBUG_SOURCE_API && source <= GL_DEBUG_SOURCE_OTHER)
	{
		return names[source - GL_DEBUG_SOURCE_API];
	}
	return FStringf("%d", int(source));
}

FString FGLDebug::TypeToString(GLenum type)
{
	switch (type)
	{
	case GL_DEBUG_TYPE_ERROR: return "error";
	case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "deprecated";
	case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "undefined";
	case GL_DEBUG_TYPE_PORTABILITY: return "portability";
	case GL_DEBUG_TYPE_PERFORMANCE: return "performance";
	case GL_DEBUG_TYPE_OTHER: return "other";
	case GL_DEBUG_TYPE_MARKER: return "marker";
	case GL_DEBUG_TYPE_PUSH_GROUP: return "push group";
	case GL_DEBUG_TYPE_POP_GROUP: return "pop group";
	default: return FStringf("%d", int(type));
	}
}

FString FGLDebug::SeverityToString(GLenum severity)
{
	switch (severity)
	{
	case GL_DEBUG_SEVERITY_HIGH: return "high severity";
	case GL_DEBUG_SEVERITY_MEDIUM: return "medium severity";
	case GL_DEBUG_SEVERITY_LOW: return "low severity";
	case GL_DEBUG_SEVERITY_NOTIFICATION: return "notification";
	default: return FStringf("%d", int(severity));
	}
}

}
