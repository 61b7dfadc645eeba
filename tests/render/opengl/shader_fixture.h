#pragma once
// The OpenGL frame buffer on llvmpipe with the engine's shader sources in
// its lump directory: a ZIP built from data/velmor/shaders, with members
// left out, replaced or added by the test, and a cache folder of its own.
// Version 3.3 is Mesa's override of the context and shading-language
// versions, set while the frame buffer makes its context.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "platform/sdl_video.h"
#include "render/opengl/frame_buffer.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader.h"
#include "render/opengl/shader_cache.h"
#include "render/opengl/test_context.h"
#include "support/fixtures.h"
#include "support/shader_archive.h"
#include "support/tempdir.h"
#include "support/source_paths.h"
#include "textures/material.h"
#include "utility/engine_errors.h"

namespace gltest
{

using GetShaderSourceProc = void(APIENTRY*)(GLuint, GLsizei, GLsizei*, GLchar*);
using GetActiveUniformBlockivProc = void(APIENTRY*)(GLuint, GLuint, GLenum, GLint*);
using GetUniformivProc = void(APIENTRY*)(GLuint, GLint, GLint*);

// The text the driver was given for a shader.
inline std::string ShaderSource(GLuint shader)
{
	auto get = reinterpret_cast<GetShaderSourceProc>(SDL_GL_GetProcAddress("glGetShaderSource"));
	GLint length = 0;
	OpenGLRenderer::glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
	std::string text(size_t(length > 0 ? length : 1), '\0');
	get(shader, GLsizei(text.size()), nullptr, text.data());
	text.resize(strlen(text.c_str()));
	return text;
}

// The binding point of a uniform block, -1 when the program lacks it.
inline GLint BlockBinding(GLuint program, const char* block)
{
	auto get = reinterpret_cast<GetActiveUniformBlockivProc>(SDL_GL_GetProcAddress("glGetActiveUniformBlockiv"));
	const GLuint index = OpenGLRenderer::glGetUniformBlockIndex(program, block);
	if (index == GL_INVALID_INDEX) return -1;
	GLint binding = -1;
	get(program, index, GL_UNIFORM_BLOCK_BINDING, &binding);
	return binding;
}

// The texture unit of a sampler, -1 when the program lacks it.
inline GLint SamplerUnit(GLuint program, const char* sampler)
{
	auto get = reinterpret_cast<GetUniformivProc>(SDL_GL_GetProcAddress("glGetUniformiv"));
	const GLint location = OpenGLRenderer::glGetUniformLocation(program, sampler);
	if (location == -1) return -1;
	GLint unit = -1;
	get(program, location, &unit);
	return unit;
}

// Member name (under shaders/) to its text; no text leaves the member out.
using ShaderChanges = testsupport::ShaderChanges;

inline std::vector<uint8_t> ShaderArchive(const ShaderChanges& changes)
{
	return testsupport::ShaderArchive(testsupport::ShaderSourceFolder(), changes);
}

class ShaderTest : public testing::Test
{
protected:
	// Version 33 or 45.
	void Start(int version, const ShaderChanges& changes = {})
	{
		if (!context.Ready()) return;
		// Programs are compiled from source unless a test asks for the
		// binary cache: one linked from a binary has no shader objects whose
		// source a test could read.
		OpenGLRenderer::ForceShaderCacheActive(0);
		home = std::make_unique<testsupport::TempDir>();
		setenv("VELMOR_HOME", home->path().c_str(), 1);
		std::vector<std::string> files = {home->write("shaders.pk3", ShaderArchive(changes)).string()};
		fileSystem.InitMultipleFiles(files);
		if (version == 33)
		{
			setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
			setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 1);
		}
		try
		{
			video = std::make_unique<SDLVideo>();
			frameBuffer.reset(new OpenGLRenderer::OpenGLFrameBuffer(nullptr, false));
			previous = activeFrameBuffer;
			activeFrameBuffer = frameBuffer.get();
			frameBuffer->InitializeState();
		}
		catch (const CFatalError& error)
		{
			FatalErrorRaised = false;
			ConsoleOutputClosed = false;
			reason = error.GetMessage();
			frameBuffer.reset();
			activeFrameBuffer = previous;
		}
		unsetenv("MESA_GL_VERSION_OVERRIDE");
		unsetenv("MESA_GLSL_VERSION_OVERRIDE");
	}
	void TearDown() override
	{
		if (frameBuffer != nullptr)
		{
			activeFrameBuffer = previous;
			frameBuffer.reset();
		}
		video.reset();
		UserShaderList.Clear();
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
		OpenGLRenderer::ForceShaderCacheActive(-1);
		OpenGLRenderer::ResetShaderCache();
		unsetenv("VELMOR_HOME");
	}
	bool Started() const { return frameBuffer != nullptr; }
	OpenGLRenderer::FShaderManager& Manager() { return *OpenGLRenderer::glRenderer->mShaderManager; }
	// Calls until the manager says it is done; the number of calls.
	int CompileAll()
	{
		int calls = 0;
		while (calls < 1000)
		{
			calls++;
			if (frameBuffer->CompileNextShader()) break;
		}
		return calls;
	}
	// The message of the fatal error the call raises, empty when none.
	template <class Call>
	std::string FatalMessage(Call call)
	{
		try
		{
			call();
		}
		catch (const CFatalError& error)
		{
			FatalErrorRaised = false;
			ConsoleOutputClosed = false;
			return error.GetMessage();
		}
		return std::string();
	}

	GLContext context;
	std::unique_ptr<testsupport::TempDir> home;
	std::unique_ptr<SDLVideo> video;
	std::unique_ptr<OpenGLRenderer::OpenGLFrameBuffer> frameBuffer;
	DFrameBuffer* previous = nullptr;
	std::string reason;
};

}

#define REQUIRE_SHADER_FRAME_BUFFER() \
	REQUIRE_GL_CONTEXT(context); \
	if (!Started()) GTEST_SKIP() << "No OpenGL window from the platform layer (" << reason << ")"
