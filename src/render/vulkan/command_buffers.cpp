#include "render/vulkan/command_buffers.h"

#include <algorithm>
#include <cinttypes>

#include "draw2d/frame_time_split.h"
#include "render/scene/render_stats.h"
#include "render/vulkan/presentation.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/pipeline_builders.h"

int SubmittedCommandBufferCount = 0;

DeletionList::~DeletionList()
{
	// Command buffers first: they may still reference everything else.
	auto clear = [](auto& list) {
		while (!list.empty())
			list.pop_back();
	};
	clear(CommandBuffers);
	clear(ShaderModules);
	clear(DescriptorSets);
	clear(DescriptorPools);
	clear(AccelerationStructures);
	clear(Framebuffers);
	clear(ImageViews);
	clear(Images);
	clear(Samplers);
	clear(Buffers);
}

VkCommandBufferManager::VkCommandBufferManager(VulkanRenderDevice* fb)
	: mTransferDeletions(std::make_unique<DeletionList>()), mDrawDeletions(std::make_unique<DeletionList>()), fb(fb)
{
	VulkanDevice* device = fb->GetDevice();
	mCommandPool = CommandPoolBuilder().QueueFamily(device->GraphicsFamily).DebugName("mCommandPool").Create(device);

	for (auto& semaphore : mSubmitSemaphores)
		semaphore = SemaphoreBuilder().Create(device);

	for (int i = 0; i < SubmitRingSize; i++)
	{
		mSubmitFences[i] = FenceBuilder().Create(device);
		mSubmitFenceHandles[i] = mSubmitFences[i]->fence;
	}

	if (device->GraphicsTimeQueries)
	{
		mTimestampQueryPool =
			QueryPoolBuilder().QueryType(VK_QUERY_TYPE_TIMESTAMP, MaxTimestampQueries).Create(device);
		GetDrawCommands()->resetQueryPool(mTimestampQueryPool->pool, 0, MaxTimestampQueries);
	}
}

VkCommandBufferManager::~VkCommandBufferManager()
{
	mTimingGroups.clear();
	mGroupStack.clear();
	mTimestampQueryPool.reset();
	for (auto& fence : mSubmitFences)
		fence.reset();
	for (auto& semaphore : mSubmitSemaphores)
		semaphore.reset();
	mDrawCommands.reset();
	mTransferCommands.reset();
	mCommandPool.reset();
	mDrawDeletions.reset();
	mTransferDeletions.reset();
}

namespace
{

std::unique_ptr<VulkanCommandBuffer> BeginCommands(VulkanCommandPool* pool, VulkanDevice* device, const char* name)
{
	std::unique_ptr<VulkanCommandBuffer> commands = pool->allocateBuffer();
	if (!commands)
		VulkanError("Could not create command buffer");
	commands->SetDebugName(name);
	commands->begin();
	return commands;
}

} // namespace

VulkanCommandBuffer* VkCommandBufferManager::GetTransferCommands()
{
	if (!mTransferCommands)
		mTransferCommands =
			BeginCommands(mCommandPool.get(), fb->GetDevice(), "VulkanRenderDevice.mTransferCommands");
	return mTransferCommands.get();
}

VulkanCommandBuffer* VkCommandBufferManager::GetDrawCommands()
{
	if (!mDrawCommands)
		mDrawCommands = BeginCommands(mCommandPool.get(), fb->GetDevice(), "VulkanRenderDevice.mDrawCommands");
	return mDrawCommands.get();
}

void VkCommandBufferManager::BeginFrame()
{
	if (mNextTimestampQuery > 0)
	{
		GetDrawCommands()->resetQueryPool(mTimestampQueryPool->pool, 0, uint32_t(mNextTimestampQuery));
		mNextTimestampQuery = 0;
	}
}

void VkCommandBufferManager::FlushCommands(VulkanCommandBuffer** buffers, size_t count, bool finish, bool lastsubmit)
{
	const int ringIndex = mNextSubmit % SubmitRingSize;
	VulkanDevice* device = fb->GetDevice();

	if (mNextSubmit >= SubmitRingSize)
	{
		FenceWaitCount++;
		vkWaitForFences(device->Device, 1, &mSubmitFenceHandles[ringIndex], VK_TRUE, UINT64_MAX);
		vkResetFences(device->Device, 1, &mSubmitFenceHandles[ringIndex]);
	}

	QueueSubmit submit;
	for (size_t i = 0; i < count; i++)
		submit.AddCommandBuffer(buffers[i]);

	if (mNextSubmit > 0)
		submit.AddWait(VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
			mSubmitSemaphores[(mNextSubmit - 1) % SubmitRingSize].get());

	// The first submission after the acquisition waits for the image: a
	// frame drawn straight into it may be submitted before the frame ends.
	VkFramebufferManager* framebuffers = fb->GetFramebufferManager();
	if (framebuffers->TakeImageAvailableWait())
		submit.AddWait(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			framebuffers->SwapChainImageAvailableSemaphore.get());
	if (finish && framebuffers->AcquiredImageIndex != -1)
		submit.AddSignal(framebuffers->RenderFinishedSemaphore.get());

	if (!lastsubmit)
		submit.AddSignal(mSubmitSemaphores[ringIndex].get());

	submit.Execute(device, device->GraphicsQueue, mSubmitFences[ringIndex].get());
	mChainOpen = !lastsubmit;
	SubmitCount++;
	mNextSubmit++;
}

void VkCommandBufferManager::FlushCommands(bool finish, bool lastsubmit, bool uploadOnly)
{
	if (!uploadOnly)
		fb->GetRenderState()->EndRenderPass();

	if (!mTransferCommands && (uploadOnly || !mDrawCommands))
	{
		// The last submission signalled its ring semaphore for a successor
		// that never came: a final empty submission waits for it, or the
		// semaphore would still be signalled when the ring comes round to it.
		if (lastsubmit && mChainOpen)
			FlushCommands(nullptr, 0, finish, true);
		return;
	}

	VulkanCommandBuffer* commands[2];
	size_t count = 0;

	if (mTransferCommands)
	{
		mTransferCommands->end();
		commands[count++] = mTransferCommands.get();
		mTransferDeletions->Add(std::move(mTransferCommands));
	}

	if (!uploadOnly && mDrawCommands)
	{
		mDrawCommands->end();
		commands[count++] = mDrawCommands.get();
		mDrawDeletions->Add(std::move(mDrawCommands));
	}

	FlushCommands(commands, count, finish, lastsubmit);

	SubmittedCommandBufferCount += int(count);
}

void VkCommandBufferManager::WaitForCommands(bool finish, bool uploadOnly)
{
	if (finish)
	{
		finishTime.Reset();
		finishTime.Clock();
		{
			FFramePartScope present(EFramePart::Present);
			fb->GetFramebufferManager()->AcquireImage();
		}
		FlushCommands(true, true, uploadOnly);
		FFramePartScope present(EFramePart::Present);
		if (!fb->mVSync)
			fb->FPSLimit();
		fb->GetFramebufferManager()->QueuePresent();
	}
	else
	{
		FlushCommands(false, true, uploadOnly);
	}

	const int count = std::min(mNextSubmit, int32_t(SubmitRingSize));
	if (count > 0)
	{
		VulkanDevice* device = fb->GetDevice();
		FenceWaitCount++;
		vkWaitForFences(device->Device, uint32_t(count), mSubmitFenceHandles, VK_TRUE, UINT64_MAX);
		vkResetFences(device->Device, uint32_t(count), mSubmitFenceHandles);
	}

	DeleteFrameObjects(uploadOnly);
	mNextSubmit = 0;

	if (finish)
	{
		finishTime.Unclock();
		commandBufferCount = SubmittedCommandBufferCount;
		SubmittedCommandBufferCount = 0;
	}
}

void VkCommandBufferManager::DeleteFrameObjects(bool uploadOnly)
{
	mTransferDeletions = std::make_unique<DeletionList>();
	if (!uploadOnly)
		mDrawDeletions = std::make_unique<DeletionList>();
}

void VkCommandBufferManager::PushGroup(const FString& name)
{
	if (!GpuTimingEnabled || !fb->GetDevice()->GraphicsTimeQueries || mNextTimestampQuery >= MaxTimestampQueries)
		return;

	TimingGroup group;
	group.name = name;
	group.start = uint32_t(mNextTimestampQuery++);
	group.end = 0;
	GetDrawCommands()->writeTimestamp(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, mTimestampQueryPool->pool,
		group.start);
	mGroupStack.push_back(mTimingGroups.size());
	mTimingGroups.push_back(group);
}

void VkCommandBufferManager::PopGroup()
{
	if (!GpuTimingEnabled || mGroupStack.empty())
		return;

	TimingGroup& group = mTimingGroups[mGroupStack.back()];
	mGroupStack.pop_back();

	if (mNextTimestampQuery < MaxTimestampQueries && fb->GetDevice()->GraphicsTimeQueries)
	{
		group.end = uint32_t(mNextTimestampQuery++);
		GetDrawCommands()->writeTimestamp(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, mTimestampQueryPool->pool,
			group.end);
	}
}

void VkCommandBufferManager::UpdateGpuStats()
{
	uint64_t timestamps[MaxTimestampQueries];
	if (mNextTimestampQuery > 0)
	{
		const VkResult result = vkGetQueryPoolResults(fb->GetDevice()->Device, mTimestampQueryPool->pool, 0,
			uint32_t(mNextTimestampQuery), sizeof(uint64_t) * size_t(mNextTimestampQuery), timestamps,
			sizeof(uint64_t), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
		VulkanCheckResult(result, "vkGetQueryPoolResults failed");
	}

	GpuTimingText = "";
	const double period = fb->GetDevice()->PhysicalDevice.Properties.Core.limits.timestampPeriod;
	for (const TimingGroup& group : mTimingGroups)
	{
		if (group.end <= group.start)
			continue;
		const uint64_t start = timestamps[group.start];
		const uint64_t end = timestamps[group.end];
		const double ticks = end > start ? double(end - start) : 0.0;
		const double milliseconds = period * 1e-6 * ticks;
		GpuTimingText.AppendFormat("%s=%04.2f ms\n", group.name.GetChars(), milliseconds);
	}

	mTimingGroups.clear();
	mGroupStack.clear();

	GpuTimingEnabled = GpuTimingKeepEnabled;
	GpuTimingKeepEnabled = false;
}
