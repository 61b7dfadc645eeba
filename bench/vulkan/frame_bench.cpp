// The end of an empty frame on the Vulkan render device (no 2D, no scene:
// the present pass, one submission, presentation and the full wait) at
// 1920 x 1080, against a bare loop on the same device and swap chain that
// acquires an image, clears it in a render pass, submits, presents and
// waits. Runs under an X server (xvfb-run -s "-screen 0 1920x1080x24") with
// a Vulkan driver (lavapipe: VK_ICD_FILENAMES); skipped without them.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <map>
#include <memory>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "render/vulkan/presentation.h"
#include "bench_device.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "utility/engine_errors.h"

namespace
{

void EmptyFrameUpdate(benchmark::State& state)
{
	VulkanRenderDevice* device = Device();
	if (device == nullptr)
	{
		state.SkipWithError("no Vulkan window or device (an X server and a Vulkan driver are needed)");
		return;
	}
	for (int i = 0; i < 30; i++)
	{
		device->BeginFrame();
		device->Update();
	}
	for (auto _ : state)
	{
		device->BeginFrame();
		device->Update();
	}
}
BENCHMARK(EmptyFrameUpdate)->Iterations(300)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BareAcquireClearPresent(benchmark::State& state)
{
	VulkanRenderDevice* renderDevice = Device();
	if (renderDevice == nullptr)
	{
		state.SkipWithError("no Vulkan window or device (an X server and a Vulkan driver are needed)");
		return;
	}
	// The device's first frame makes the swap chain for the window.
	renderDevice->BeginFrame();
	renderDevice->Update();
	VulkanDevice* device = renderDevice->GetDevice();
	VulkanSwapChain* swapChain = renderDevice->GetFramebufferManager()->SwapChain.get();
	auto pool = CommandPoolBuilder().QueueFamily(device->GraphicsFamily).Create(device);
	auto acquired = SemaphoreBuilder().Create(device);
	auto finished = SemaphoreBuilder().Create(device);
	auto fence = FenceBuilder().Create(device);
	auto renderPass = RenderPassBuilder()
		.AddAttachment(swapChain->Format.format, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR,
			VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR)
		.AddSubpass()
		.AddSubpassColorAttachmentRef(0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL)
		.AddExternalSubpassDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)
		.Create(device);
	std::map<int, std::unique_ptr<VulkanFramebuffer>> framebuffers;

	auto frame = [&] {
		const int index = swapChain->AcquireImage(acquired.get());
		std::unique_ptr<VulkanCommandBuffer> commands = pool->allocateBuffer();
		commands->begin();
		if (index >= 0)
		{
			auto& framebuffer = framebuffers[index];
			if (!framebuffer)
				framebuffer = FramebufferBuilder()
					.RenderPass(renderPass.get())
					.AddAttachment(swapChain->Views[size_t(index)].get())
					.Size(int(swapChain->ActualExtent.width), int(swapChain->ActualExtent.height))
					.Create(device);
			VkClearValue clear = {};
			VkRenderPassBeginInfo begin = {};
			begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
			begin.renderPass = renderPass->renderPass;
			begin.framebuffer = framebuffer->framebuffer;
			begin.renderArea.extent = swapChain->ActualExtent;
			begin.clearValueCount = 1;
			begin.pClearValues = &clear;
			commands->beginRenderPass(&begin, VK_SUBPASS_CONTENTS_INLINE);
			commands->endRenderPass();
		}
		commands->end();
		QueueSubmit submit;
		submit.AddCommandBuffer(commands.get());
		if (index >= 0)
		{
			submit.AddWait(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, acquired.get());
			submit.AddSignal(finished.get());
		}
		submit.Execute(device, device->GraphicsQueue, fence.get());
		if (index >= 0)
			swapChain->QueuePresent(index, finished.get());
		vkWaitForFences(device->Device, 1, &fence->fence, VK_TRUE, UINT64_MAX);
		vkResetFences(device->Device, 1, &fence->fence);
	};

	for (int i = 0; i < 30; i++)
		frame();
	for (auto _ : state)
		frame();
	vkDeviceWaitIdle(device->Device);
}
BENCHMARK(BareAcquireClearPresent)->Iterations(300)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace
