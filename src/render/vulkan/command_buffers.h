#pragma once
// Recording, submission and deferred deletion. Every part of the backend
// records into the open transfer or draw command buffer and hands objects it
// retires to a deletion list; only this manager submits and waits. The frame
// ends with a full wait, so nothing is in flight between frames and the
// deletion lists can then be emptied safely.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/vulkan/wrapper/objects.h"
#include "utility/fstring.h"

class VulkanRenderDevice;

// Objects the GPU may still use. Destroyed together, command buffers first
// (they reference the rest), buffers last, each list newest first.
class DeletionList
{
public:
	DeletionList() = default;
	~DeletionList();
	DeletionList(const DeletionList&) = delete;
	DeletionList& operator=(const DeletionList&) = delete;

	void Add(std::unique_ptr<VulkanBuffer> object)
	{
		if (object)
			Buffers.push_back(std::move(object));
	}
	void Add(std::unique_ptr<VulkanSampler> object) { Append(Samplers, std::move(object)); }
	void Add(std::unique_ptr<VulkanImage> object) { Append(Images, std::move(object)); }
	void Add(std::unique_ptr<VulkanImageView> object) { Append(ImageViews, std::move(object)); }
	void Add(std::unique_ptr<VulkanFramebuffer> object) { Append(Framebuffers, std::move(object)); }
	void Add(std::unique_ptr<VulkanAccelerationStructure> object) { Append(AccelerationStructures, std::move(object)); }
	void Add(std::unique_ptr<VulkanDescriptorPool> object) { Append(DescriptorPools, std::move(object)); }
	void Add(std::unique_ptr<VulkanDescriptorSet> object) { Append(DescriptorSets, std::move(object)); }
	void Add(std::unique_ptr<VulkanShader> object) { Append(ShaderModules, std::move(object)); }
	void Add(std::unique_ptr<VulkanCommandBuffer> object) { Append(CommandBuffers, std::move(object)); }
	// A buffer of the hardware-buffer or texture code: its size is counted.
	void AddSized(std::unique_ptr<VulkanBuffer> object)
	{
		if (object)
		{
			TotalBytes += size_t(object->size);
			Buffers.push_back(std::move(object));
		}
	}

	std::vector<std::unique_ptr<VulkanBuffer>> Buffers;
	std::vector<std::unique_ptr<VulkanSampler>> Samplers;
	std::vector<std::unique_ptr<VulkanImage>> Images;
	std::vector<std::unique_ptr<VulkanImageView>> ImageViews;
	std::vector<std::unique_ptr<VulkanFramebuffer>> Framebuffers;
	std::vector<std::unique_ptr<VulkanAccelerationStructure>> AccelerationStructures;
	std::vector<std::unique_ptr<VulkanDescriptorPool>> DescriptorPools;
	std::vector<std::unique_ptr<VulkanDescriptorSet>> DescriptorSets;
	std::vector<std::unique_ptr<VulkanShader>> ShaderModules;
	std::vector<std::unique_ptr<VulkanCommandBuffer>> CommandBuffers;
	size_t TotalBytes = 0;

private:
	template<typename T>
	static void Append(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> object)
	{
		if (object)
			list.push_back(std::move(object));
	}
};

// Command buffers handed to the queue since the last frame ended; the
// render statistics show it once per frame.
extern int SubmittedCommandBufferCount;

class VkCommandBufferManager
{
public:
	explicit VkCommandBufferManager(VulkanRenderDevice* fb);
	~VkCommandBufferManager();
	VkCommandBufferManager(const VkCommandBufferManager&) = delete;
	VkCommandBufferManager& operator=(const VkCommandBufferManager&) = delete;

	VulkanCommandBuffer* GetTransferCommands();
	VulkanCommandBuffer* GetDrawCommands();

	void BeginFrame();
	void FlushCommands(bool finish, bool lastsubmit = false, bool uploadOnly = false);
	void WaitForCommands(bool finish, bool uploadOnly);
	void DeleteFrameObjects(bool uploadOnly = false);

	void PushGroup(const FString& name);
	void PopGroup();
	void UpdateGpuStats();

	DeletionList* TransferDeleteList() { return mTransferDeletions.get(); }
	DeletionList* DrawDeleteList() { return mDrawDeletions.get(); }

	int NextSubmit() const { return mNextSubmit; }
	bool HasTransferCommands() const { return mTransferCommands != nullptr; }
	bool HasDrawCommands() const { return mDrawCommands != nullptr; }

	// Counts of the calls that block the CPU and of the queue submissions,
	// since the manager was made; the tests read them.
	int FenceWaitCount = 0;
	int SubmitCount = 0;

	static constexpr int MaxTimestampQueries = 100;
	static constexpr int SubmitRingSize = 8;

private:
	void FlushCommands(VulkanCommandBuffer** buffers, size_t count, bool finish, bool lastsubmit);

	struct TimingGroup
	{
		FString name;
		uint32_t start = 0;
		uint32_t end = 0;
	};

	std::unique_ptr<DeletionList> mTransferDeletions;
	std::unique_ptr<DeletionList> mDrawDeletions;
	VulkanRenderDevice* fb = nullptr;
	std::unique_ptr<VulkanCommandPool> mCommandPool;
	std::unique_ptr<VulkanCommandBuffer> mTransferCommands;
	std::unique_ptr<VulkanCommandBuffer> mDrawCommands;
	std::unique_ptr<VulkanSemaphore> mSubmitSemaphores[SubmitRingSize];
	std::unique_ptr<VulkanFence> mSubmitFences[SubmitRingSize];
	VkFence mSubmitFenceHandles[SubmitRingSize] = {};
	int32_t mNextSubmit = 0;
	// The last submission signalled a ring semaphore nothing has waited for.
	bool mChainOpen = false;
	std::unique_ptr<VulkanQueryPool> mTimestampQueryPool;
	int32_t mNextTimestampQuery = 0;
	std::vector<size_t> mGroupStack;
	std::vector<TimingGroup> mTimingGroups;
};
