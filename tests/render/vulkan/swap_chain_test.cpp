// The window's surface and swap chain on lavapipe: the device the render
// device chooses for a window, the swap chain's images, present mode and
// format for the settings, and one frame acquired, cleared and presented.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_vulkan.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/video.h"
#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/surface.h"
#include "render/vulkan/wrapper/swap_chain.h"
#include "support/print_capture.h"

// SDL's X11 driver starts D-Bus, whose library keeps one connection buffer
// for the process's life. Lavapipe keeps the vertex-shader variants its
// draw module makes for the first draws of a pipeline (this program's
// objects are all destroyed, as the validation layer sees).
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libdbus-1.so\nleak:libvulkan_lvp.so\n";
}

namespace
{

// A 1920 x 1080 window of the X server the test runs under, an instance
// with SDL's surface extensions and the window's surface.
class SwapChainOnLavapipe : public testing::Test
{
protected:
	void SetUp() override
	{
		velmortest::KeepGraphicsLibrariesLoaded();
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		videoStarted = true;
		window = SDL_CreateWindow("swap chain", 0, 0, 1920, 1080, SDL_WINDOW_VULKAN);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		unsigned count = 0;
		ASSERT_TRUE(SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr)) << SDL_GetError();
		std::vector<const char*> names(count);
		ASSERT_TRUE(SDL_Vulkan_GetInstanceExtensions(window, &count, names.data())) << SDL_GetError();
		VulkanInstanceBuilder builder;
		for (const char* name : names)
			builder.RequireExtension(name);
		validated = std::make_unique<lavapipe::ValidatedInstance>(builder);
		ASSERT_TRUE(validated->instance->DebugLayerActive)
			<< "the validation layer is missing (Debian package vulkan-validationlayers)";
		ASSERT_EQ(validated->instance->EnabledExtensions.count("VK_KHR_get_surface_capabilities2"), 1u);
		VkSurfaceKHR handle = VK_NULL_HANDLE;
		ASSERT_TRUE(SDL_Vulkan_CreateSurface(window, validated->instance->Instance, &handle)) << SDL_GetError();
		surface = std::make_shared<VulkanSurface>(validated->instance, handle);
	}

	void TearDown() override
	{
		swapChain.reset();
		device.reset();
		surface.reset();
		if (validated != nullptr && validated->watch != nullptr)
		{
			EXPECT_EQ(validated->watch->errors, "");
		}
		validated.reset();
		if (window != nullptr)
			SDL_DestroyWindow(window);
		if (videoStarted)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}

	void MakeSwapChain()
	{
		device = VulkanDeviceBuilder().OptionalRayQuery().Surface(surface).Create(validated->instance);
		swapChain = VulkanSwapChainBuilder().Create(device.get());
	}

	bool videoStarted = false;
	SDL_Window* window = nullptr;
	std::unique_ptr<lavapipe::ValidatedInstance> validated;
	std::shared_ptr<VulkanSurface> surface;
	std::shared_ptr<VulkanDevice> device;
	std::shared_ptr<VulkanSwapChain> swapChain;
};

int vulkanCalls = 0;

VkResult VKAPI_PTR CountedAcquire(VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore, VkFence, uint32_t*)
{
	vulkanCalls++;
	return VK_ERROR_DEVICE_LOST;
}

PFN_vkCreateSwapchainKHR realCreateSwapchain = nullptr;

VkResult VKAPI_PTR CountedCreateSwapchain(VkDevice device, const VkSwapchainCreateInfoKHR* info,
	const VkAllocationCallbacks* allocator, VkSwapchainKHR* swapchain)
{
	vulkanCalls++;
	return realCreateSwapchain(device, info, allocator, swapchain);
}

} // namespace

TEST_F(SwapChainOnLavapipe, RenderDeviceChoosesADeviceThatPresents)
{
	// Out of range: the best device, without a word.
	vk_device = 3;
	{
		VulkanRenderDevice renderDevice(nullptr, false, surface);
		VulkanDevice* chosen = renderDevice.GetDevice();
		ASSERT_NE(chosen, nullptr);
		for (const char* extension : {"VK_KHR_swapchain", "VK_KHR_dedicated_allocation", "VK_KHR_get_memory_requirements2",
				 "VK_KHR_buffer_device_address"})
			EXPECT_EQ(chosen->EnabledExtensions.count(extension), 1u) << extension;
		EXPECT_NE(chosen->PresentQueue, VkQueue(VK_NULL_HANDLE));
		EXPECT_EQ(chosen->GraphicsQueue, chosen->PresentQueue);
		EXPECT_EQ(chosen->GraphicsFamily, chosen->PresentFamily);
		EXPECT_FALSE(chosen->EnabledFeatures.RayQuery.rayQuery);
		EXPECT_TRUE(chosen->EnabledFeatures.BufferDeviceAddress.bufferDeviceAddress);
		EXPECT_TRUE(chosen->DebugNamesEnabled);
		EXPECT_EQ(chosen->Surface, surface);
		ASSERT_EQ(CompatibleDeviceList.size(), 1u);
		EXPECT_STREQ(CompatibleDeviceList[0].deviceName.c_str(), chosen->PhysicalDevice.Properties.Core.deviceName);
	}
	vk_device = 0;
	CompatibleDeviceList.clear();
}

TEST_F(SwapChainOnLavapipe, ImagesModeAndFormatFollowTheSettings)
{
	MakeSwapChain();
	EXPECT_TRUE(swapChain->Lost);
	{
		lavapipe::EntryPointSwap acquire(vkAcquireNextImageKHR, &CountedAcquire);
		vulkanCalls = 0;
		EXPECT_EQ(swapChain->AcquireImage(), -1);
		EXPECT_EQ(vulkanCalls, 0);
	}

	const VkSurfaceCapabilitiesKHR limits = swapChain->GetSurfaceCapabilities(false).Capabilities;
	ASSERT_EQ(limits.minImageCount, 3u) << "lavapipe's X11 surfaces ask for three images";
	const VkSurfaceFormatKHR standard = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
	const struct
	{
		int imageCount;
		bool vsync;
		bool hdr;
		VkPresentModeKHR mode;
	} rows[] = {
		{2, true, false, VK_PRESENT_MODE_FIFO_RELAXED_KHR},
		{3, false, false, VK_PRESENT_MODE_IMMEDIATE_KHR},
		// No HDR format on this surface: the standard one.
		{2, true, true, VK_PRESENT_MODE_FIFO_RELAXED_KHR},
	};
	for (const auto& row : rows)
	{
		swapChain->Create(1920, 1080, row.imageCount, row.vsync, row.hdr, false);
		EXPECT_FALSE(swapChain->Lost);
		EXPECT_EQ(swapChain->Images.size(), 3u);
		EXPECT_EQ(swapChain->Views.size(), swapChain->Images.size());
		EXPECT_EQ(swapChain->PresentMode, row.mode) << row.vsync;
		EXPECT_EQ(swapChain->Format.format, standard.format);
		EXPECT_EQ(swapChain->Format.colorSpace, standard.colorSpace);
		EXPECT_EQ(swapChain->ActualExtent.width, 1920u);
		EXPECT_EQ(swapChain->ActualExtent.height, 1080u);
		ASSERT_FALSE(swapChain->Images.empty());
		EXPECT_EQ(swapChain->Images[0]->width, 1920);
		EXPECT_EQ(swapChain->Images[0]->allocation, nullptr);
	}

	// Exclusive full screen does not exist here: one attempt, no second.
	realCreateSwapchain = vkCreateSwapchainKHR;
	lavapipe::EntryPointSwap create(vkCreateSwapchainKHR, &CountedCreateSwapchain);
	vulkanCalls = 0;
	swapChain->Create(1920, 1080, 2, true, false, true);
	EXPECT_EQ(vulkanCalls, 1);
	EXPECT_FALSE(swapChain->Lost);
}

TEST_F(SwapChainOnLavapipe, AFrameIsAcquiredClearedAndPresented)
{
	MakeSwapChain();
	swapChain->Create(1920, 1080, 2, true, false, false);
	ASSERT_FALSE(swapChain->Lost);

	auto imageAvailable = SemaphoreBuilder().DebugName("test.imageAvailable").Create(device.get());
	auto renderFinished = SemaphoreBuilder().DebugName("test.renderFinished").Create(device.get());
	auto fence = FenceBuilder().DebugName("test.fence").Create(device.get());
	auto pool = CommandPoolBuilder().DebugName("test.pool").Create(device.get());
	auto commands = pool->allocateBuffer();

	const int index = swapChain->AcquireImage(imageAvailable.get());
	ASSERT_GE(index, 0);
	ASSERT_LT(index, int(swapChain->Images.size()));

	auto renderPass = RenderPassBuilder()
						  .AddAttachment(swapChain->Format.format, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR,
							  VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR)
						  .AddExternalSubpassDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
							  VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)
						  .AddSubpass()
						  .AddSubpassColorAttachmentRef(0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL)
						  .DebugName("test.renderPass")
						  .Create(device.get());
	auto framebuffer = FramebufferBuilder()
						   .RenderPass(renderPass.get())
						   .AddAttachment(swapChain->Views[size_t(index)].get())
						   .Size(int(swapChain->ActualExtent.width), int(swapChain->ActualExtent.height))
						   .DebugName("test.framebuffer")
						   .Create(device.get());

	commands->begin();
	VkClearValue clear = {};
	clear.color.float32[2] = 1.0f;
	VkRenderPassBeginInfo begin = {};
	begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
	begin.renderPass = renderPass->renderPass;
	begin.framebuffer = framebuffer->framebuffer;
	begin.renderArea.extent = swapChain->ActualExtent;
	begin.clearValueCount = 1;
	begin.pClearValues = &clear;
	commands->beginRenderPass(&begin, VK_SUBPASS_CONTENTS_INLINE);
	commands->endRenderPass();
	commands->end();

	QueueSubmit()
		.AddCommandBuffer(commands.get())
		.AddWait(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, imageAvailable.get())
		.AddSignal(renderFinished.get())
		.Execute(device.get(), device->GraphicsQueue, fence.get());
	swapChain->QueuePresent(index, renderFinished.get());
	EXPECT_FALSE(swapChain->Lost);
	EXPECT_EQ(vkWaitForFences(device->Device, 1, &fence->fence, VK_TRUE, UINT64_MAX), VK_SUCCESS);
	vkDeviceWaitIdle(device->Device);
}

// The video driver's road: the game window's extensions, the instance with
// the layer that vk_debug asks for, the window's surface and the render
// device on the device the window presents with.
TEST(VideoStartOnLavapipe, TheMakerBuildsTheDeviceOnTheGameWindow)
{
	velmortest::KeepGraphicsLibrariesLoaded();
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
	vid_fullscreen = false;
	vk_debug = true;
	Priv::CreateWindow(Priv::VulkanWindowFlag);
	ASSERT_NE(Priv::window, nullptr) << SDL_GetError();
	PrintCapture printed;
	std::unique_ptr<DFrameBuffer> made(CreateVulkanFrameBuffer(false));
	auto* renderDevice = dynamic_cast<VulkanRenderDevice*>(made.get());
	ASSERT_NE(renderDevice, nullptr);
	EXPECT_TRUE(renderDevice->GetDevice()->Instance->DebugLayerActive);
	EXPECT_NE(renderDevice->GetDevice()->PresentQueue, VkQueue(VK_NULL_HANDLE));
	EXPECT_EQ(CompatibleDeviceList.size(), 1u);
	made.reset();
	CompatibleDeviceList.clear();
	EXPECT_EQ(printed.Text().find("vulkan error"), std::string::npos) << printed.Text();
	vk_debug = false;
	vid_fullscreen = true;
	Priv::DestroyWindow();
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace
{

// What the made-up surface answers, and what the swap chain asked for.
struct MadeUpSurface
{
	VkSurfaceCapabilitiesKHR capabilities = {};
	std::vector<VkPresentModeKHR> presentModes;
	std::vector<VkSurfaceFormatKHR> formats;
	VkResult capabilitiesResult = VK_SUCCESS;
};
MadeUpSurface madeUp;
std::vector<VkSwapchainCreateInfoKHR> swapchainRequests;

VkResult VKAPI_PTR MadeUpCapabilities(VkPhysicalDevice, const VkPhysicalDeviceSurfaceInfo2KHR*,
	VkSurfaceCapabilities2KHR* capabilities)
{
	capabilities->surfaceCapabilities = madeUp.capabilities;
	return madeUp.capabilitiesResult;
}

VkResult VKAPI_PTR MadeUpPresentModes(VkPhysicalDevice, VkSurfaceKHR, uint32_t* count, VkPresentModeKHR* modes)
{
	if (modes != nullptr)
		std::copy(madeUp.presentModes.begin(), madeUp.presentModes.end(), modes);
	*count = uint32_t(madeUp.presentModes.size());
	return VK_SUCCESS;
}

VkResult VKAPI_PTR MadeUpFormats(VkPhysicalDevice, const VkPhysicalDeviceSurfaceInfo2KHR*, uint32_t* count,
	VkSurfaceFormat2KHR* formats)
{
	if (formats != nullptr)
	{
		for (size_t i = 0; i < madeUp.formats.size(); i++)
			formats[i].surfaceFormat = madeUp.formats[i];
	}
	*count = uint32_t(madeUp.formats.size());
	return VK_SUCCESS;
}

// Records the request and refuses it, as a driver may.
VkResult VKAPI_PTR RefusedCreateSwapchain(VkDevice, const VkSwapchainCreateInfoKHR* info, const VkAllocationCallbacks*,
	VkSwapchainKHR*)
{
	swapchainRequests.push_back(*info);
	return VK_ERROR_INITIALIZATION_FAILED;
}

VkResult acquireResult = VK_SUCCESS;
VkResult VKAPI_PTR AnsweredAcquire(VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore, VkFence, uint32_t* index)
{
	*index = 1;
	return acquireResult;
}

VkResult presentResult = VK_SUCCESS;
VkResult VKAPI_PTR AnsweredPresent(VkQueue, const VkPresentInfoKHR*)
{
	return presentResult;
}

std::string ErrorOf(const std::function<void()>& call)
{
	try
	{
		call();
	}
	catch (const CVulkanError& error)
	{
		return error.what();
	}
	return "";
}

} // namespace

TEST_F(SwapChainOnLavapipe, RequestsFollowWhatTheSurfaceOffers)
{
	MakeSwapChain();
	lavapipe::EntryPointSwap capabilities(vkGetPhysicalDeviceSurfaceCapabilities2KHR, &MadeUpCapabilities);
	lavapipe::EntryPointSwap modes(vkGetPhysicalDeviceSurfacePresentModesKHR, &MadeUpPresentModes);
	lavapipe::EntryPointSwap formats(vkGetPhysicalDeviceSurfaceFormats2KHR, &MadeUpFormats);
	lavapipe::EntryPointSwap create(vkCreateSwapchainKHR, &RefusedCreateSwapchain);

	const VkSurfaceFormatKHR standard = {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
	const VkSurfaceFormatKHR hdr = {VK_FORMAT_R16G16B16A16_SFLOAT, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT};
	const VkSurfaceFormatKHR other = {VK_FORMAT_R8G8B8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
	const VkSurfaceFormatKHR undefined = {VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
	const auto fifo = VK_PRESENT_MODE_FIFO_KHR;
	const auto relaxed = VK_PRESENT_MODE_FIFO_RELAXED_KHR;
	const auto mailbox = VK_PRESENT_MODE_MAILBOX_KHR;
	const auto immediate = VK_PRESENT_MODE_IMMEDIATE_KHR;
	const struct
	{
		const char* what;
		uint32_t minImages, maxImages;
		VkExtent2D minExtent, maxExtent;
		std::vector<VkPresentModeKHR> modes;
		std::vector<VkSurfaceFormatKHR> formats;
		int width, height, imageCount;
		bool vsync, hdr;
		uint32_t images;
		VkExtent2D extent;
		VkPresentModeKHR mode;
		VkSurfaceFormatKHR format;
	} rows[] = {
		{"no limit", 2, 0, {1, 1}, {4096, 4096}, {fifo}, {standard}, 640, 480, 3, true, false, 3, {640, 480}, fifo,
			standard},
		{"at most two", 2, 2, {1, 1}, {4096, 4096}, {fifo, relaxed}, {standard}, 640, 480, 3, true, false, 2,
			{640, 480}, relaxed, standard},
		{"at least three", 3, 0, {1, 1}, {4096, 4096}, {fifo}, {standard}, 640, 480, 2, true, false, 3, {640, 480},
			fifo, standard},
		{"mailbox is for exclusive full screen only", 2, 0, {1, 1}, {4096, 4096}, {fifo, mailbox}, {standard}, 640,
			480, 2, false, false, 2, {640, 480}, fifo, standard},
		{"immediate without vsync", 2, 0, {1, 1}, {4096, 4096}, {fifo, mailbox, immediate}, {other, standard}, 640,
			480, 2, false, false, 2, {640, 480}, immediate, standard},
		{"larger than the surface", 2, 0, {64, 64}, {1920, 1080}, {fifo}, {standard}, 4000, 3000, 2, true, false, 2,
			{1920, 1080}, fifo, standard},
		{"smaller than the surface", 2, 0, {64, 64}, {1920, 1080}, {fifo}, {standard}, 10, 10, 2, true, false, 2,
			{64, 64}, fifo, standard},
		{"any format", 2, 0, {1, 1}, {4096, 4096}, {fifo}, {undefined}, 640, 480, 2, true, false, 2, {640, 480}, fifo,
			standard},
		{"HDR offered", 2, 0, {1, 1}, {4096, 4096}, {fifo}, {standard, hdr}, 640, 480, 2, true, true, 2, {640, 480},
			fifo, hdr},
		{"HDR not wanted", 2, 0, {1, 1}, {4096, 4096}, {fifo}, {hdr, standard}, 640, 480, 2, true, false, 2,
			{640, 480}, fifo, standard},
		{"neither offered", 2, 0, {1, 1}, {4096, 4096}, {fifo}, {other, hdr}, 640, 480, 2, true, false, 2, {640, 480},
			fifo, other},
	};
	for (const auto& row : rows)
	{
		madeUp = MadeUpSurface();
		madeUp.capabilities.minImageCount = row.minImages;
		madeUp.capabilities.maxImageCount = row.maxImages;
		madeUp.capabilities.minImageExtent = row.minExtent;
		madeUp.capabilities.maxImageExtent = row.maxExtent;
		madeUp.capabilities.currentTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
		madeUp.presentModes = row.modes;
		madeUp.formats = row.formats;
		swapchainRequests.clear();
		swapChain->Create(row.width, row.height, row.imageCount, row.vsync, row.hdr, false);
		ASSERT_EQ(swapchainRequests.size(), 1u) << row.what;
		const VkSwapchainCreateInfoKHR& request = swapchainRequests[0];
		EXPECT_EQ(request.minImageCount, row.images) << row.what;
		EXPECT_EQ(request.imageExtent.width, row.extent.width) << row.what;
		EXPECT_EQ(request.imageExtent.height, row.extent.height) << row.what;
		EXPECT_EQ(request.presentMode, row.mode) << row.what;
		EXPECT_EQ(request.imageFormat, row.format.format) << row.what;
		EXPECT_EQ(request.imageColorSpace, row.format.colorSpace) << row.what;
		EXPECT_EQ(request.imageSharingMode, VK_SHARING_MODE_EXCLUSIVE) << row.what;
		EXPECT_EQ(request.imageUsage, VkImageUsageFlags(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT)) << row.what;
		// A refused swap chain is no error: the owner tries again.
		EXPECT_TRUE(swapChain->Lost) << row.what;
		EXPECT_TRUE(swapChain->Images.empty()) << row.what;
	}

	// A minimised window: nothing is asked for, nothing is drawn.
	madeUp.capabilities.minImageExtent = {0, 0};
	swapchainRequests.clear();
	swapChain->Create(0, 0, 2, true, false, false);
	EXPECT_TRUE(swapchainRequests.empty());
	EXPECT_TRUE(swapChain->Lost);
	EXPECT_EQ(swapChain->AcquireImage(), -1);

	madeUp.presentModes.clear();
	EXPECT_EQ(ErrorOf([&] { swapChain->Create(640, 480, 2, true, false, false); }),
		"No surface present modes supported");
	madeUp.capabilitiesResult = VK_ERROR_SURFACE_LOST_KHR;
	EXPECT_EQ(ErrorOf([&] { swapChain->Create(640, 480, 2, true, false, false); }),
		"vkGetPhysicalDeviceSurfaceCapabilities2KHR failed");
}

TEST_F(SwapChainOnLavapipe, AcquireAndPresentResultsDecideWhetherTheSwapChainIsLost)
{
	MakeSwapChain();
	lavapipe::EntryPointSwap acquire(vkAcquireNextImageKHR, &AnsweredAcquire);
	lavapipe::EntryPointSwap present(vkQueuePresentKHR, &AnsweredPresent);
	const struct
	{
		VkResult result;
		int index;
		bool lost;
		const char* error;
	} acquires[] = {
		{VK_SUCCESS, 1, false, ""},
		{VK_SUBOPTIMAL_KHR, 1, false, ""},
		{VK_NOT_READY, -1, false, ""},
		{VK_TIMEOUT, -1, false, ""},
		{VK_ERROR_OUT_OF_DATE_KHR, -1, true, ""},
		{VK_ERROR_SURFACE_LOST_KHR, -1, false, "Failed to acquire next image!"},
	};
	for (const auto& row : acquires)
	{
		swapChain->Create(1920, 1080, 2, true, false, false);
		ASSERT_FALSE(swapChain->Lost);
		acquireResult = row.result;
		int index = -2;
		EXPECT_EQ(ErrorOf([&] { index = swapChain->AcquireImage(); }), row.error) << int(row.result);
		if (*row.error == 0)
		{
			EXPECT_EQ(index, row.index) << int(row.result);
		}
		EXPECT_EQ(swapChain->Lost, row.lost) << int(row.result);
	}

	const struct
	{
		VkResult result;
		bool lost;
		const char* error;
	} presents[] = {
		{VK_SUCCESS, false, ""},
		{VK_SUBOPTIMAL_KHR, false, ""},
		{VK_ERROR_OUT_OF_DATE_KHR, true, ""},
		{VK_ERROR_SURFACE_LOST_KHR, true, ""},
		{VK_ERROR_OUT_OF_HOST_MEMORY, false, "vkQueuePresentKHR failed: out of memory"},
		{VK_ERROR_OUT_OF_DEVICE_MEMORY, false, "vkQueuePresentKHR failed: out of memory"},
		{VK_ERROR_DEVICE_LOST, false, "vkQueuePresentKHR failed: device lost"},
		{VkResult(-13), false, "vkQueuePresentKHR failed"},
	};
	for (const auto& row : presents)
	{
		swapChain->Create(1920, 1080, 2, true, false, false);
		presentResult = row.result;
		EXPECT_EQ(ErrorOf([&] { swapChain->QueuePresent(0); }), row.error) << int(row.result);
		EXPECT_EQ(swapChain->Lost, row.lost) << int(row.result);
	}
}
