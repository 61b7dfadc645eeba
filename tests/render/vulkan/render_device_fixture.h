#pragma once
// The render device as the video driver makes it, on lavapipe with the
// validation layer on, in an SDL window over an engine archive of the
// tests' own: the set-up the tests of the device, its pipelines, its
// textures and its post-processing share. A test opens the window in its
// SetUp, makes the device there or later, and closes both in its TearDown
// after putting back what else it changed.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/vulkan_device.h"
#include "support/graphics_libraries.h"
#include "support/shader_archive.h"
#include "support/tempdir.h"
#include "support/source_paths.h"
#include "draw2d/video.h"

namespace lavapipe
{

class RenderDeviceTest : public testing::Test
{
protected:
	// The pipeline cache goes to the test's folder; the present pass draws
	// with the archive's programs, changed as the test asks.
	void OpenWindow(int width, int height, const testsupport::ShaderChanges& changes = {})
	{
		velmortest::KeepGraphicsLibrariesLoaded();
		setenv("XDG_CACHE_HOME", CacheHome().c_str(), 1);
		LoadArchive(changes);
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		vid_fullscreen = false;
		vk_debug = true;
		Priv::CreateWindow(Priv::VulkanWindowFlag);
		ASSERT_NE(Priv::window, nullptr) << SDL_GetError();
		SDL_SetWindowSize(Priv::window, width, height);
	}

	void CloseWindow()
	{
		vk_debug = false;
		vid_fullscreen = true;
		Priv::DestroyWindow();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		fileSystem.DeleteAll();
		unsetenv("XDG_CACHE_HOME");
	}

	void LoadArchive(const testsupport::ShaderChanges& changes)
	{
		fileSystem.DeleteAll();
		std::vector<std::string> files = {
			dir.write("shaders.pk3", testsupport::ShaderArchive(testsupport::ShaderSourceFolder(), changes)).string()};
		fileSystem.InitMultipleFiles(files);
	}

	// The video driver's steps: the maker, then InitializeState with the
	// device active. The device's entry points are loaded in between, so
	// a test that counts calls swaps them there.
	void CreateDevice()
	{
		testing::internal::CaptureStdout();
		device.reset(static_cast<VulkanRenderDevice*>(CreateVulkanFrameBuffer(false)));
		FailOnLayerOutput(testing::internal::GetCapturedStdout());
		watch = std::make_unique<ValidationWatch>(device->GetDevice()->Instance->Instance);
	}
	void InitializeDevice()
	{
		activeFrameBuffer = device.get();
		device->InitializeState();
	}
	void MakeDevice()
	{
		CreateDevice();
		InitializeDevice();
	}

	// The layer reports objects left alive when the device goes, and what
	// is wrong with the instance itself on standard output.
	void DropDevice()
	{
		if (device == nullptr)
			return;
		std::shared_ptr<VulkanInstance> instance = device->GetDevice()->Instance;
		activeFrameBuffer = nullptr;
		device.reset();
		EXPECT_EQ(watch->errors, "");
		watch.reset();
		testing::internal::CaptureStdout();
		instance.reset();
		FailOnLayerOutput(testing::internal::GetCapturedStdout());
		CompatibleDeviceList.clear();
	}

	void Frame()
	{
		device->BeginFrame();
		device->Update();
	}

	std::filesystem::path CacheHome() const { return dir.path() / "cache"; }

	testsupport::TempDir dir;
	std::unique_ptr<VulkanRenderDevice> device;
	std::unique_ptr<ValidationWatch> watch;
};

} // namespace lavapipe
