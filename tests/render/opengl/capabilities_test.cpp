// The capability record from a real llvmpipe context and from a fake GL
// table, the refusals of old or ES contexts, and the loader's report of a
// missing entry point.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "render/opengl/capabilities.h"
#include "render/opengl/entry_points.h"
#include "render/opengl/test_context.h"
#include "support/print_capture.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"

using namespace OpenGLRenderer;

namespace
{

// The answers of a fake driver.
struct FakeDriver
{
	std::string version = "4.5 (Core Profile) Fake";
	std::map<GLenum, GLint> integers;
	std::vector<std::string> extensions;
};
FakeDriver* fakeDriver = nullptr;

const GLubyte* APIENTRY FakeGetString(GLenum name)
{
	static const char* const glsl = "4.50";
	static const char* const vendor = "Fake vendor";
	switch (name)
	{
	case GL_VERSION: return reinterpret_cast<const GLubyte*>(fakeDriver->version.c_str());
	case GL_SHADING_LANGUAGE_VERSION: return reinterpret_cast<const GLubyte*>(glsl);
	default: return reinterpret_cast<const GLubyte*>(vendor);
	}
}

const GLubyte* APIENTRY FakeGetStringi(GLenum, GLuint index)
{
	return reinterpret_cast<const GLubyte*>(fakeDriver->extensions[index].c_str());
}

void APIENTRY FakeGetIntegerv(GLenum name, GLint* value)
{
	if (name == GL_NUM_EXTENSIONS)
	{
		*value = GLint(fakeDriver->extensions.size());
		return;
	}
	auto found = fakeDriver->integers.find(name);
	*value = found != fakeDriver->integers.end() ? found->second : 16;
}

void APIENTRY FakePixelStorei(GLenum, GLint) {}

// Installs the fake driver for one test and restores the real entry points.
class FakeTable
{
public:
	explicit FakeTable(FakeDriver& driver)
		: getString(glGetString), getStringi(glGetStringi), getIntegerv(glGetIntegerv), pixelStorei(glPixelStorei)
	{
		fakeDriver = &driver;
		glGetString = &FakeGetString;
		glGetStringi = &FakeGetStringi;
		glGetIntegerv = &FakeGetIntegerv;
		glPixelStorei = &FakePixelStorei;
		glExtensions.Clear();
	}
	~FakeTable()
	{
		glGetString = getString;
		glGetStringi = getStringi;
		glGetIntegerv = getIntegerv;
		glPixelStorei = pixelStorei;
		fakeDriver = nullptr;
		glExtensions.Clear();
	}

private:
	PFNGLGETSTRINGPROC getString;
	PFNGLGETSTRINGIPROC getStringi;
	PFNGLGETINTEGERVPROC getIntegerv;
	PFNGLPIXELSTOREIPROC pixelStorei;
};

std::string FatalText(const std::function<void()>& action)
{
	std::string message;
	try
	{
		action();
	}
	catch (const CFatalError& error)
	{
		message = error.GetMessage();
	}
	FatalErrorRaised = false;
	ConsoleOutputClosed = false;
	return message;
}

// The command line for one test.
class CommandLine
{
public:
	explicit CommandLine(std::vector<const char*> arguments) : previous(Args)
	{
		arguments.insert(arguments.begin(), "velmor");
		line = FArgs(int(arguments.size()), arguments.data());
		Args = &line;
	}
	~CommandLine() { Args = previous; }

private:
	FArgs line;
	FArgs* previous;
};

} // namespace

TEST(GLCapabilities, LlvmpipeAtFourFive)
{
	gltest::GLContext context;
	REQUIRE_GL_CONTEXT(context);
	glExtensions.Clear();
	gl_LoadExtensions();
	for (uint32_t flag : {GLCAP_SHADER_STORAGE_BUFFER, GLCAP_BUFFER_STORAGE, GLCAP_INVALIDATE, GLCAP_DEBUG})
	{
		EXPECT_NE(gl.flags & flag, 0u) << flag;
	}
	EXPECT_GE(gl.glslversion, 4.5f);
	EXPECT_GT(gl.max_texturesize, 0);
	PrintCapture capture;
	gl_PrintStartupLog();
	const std::string& text = capture.Text();
	const size_t version = text.find("GL_VERSION: ");
	ASSERT_NE(version, std::string::npos) << text;
	const size_t lineEnd = text.find('\n', version);
	EXPECT_EQ(text.substr(lineEnd - 15, 16), " (Core profile)\n") << text;
	EXPECT_NE(text.find("Max. vertex shader storage blocks: "), std::string::npos);
	// llvmpipe is known as a CPU rasterizer, and the log says what that costs.
	EXPECT_TRUE(gl.softwareRasterizer);
	EXPECT_NE(text.find("textures are filtered without anisotropy"), std::string::npos) << text;
}

TEST(GLCapabilities, SoftwareRasterizersByName)
{
	const struct
	{
		const char* renderer;
		bool software;
	} cases[] = {
		{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
		{"softpipe", true},
		{"Google SwiftShader", true},
		{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
		{"Apple A15 GPU", false},
		{"", false},
		{nullptr, false},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(IsSoftwareRasterizer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
	}
}

TEST(GLCapabilities, FakeDriversAndTheirLimits)
{
	FakeDriver driver;
	FakeTable table(driver);

	driver.version = "4.4 Fake";
	driver.integers[GL_MAX_UNIFORM_BLOCK_SIZE] = 131072;
	gl_LoadExtensions();
	EXPECT_EQ(gl.flags, GLCAP_INVALIDATE | GLCAP_DEBUG);
	EXPECT_EQ(gl.maxuniformblock, 65536);
	PrintCapture capture;
	gl_PrintStartupLog();
	EXPECT_NE(capture.Text().find("Max. uniform block size: 131072\n"), std::string::npos) << capture.Text();

	driver.version = "4.5 Fake";
	driver.integers[GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS] = 0;
	gl_LoadExtensions();
	EXPECT_EQ(gl.flags & (GLCAP_BUFFER_STORAGE | GLCAP_SHADER_STORAGE_BUFFER), GLCAP_BUFFER_STORAGE);

	// Below 4.0 the shading language is taken as 3.31 whatever the driver
	// says; extensions still count.
	driver.version = "3.3 Fake";
	driver.extensions = {"GL_KHR_debug", "gl_arb_texture_compression"};
	gl_LoadExtensions();
	EXPECT_EQ(gl.glslversion, 3.31f);
	EXPECT_EQ(gl.flags, GLCAP_DEBUG | GLCAP_TEXTURE_COMPRESSION);
}

TEST(GLCapabilities, TooOldAndEmulatedVersions)
{
	FakeDriver driver;
	FakeTable table(driver);
	const std::string refusal = "Unsupported OpenGL version.\nAt least OpenGL 3.3 is required to run Velmor.\n";

	driver.version = "OpenGL ES 3.2 Mesa 22.3.6";
	EXPECT_EQ(FatalText([] { gl_LoadExtensions(); }), refusal);

	driver.version = "4.5 Fake";
	{
		CommandLine line({"-glversion", "2.0"});
		EXPECT_EQ(FatalText([] { gl_LoadExtensions(); }), refusal);
	}
	{
		CommandLine line({"-glversion", "3.1"});
		PrintCapture capture;
		gl_LoadExtensions();
		EXPECT_EQ(capture.Text(), "Emulating OpenGL v 3.3\n");
		EXPECT_EQ(gl.glslversion, 3.31f);
		EXPECT_EQ(gl.flags & (GLCAP_BUFFER_STORAGE | GLCAP_DEBUG), 0u);
	}
	{
		// Above the real version: ignored.
		CommandLine line({"-glversion", "4.6"});
		gl_LoadExtensions();
		EXPECT_NE(gl.flags & GLCAP_BUFFER_STORAGE, 0u);
	}
	double version = 0;
	bool bindless = true;
	gl_getInfo(version, bindless);
	EXPECT_EQ(version, 4.5);
	EXPECT_FALSE(bindless);
}

TEST(GLLoader, AMissingEntryPointIsNamed)
{
	PrintCapture capture;
	const std::string message = FatalText([] {
		LoadGLFunctions([](const char* name) -> void* {
			static int stand_in = 0;
			return strcmp(name, "glBufferStorage") == 0 ? nullptr : &stand_in;
		});
	});
	EXPECT_EQ(message, "Failed to load OpenGL functions.");
	EXPECT_NE(capture.Text().find("glBufferStorage"), std::string::npos) << capture.Text();
	// The real table again for the tests after this one.
	gltest::GLContext context;
}

extern "C" const char* __lsan_default_suppressions()
{
	return gltest::LeakSuppressions();
}
