// The render device on lavapipe, made on a game window the way the video
// driver makes it: the start-up log and the state InitializeState sets, the
// console variables and vk_listdevices, the submission ring, frames on the
// screen, GPU timing, the hardware buffers and the stream data. The
// validation layer watches every test.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "platform/input.h"
#include "render/scene/render_stats.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/hardware_buffers.h"
#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/presentation.h"
#include "render/vulkan/render_device_fixture.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "support/print_capture.h"
#include "support/shader_archive.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

namespace
{

// What the first render device of the process printed when it was set up:
// the start-up log is printed once per process, by whichever test comes
// first.
std::string FirstSetUpText;
std::vector<std::pair<int, std::string>> FirstSetUpPieces;
bool FirstSetUpSeen = false;

class RenderDeviceOnLavapipe : public lavapipe::RenderDeviceTest
{
protected:
	void SetUp() override
	{
		OpenWindow(1920, 1080);
		if (HasFatalFailure())
			return;
		MakeDevice();
	}

	void TearDown() override
	{
		DropDevice();
		CloseWindow();
	}

	// The device made as the driver makes it, with what it printed.
	void MakeDevice()
	{
		PrintCapture printed;
		RenderDeviceTest::MakeDevice();
		setUpText = printed.Text();
		if (!FirstSetUpSeen)
		{
			FirstSetUpSeen = true;
			FirstSetUpText = printed.Text();
			for (size_t i = 0; i < printed.pieces.size(); i++)
				FirstSetUpPieces.emplace_back(printed.levels[i], printed.pieces[i]);
		}
	}

	VkCommandBufferManager* Commands() { return device->GetCommands(); }
	VkBufferManager* Buffers() { return device->GetBufferManager(); }

	std::string setUpText;
};

// Counts the copies recorded between buffers, and passes them on.
PFN_vkCmdCopyBuffer RealDeviceCopies = nullptr;
std::vector<VkDeviceSize> RecordedDeviceCopies;
void VKAPI_PTR CountedDeviceCopies(VkCommandBuffer commands, VkBuffer source, VkBuffer target, uint32_t count,
	const VkBufferCopy* regions)
{
	for (uint32_t i = 0; i < count; i++)
		RecordedDeviceCopies.push_back(regions[i].size);
	RealDeviceCopies(commands, source, target, count, regions);
}

VkResult VKAPI_PTR DeviceMapFails(VkDevice, VkDeviceMemory, VkDeviceSize, VkDeviceSize, VkMemoryMapFlags, void**)
{
	return VK_ERROR_MEMORY_MAP_FAILED;
}

TEST_F(RenderDeviceOnLavapipe, StartupLogAndStateDescribeTheDevice)
{
	const std::string name = device->DeviceName();
	for (const std::string& line : {"Vulkan device: \x1cI" + name + "\n", std::string("Vulkan device type: cpu\n"),
			 std::string("Vulkan version: 1.3.230 (api) 0.0.1 (driver)\n"),
			 std::string("The renderer runs on the CPU: textures are filtered without anisotropy.\n"),
			 std::string("Max. texture size: 16384\n"),
			 std::string("Max. uniform buffer range: 65536\n"),
			 std::string("Min. uniform buffer offset alignment: 16\n")})
		EXPECT_NE(FirstSetUpText.find(line), std::string::npos) << line << " in:\n" << FirstSetUpText;

	// The extensions go to the log file only: every piece of their line is
	// printed at the log level.
	bool extensionsSeen = false;
	bool inExtensions = false;
	for (const auto& [level, piece] : FirstSetUpPieces)
	{
		if (piece == "Vulkan extensions:")
			inExtensions = extensionsSeen = true;
		if (inExtensions)
		{
			EXPECT_EQ(level, PRINT_LOG) << piece;
		}
		if (piece == "\n")
			inExtensions = false;
	}
	EXPECT_TRUE(extensionsSeen);
	EXPECT_NE(FirstSetUpText.find(" VK_KHR_swapchain"), std::string::npos);

	EXPECT_EQ(device->capabilityFlags, 12);
	EXPECT_FLOAT_EQ(device->shaderLanguageVersion, 4.5f);
	EXPECT_EQ(device->uniformBufferAlignment, 16u);
	EXPECT_EQ(device->maxUniformBlockSize, 65536u);
	EXPECT_STREQ(device->vendorString, "Unknown");
	EXPECT_TRUE(device->IsVulkanDevice());
	EXPECT_EQ(device->BackendKind(), 1);
	EXPECT_NE(device->flatVertices, nullptr);
	EXPECT_NE(device->skyVertices, nullptr);
	EXPECT_NE(device->viewpoints, nullptr);
	EXPECT_NE(device->lights, nullptr);
	EXPECT_NE(device->bones, nullptr);
	EXPECT_NE(dynamic_cast<VkRenderStateMolten*>(device->RenderState()), nullptr);
	// The shared buffers remembered their binding points.
	EXPECT_NE(Buffers()->ViewpointDataBuffer, nullptr);
	EXPECT_NE(Buffers()->LightDataBuffer, nullptr);
	EXPECT_NE(Buffers()->BoneDataBuffer, nullptr);

	// A second device of the process prints none of the log.
	DropDevice();
	MakeDevice();
	EXPECT_EQ(setUpText.find("Vulkan device"), std::string::npos) << setUpText;
	EXPECT_EQ(setUpText.find("Max. texture size"), std::string::npos) << setUpText;
}

TEST_F(RenderDeviceOnLavapipe, ConsoleVariablesAndTheDeviceList)
{
	// As in the running game: commands run at once and settings call back.
	FBaseCVar::EnableCallbacks();
	gamestate = GS_LEVEL;
	PrintCapture printed;
	C_DoCommand("vk_listdevices");
	EXPECT_EQ(printed.Take(), "#0 - " + std::string(device->DeviceName()) + "\n");

	VulkanDevice* running = device->GetDevice();
	const std::string restart = "This won't take effect until Velmor is restarted.\n";
	C_DoCommand("vk_debug 0");
	EXPECT_EQ(printed.Take(), restart);
	C_DoCommand("vk_device 3");
	EXPECT_EQ(printed.Take(), restart);
	EXPECT_EQ(device->GetDevice(), running);
	vk_device = 0;
	printed.Take();

	struct Case
	{
		const char* name;
		bool archived;
	};
	for (const Case& c : {Case{"vk_submit_size", false}, Case{"vk_raytrace", true}, Case{"vk_debug", true},
			 Case{"vk_debug_callstack", true}, Case{"vk_device", true}, Case{"vk_hdr", true},
			 Case{"vk_exclusivefullscreen", true}})
	{
		FBaseCVar* variable = FindCVar(c.name, nullptr);
		ASSERT_NE(variable, nullptr) << c.name;
		EXPECT_EQ((variable->GetFlags() & CVarFlags::Archived) != 0, c.archived) << c.name;
	}

	CompatibleDeviceList.clear();
	C_DoCommand("vk_listdevices");
	EXPECT_EQ(printed.Take(), "");
	gamestate = GS_STARTUP;
}

TEST_F(RenderDeviceOnLavapipe, SubmissionRingSubmitsWhatIsOpenAndWaitsAtTheEnd)
{
	VkCommandBufferManager* commands = Commands();
	commands->WaitForCommands(false, false);
	ASSERT_EQ(commands->NextSubmit(), 0);

	// Nothing open: nothing submitted, the ring stays where it is.
	const int submits = commands->SubmitCount;
	commands->FlushCommands(false);
	EXPECT_EQ(commands->SubmitCount, submits);
	EXPECT_EQ(commands->NextSubmit(), 0);

	// Upload only: the transfer buffer goes, the draw buffer keeps recording.
	commands->GetTransferCommands();
	commands->GetDrawCommands();
	commands->FlushCommands(false, false, true);
	EXPECT_EQ(commands->SubmitCount, submits + 1);
	EXPECT_EQ(commands->NextSubmit(), 1);
	EXPECT_FALSE(commands->HasTransferCommands());
	EXPECT_TRUE(commands->HasDrawCommands());

	// An upload-only full wait frees the transfer deletions alone.
	auto retired = [&] {
		return BufferBuilder().Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY).Size(64).Create(
			device->GetDevice());
	};
	commands->TransferDeleteList()->AddSized(retired());
	commands->DrawDeleteList()->AddSized(retired());
	commands->WaitForCommands(false, true);
	EXPECT_EQ(commands->TransferDeleteList()->TotalBytes, 0u);
	EXPECT_EQ(commands->DrawDeleteList()->TotalBytes, 64u);
	EXPECT_EQ(commands->NextSubmit(), 0);
	EXPECT_TRUE(commands->HasDrawCommands());

	// Nine submissions: the ninth first waits for the first one's fence. The
	// full wait, with nothing left open, ends the semaphore chain with an
	// empty tenth submission (which waits for the second one's fence), then
	// waits once for all eight.
	int waits = commands->FenceWaitCount;
	for (int i = 0; i < 9; i++)
	{
		commands->GetDrawCommands();
		commands->FlushCommands(false);
		EXPECT_EQ(commands->FenceWaitCount, waits + (i == 8 ? 1 : 0)) << "submission " << i + 1;
	}
	EXPECT_EQ(commands->NextSubmit(), 9);
	commands->WaitForCommands(false, false);
	EXPECT_EQ(commands->FenceWaitCount, waits + 3);
	EXPECT_EQ(commands->NextSubmit(), 0);
	EXPECT_EQ(commands->DrawDeleteList()->TotalBytes, 0u);

	Frame();
	EXPECT_EQ(commands->NextSubmit(), 0);
	EXPECT_FALSE(commands->HasDrawCommands());
	EXPECT_FALSE(commands->HasTransferCommands());
}

int DestroyedFramebuffers = 0;
PFN_vkDestroyFramebuffer RealDestroyFramebuffer = nullptr;
void VKAPI_PTR CountedDestroyFramebuffer(VkDevice device, VkFramebuffer framebuffer, const VkAllocationCallbacks* allocator)
{
	DestroyedFramebuffers++;
	RealDestroyFramebuffer(device, framebuffer, allocator);
}

// The limiter's last wake-up, read when the frame is presented.
VulkanRenderDevice* PresentingDevice = nullptr;
PFN_vkQueuePresentKHR RealQueuePresent = nullptr;
std::vector<int64_t> LimiterTimeAtPresent;
VkResult VKAPI_PTR WatchedQueuePresent(VkQueue queue, const VkPresentInfoKHR* info)
{
	LimiterTimeAtPresent.push_back(PresentingDevice->lastFrameTime);
	return RealQueuePresent(queue, info);
}

TEST_F(RenderDeviceOnLavapipe, FramesArePresentedAndTheSwapChainFollowsTheWindow)
{
	VkFramebufferManager* framebuffers = device->GetFramebufferManager();
	for (int i = 0; i < 60; i++)
		Frame();
	EXPECT_EQ(framebuffers->SwapChainCreateCount, 1);
	EXPECT_EQ(framebuffers->SwapChain->ActualExtent.width, 1920u);
	EXPECT_EQ(framebuffers->SwapChain->ActualExtent.height, 1080u);
	EXPECT_FALSE(framebuffers->SwapChain->Lost);
	EXPECT_TRUE(framebuffers->SwapChain->PresentMode == VK_PRESENT_MODE_IMMEDIATE_KHR ||
		framebuffers->SwapChain->PresentMode == VK_PRESENT_MODE_MAILBOX_KHR);
	const size_t presentFramebuffers = framebuffers->PresentFramebuffers.size();
	EXPECT_GE(presentFramebuffers, 1u);
	EXPECT_LE(presentFramebuffers, framebuffers->SwapChain->Images.size());

	// The size reaches the device as the main loop's pump of the events
	// between frames takes the window's change.
	SDL_SetWindowSize(Priv::window, 1280, 720);
	for (int tries = 0; tries < 100 && device->GetClientWidth() != 1280; tries++)
	{
		SDL_Delay(10);
		I_GetEvent();
	}
	ASSERT_EQ(device->GetClientWidth(), 1280);
	DestroyedFramebuffers = 0;
	RealDestroyFramebuffer = vkDestroyFramebuffer;
	{
		lavapipe::EntryPointSwap<PFN_vkDestroyFramebuffer> watched(vkDestroyFramebuffer, CountedDestroyFramebuffer);
		Frame();
	}
	EXPECT_EQ(framebuffers->SwapChainCreateCount, 2);
	EXPECT_EQ(framebuffers->SwapChain->ActualExtent.width, 1280u);
	// The old framebuffers went before the new swap chain was made.
	EXPECT_EQ(DestroyedFramebuffers, int(presentFramebuffers));
	EXPECT_EQ(framebuffers->PresentFramebuffers.size(), 1u);
	Frame();
	EXPECT_EQ(framebuffers->SwapChainCreateCount, 2);

	// Without vsync the limiter runs before the frame is presented, with it
	// never.
	const int maxfps = vid_maxfps;
	const bool capfps = cl_capfps;
	vid_maxfps = 1000;
	cl_capfps = false;
	PresentingDevice = device.get();
	RealQueuePresent = vkQueuePresentKHR;
	{
		lavapipe::EntryPointSwap<PFN_vkQueuePresentKHR> swap(vkQueuePresentKHR, WatchedQueuePresent);
		device->lastFrameTime = 0;
		Frame();
		ASSERT_EQ(LimiterTimeAtPresent.size(), 1u);
		EXPECT_NE(LimiterTimeAtPresent[0], 0);

		device->SetVSync(true);
		device->lastFrameTime = 0;
		Frame();
		Frame();
		ASSERT_EQ(LimiterTimeAtPresent.size(), 3u);
		EXPECT_EQ(LimiterTimeAtPresent[2], 0);
		EXPECT_EQ(device->lastFrameTime, 0);
	}
	EXPECT_EQ(framebuffers->SwapChainCreateCount, 3);
	EXPECT_TRUE(framebuffers->SwapChain->PresentMode == VK_PRESENT_MODE_FIFO_KHR ||
		framebuffers->SwapChain->PresentMode == VK_PRESENT_MODE_FIFO_RELAXED_KHR);
	device->SetVSync(false);
	vid_maxfps = maxfps;
	cl_capfps = capfps;
}

TEST_F(RenderDeviceOnLavapipe, GpuTimingGroupsShowTheirMilliseconds)
{
	if (!device->GetDevice()->GraphicsTimeQueries)
		GTEST_SKIP() << "the device has no timestamp queries";
	VkCommandBufferManager* commands = Commands();

	// The statistics display keeps timing on frame by frame.
	GpuTimingKeepEnabled = true;
	Frame();
	ASSERT_TRUE(GpuTimingEnabled);

	GpuTimingKeepEnabled = true;
	device->BeginFrame();
	commands->PushGroup("a");
	commands->PopGroup();
	device->Update();
	EXPECT_TRUE(std::regex_match(GpuTimingText.GetChars(), std::regex("a=[0-9]+\\.[0-9]{2} ms\n")))
		<< GpuTimingText.GetChars();

	// Fifty groups use the hundred timestamps; one more is not recorded.
	GpuTimingKeepEnabled = true;
	device->BeginFrame();
	for (int i = 0; i < 50; i++)
	{
		commands->PushGroup("early");
		commands->PopGroup();
	}
	commands->PushGroup("late");
	commands->PopGroup();
	device->Update();
	const std::string text = GpuTimingText.GetChars();
	EXPECT_EQ(text.find("late"), std::string::npos) << text;
	size_t lines = 0;
	for (size_t at = text.find("early="); at != std::string::npos; at = text.find("early=", at + 1))
		lines++;
	EXPECT_EQ(lines, 50u);

	// Without the display the timing goes off after the next frame.
	EXPECT_FALSE(GpuTimingKeepEnabled);
	Frame();
	EXPECT_FALSE(GpuTimingEnabled);
	EXPECT_EQ(GpuTimingText, "");
}

TEST_F(RenderDeviceOnLavapipe, HardwareBuffersFillRetireLockAndMap)
{
	VkCommandBufferManager* commands = Commands();
	commands->WaitForCommands(false, false);
	RealDeviceCopies = vkCmdCopyBuffer;
	lavapipe::EntryPointSwap<PFN_vkCmdCopyBuffer> swap(vkCmdCopyBuffer, CountedDeviceCopies);
	RecordedDeviceCopies.clear();

	// An empty static upload: 16-byte buffers, the copy still recorded.
	std::unique_ptr<IVertexBuffer> vertices(device->CreateVertexBuffer());
	auto* buffer = dynamic_cast<VkHardwareBuffer*>(vertices.get());
	ASSERT_NE(buffer, nullptr);
	buffer->SetData(0, nullptr, BufferUsage_Static);
	EXPECT_EQ(buffer->Size(), 0u);
	ASSERT_NE(buffer->DeviceBuffer(), nullptr);
	ASSERT_NE(buffer->StagingBuffer(), nullptr);
	EXPECT_EQ(buffer->DeviceBuffer()->size, 16u);
	EXPECT_EQ(buffer->StagingBuffer()->size, 16u);
	EXPECT_EQ(RecordedDeviceCopies, std::vector<VkDeviceSize>{16});

	// A second upload retires both buffers, counting their bytes.
	const size_t drawBytes = commands->DrawDeleteList()->TotalBytes;
	const size_t transferBytes = commands->TransferDeleteList()->TotalBytes;
	const uint8_t bytes[32] = {1, 2, 3};
	buffer->SetData(32, bytes, BufferUsage_Stream);
	EXPECT_EQ(commands->DrawDeleteList()->TotalBytes, drawBytes + 16);
	EXPECT_EQ(commands->TransferDeleteList()->TotalBytes, transferBytes + 16);
	EXPECT_EQ(buffer->Size(), 32u);

	// Locked before any upload: CPU memory, then a static upload of 16 bytes.
	std::unique_ptr<IIndexBuffer> indices(device->CreateIndexBuffer());
	auto* locked = dynamic_cast<VkHardwareBuffer*>(indices.get());
	void* memory = locked->Lock(8);
	ASSERT_NE(memory, nullptr);
	EXPECT_EQ(locked->LockData().Size(), 16u);
	RecordedDeviceCopies.clear();
	locked->Unlock();
	EXPECT_EQ(locked->Memory(), nullptr);
	EXPECT_EQ(locked->Size(), 16u);
	EXPECT_EQ(locked->LockData().Size(), 0u);
	EXPECT_GE(locked->LockData().Max(), 16u);
	ASSERT_NE(locked->StagingBuffer(), nullptr);
	EXPECT_EQ(RecordedDeviceCopies, std::vector<VkDeviceSize>{16});

	// A persistent buffer stays mapped through Map and Unmap.
	std::unique_ptr<IDataBuffer> data(device->CreateDataBuffer(2, false, false));
	auto* persistent = dynamic_cast<VkHardwareBuffer*>(data.get());
	persistent->SetData(64, nullptr, BufferUsage_Persistent);
	void* mapped = persistent->Memory();
	ASSERT_NE(mapped, nullptr);
	persistent->Map();
	persistent->Unmap();
	EXPECT_EQ(persistent->Memory(), mapped);

	commands->WaitForCommands(false, false);
}

TEST_F(RenderDeviceOnLavapipe, RememberedDataBuffersFollowTheirBindingPoints)
{
	VkBufferManager* buffers = Buffers();
	const std::vector<VkHardwareDataBuffer*> before = {buffers->ViewpointDataBuffer, buffers->LightDataBuffer,
		buffers->ShadowNodesDataBuffer, buffers->ShadowLinesDataBuffer, buffers->ShadowLightsDataBuffer,
		buffers->BoneDataBuffer};
	auto remembered = [&] {
		return std::vector<VkHardwareDataBuffer*>{buffers->ViewpointDataBuffer, buffers->LightDataBuffer,
			buffers->ShadowNodesDataBuffer, buffers->ShadowLinesDataBuffer, buffers->ShadowLightsDataBuffer,
			buffers->BoneDataBuffer};
	};

	for (int point : {-1, 0, 2, 8})
	{
		delete device->CreateDataBuffer(point, false, false);
		EXPECT_EQ(remembered(), before) << "binding point " << point;
	}

	struct Case
	{
		int point;
		VkHardwareDataBuffer* VkBufferManager::*member;
	};
	for (const Case& c : {Case{1, &VkBufferManager::LightDataBuffer}, Case{3, &VkBufferManager::ViewpointDataBuffer},
			 Case{4, &VkBufferManager::ShadowNodesDataBuffer}, Case{5, &VkBufferManager::ShadowLinesDataBuffer},
			 Case{6, &VkBufferManager::ShadowLightsDataBuffer}, Case{7, &VkBufferManager::BoneDataBuffer}})
	{
		IDataBuffer* made = device->CreateDataBuffer(c.point, true, true);
		EXPECT_EQ(static_cast<IDataBuffer*>(buffers->*c.member), made) << "binding point " << c.point;
		delete made;
		EXPECT_EQ(buffers->*c.member, nullptr) << "binding point " << c.point;
	}
}

TEST_F(RenderDeviceOnLavapipe, BadRangesAndFailedMappingsChangeNothing)
{
	VkCommandBufferManager* commands = Commands();
	commands->WaitForCommands(false, false);
	RealDeviceCopies = vkCmdCopyBuffer;
	lavapipe::EntryPointSwap<PFN_vkCmdCopyBuffer> swap(vkCmdCopyBuffer, CountedDeviceCopies);

	// A smaller size keeps what fits of the old contents.
	std::unique_ptr<IDataBuffer> data(device->CreateDataBuffer(-1, true, true));
	auto* persistent = dynamic_cast<VkHardwareBuffer*>(data.get());
	persistent->SetData(4096, nullptr, BufferUsage_Persistent);
	auto* bytes = static_cast<uint8_t*>(persistent->Memory());
	for (int i = 0; i < 4096; i++)
		bytes[i] = uint8_t(i * 7);
	RecordedDeviceCopies.clear();
	persistent->Resize(1024);
	EXPECT_EQ(RecordedDeviceCopies, std::vector<VkDeviceSize>{1024});
	EXPECT_EQ(persistent->Size(), 1024u);
	ASSERT_NE(persistent->Memory(), nullptr);
	bytes = static_cast<uint8_t*>(persistent->Memory());
	int differing = 0;
	for (int i = 0; i < 1024; i++)
		differing += bytes[i] != uint8_t(i * 7);
	EXPECT_EQ(differing, 0);

	// A range past the end is refused; an empty one records nothing.
	std::unique_ptr<IVertexBuffer> vertices(device->CreateVertexBuffer());
	auto* mappable = dynamic_cast<VkHardwareBuffer*>(vertices.get());
	std::vector<uint8_t> contents(4096, 0x5A);
	mappable->SetData(4096, contents.data(), BufferUsage_Mappable);
	const std::vector<uint8_t> patch(200, 0xA5);
	EXPECT_THROW(mappable->SetSubData(4000, 200, patch.data()), CVulkanError);
	EXPECT_THROW(mappable->SetSubData(size_t(-1), 2, patch.data()), CVulkanError);
	mappable->Map();
	ASSERT_NE(mappable->Memory(), nullptr);
	EXPECT_EQ(memcmp(mappable->Memory(), contents.data(), contents.size()), 0);
	mappable->Unmap();

	std::unique_ptr<IIndexBuffer> indices(device->CreateIndexBuffer());
	indices->SetData(64, contents.data(), BufferUsage_Static);
	RecordedDeviceCopies.clear();
	indices->SetSubData(64, 0, patch.data());
	indices->SetSubData(16, 0, patch.data());
	EXPECT_TRUE(RecordedDeviceCopies.empty());
	indices->SetSubData(16, 8, patch.data());
	EXPECT_EQ(RecordedDeviceCopies, std::vector<VkDeviceSize>{8});

	// A mapping that fails is an error, and nothing is written through it.
	{
		lavapipe::EntryPointSwap<PFN_vkMapMemory> failing(vkMapMemory, DeviceMapFails);
		std::unique_ptr<IDataBuffer> unmappable(device->CreateDataBuffer(-1, false, false));
		EXPECT_THROW(unmappable->SetData(256, contents.data(), BufferUsage_Persistent), CVulkanError);
		EXPECT_EQ(unmappable->Memory(), nullptr);
		std::unique_ptr<IDataBuffer> staged(device->CreateDataBuffer(-1, false, false));
		RecordedDeviceCopies.clear();
		EXPECT_THROW(staged->SetData(256, contents.data(), BufferUsage_Static), CVulkanError);
		EXPECT_TRUE(RecordedDeviceCopies.empty());
	}
	commands->WaitForCommands(false, false);
}

TEST_F(RenderDeviceOnLavapipe, StreamBuffersHandOutBlocksUntilFull)
{
	VkStreamBuffer* stream = Buffers()->DataStreamBuffer.get();
	ASSERT_EQ(stream->BlockSize(), 65280u);
	ASSERT_EQ(stream->UniformBuffer()->Size(), 65280u * 300);
	stream->Reset();
	for (uint32_t k = 1; k <= 298; k++)
		ASSERT_EQ(stream->NextStreamDataBlock(), 65280u * k);
	EXPECT_EQ(stream->NextStreamDataBlock(), 0xFFFFFFFFu);
	EXPECT_EQ(stream->mOffset, 0u);
	EXPECT_EQ(stream->NextStreamDataBlock(), 65280u);

	// 170 records to a block; the 171st write starts the next block.
	VkStreamBufferWriter writer(Buffers());
	writer.Reset();
	StreamData record = {};
	record.timer = 2.5f;
	for (int i = 0; i < 170; i++)
	{
		ASSERT_TRUE(writer.Write(record));
		ASSERT_EQ(writer.StreamDataOffset(), 65280u) << "record " << i;
	}
	record.timer = 7.0f;
	ASSERT_TRUE(writer.Write(record));
	EXPECT_EQ(writer.StreamDataOffset(), 2 * 65280u);
	EXPECT_EQ(writer.DataIndex(), 0u);
	const auto* memory = static_cast<const uint8_t*>(stream->UniformBuffer()->Memory());
	StreamData written;
	memcpy(&written, memory + 2 * 65280, sizeof(written));
	EXPECT_EQ(written.timer, 7.0f);
	memcpy(&written, memory + 65280 + 169 * sizeof(StreamData), sizeof(written));
	EXPECT_EQ(written.timer, 2.5f);

	// The same matrices twice take one block, and again one after a reset.
	VkStreamBuffer* matrices = Buffers()->MatrixStreamBuffer.get();
	VkMatrixBufferWriter matrixWriter(Buffers());
	matrixWriter.Reset();
	float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
	VSMatrix model(values);
	VSMatrix texture;
	ASSERT_TRUE(matrixWriter.Write(model, true, texture, false));
	const uint32_t first = matrixWriter.Offset();
	EXPECT_EQ(first, matrices->BlockSize());
	ASSERT_TRUE(matrixWriter.Write(model, true, texture, false));
	EXPECT_EQ(matrixWriter.Offset(), first);
	MatricesUBO block;
	memcpy(&block, static_cast<const uint8_t*>(matrices->UniformBuffer()->Memory()) + first, sizeof(block));
	EXPECT_EQ(block.ModelMatrix.get()[12], 3.0f);
	EXPECT_EQ(block.TextureMatrix.get()[0], 1.0f);
	EXPECT_EQ(block.TextureMatrix.get()[1], 0.0f);
	matrixWriter.Reset();
	ASSERT_TRUE(matrixWriter.Write(model, true, texture, false));
	EXPECT_EQ(matrixWriter.Offset(), first);
	values[12] = 4.0f;
	model.loadMatrix(values);
	ASSERT_TRUE(matrixWriter.Write(model, true, texture, false));
	EXPECT_EQ(matrixWriter.Offset(), 2 * first);
}

TEST_F(RenderDeviceOnLavapipe, FanIndicesTurnFansIntoTriangles)
{
	auto* fan = dynamic_cast<VkHardwareBuffer*>(Buffers()->FanToTrisIndexBuffer.get());
	ASSERT_NE(fan, nullptr);
	ASSERT_EQ(fan->Size(), 2994u * 4);
	ASSERT_NE(fan->StagingBuffer(), nullptr);
	const auto* indices = static_cast<const uint32_t*>(fan->StagingBuffer()->Map(0, fan->Size()));
	ASSERT_NE(indices, nullptr);
	int wrong = 0;
	for (uint32_t t = 0; t < 998; t++)
		wrong += indices[3 * t] != 0 || indices[3 * t + 1] != t + 1 || indices[3 * t + 2] != t + 2;
	EXPECT_EQ(wrong, 0);
	EXPECT_EQ(indices[3], 0u);
	EXPECT_EQ(indices[4], 2u);
	EXPECT_EQ(indices[5], 3u);
	fan->StagingBuffer()->Unmap();
}

} // namespace
