#pragma once
// The engine's OpenGL window, context and frame buffer on llvmpipe for the
// render benchmarks, over the source tree's data folder as the only
// resource file, with a home folder of the benchmark's own.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "platform/sdl_video.h"
#include "render/opengl/frame_buffer.h"

namespace benchgl
{

struct Device
{
	explicit Device(const char* homeName)
	{
		if (getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
		home = std::filesystem::temp_directory_path() / homeName;
		std::filesystem::remove_all(home);
		std::filesystem::create_directories(home);
		setenv("VELMOR_HOME", home.c_str(), 1);
		std::vector<std::string> files = {std::string(VELMOR_SOURCE_DIR) + "/data/velmor/"};
		fileSystem.InitMultipleFiles(files);
		video = std::make_unique<SDLVideo>();
		frameBuffer = std::make_unique<OpenGLRenderer::OpenGLFrameBuffer>(nullptr, false);
		activeFrameBuffer = frameBuffer.get();
		frameBuffer->InitializeState();
	}
	~Device()
	{
		activeFrameBuffer = nullptr;
		frameBuffer.reset();
		video.reset();
		std::filesystem::remove_all(home);
	}
	Device(const Device&) = delete;
	Device& operator=(const Device&) = delete;

	std::filesystem::path home;
	std::unique_ptr<SDLVideo> video;
	std::unique_ptr<OpenGLRenderer::OpenGLFrameBuffer> frameBuffer;
};

}
