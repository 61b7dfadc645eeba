#pragma once
// The owning wrappers of the Vulkan object library. Each holds one handle
// and the device it was made on, is made only by its builder (command
// buffers and descriptor sets by their pools), is never copied, and destroys
// or frees its handle once, when its owner lets it go. Objects the GPU may
// still use go to the render device's deletion lists instead.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/vulkan/wrapper/device.h"

// Names a new object when a debug name is set; the builders' last step.
template<typename Wrapper>
std::unique_ptr<Wrapper> WithDebugName(std::unique_ptr<Wrapper> object, const char* debugName)
{
	if (debugName != nullptr)
		object->SetDebugName(debugName);
	return object;
}

class VulkanImage
{
public:
	// An image without an allocation belongs to someone else (a swap
	// chain's) and is left alone at destruction.
	VulkanImage(VulkanDevice* device, VkImage image, VmaAllocation allocation, int width, int height,
		int mipLevels, int layerCount);
	~VulkanImage();
	VulkanImage(const VulkanImage&) = delete;
	VulkanImage& operator=(const VulkanImage&) = delete;

	void SetDebugName(const char* name);

	VkImage image = VK_NULL_HANDLE;
	int width = 0;
	int height = 0;
	int mipLevels = 1;
	int layerCount = 1;
	VulkanDevice* device = nullptr;
	VmaAllocation allocation = nullptr;
};

class VulkanImageView
{
public:
	VulkanImageView(VulkanDevice* device, VkImageView view);
	~VulkanImageView();
	VulkanImageView(const VulkanImageView&) = delete;
	VulkanImageView& operator=(const VulkanImageView&) = delete;

	void SetDebugName(const char* name);

	VkImageView view = VK_NULL_HANDLE;
	VulkanDevice* device = nullptr;
};

class VulkanSampler
{
public:
	VulkanSampler(VulkanDevice* device, VkSampler sampler);
	~VulkanSampler();
	VulkanSampler(const VulkanSampler&) = delete;
	VulkanSampler& operator=(const VulkanSampler&) = delete;

	void SetDebugName(const char* name);

	VkSampler sampler = VK_NULL_HANDLE;
	VulkanDevice* device = nullptr;
};

class VulkanBuffer
{
public:
	VulkanBuffer(VulkanDevice* device, VkBuffer buffer, VmaAllocation allocation, VkDeviceSize size);
	~VulkanBuffer();
	VulkanBuffer(const VulkanBuffer&) = delete;
	VulkanBuffer& operator=(const VulkanBuffer&) = delete;

	void SetDebugName(const char* name);

	// The whole allocation mapped, plus offset; null when it cannot be
	// mapped. Each Map is matched by one Unmap.
	void* Map(VkDeviceSize offset, VkDeviceSize size);
	void Unmap();

	VulkanDevice* device = nullptr;
	VkBuffer buffer = VK_NULL_HANDLE;
	VmaAllocation allocation = nullptr;
	VkDeviceSize size = 0;
};

class VulkanAccelerationStructure
{
public:
	VulkanAccelerationStructure(VulkanDevice* device, VkAccelerationStructureKHR accelstruct);
	~VulkanAccelerationStructure();
	VulkanAccelerationStructure(const VulkanAccelerationStructure&) = delete;
	VulkanAccelerationStructure& operator=(const VulkanAccelerationStructure&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VkAccelerationStructureKHR accelstruct = VK_NULL_HANDLE;
};

class VulkanShader
{
public:
	VulkanShader(VulkanDevice* device, VkShaderModule module);
	~VulkanShader();
	VulkanShader(const VulkanShader&) = delete;
	VulkanShader& operator=(const VulkanShader&) = delete;

	void SetDebugName(const char* name);

	VkShaderModule module = VK_NULL_HANDLE;
	VulkanDevice* device = nullptr;
};

class VulkanCommandBuffer;

class VulkanCommandPool
{
public:
	VulkanCommandPool(VulkanDevice* device, VkCommandPool pool);
	~VulkanCommandPool();
	VulkanCommandPool(const VulkanCommandPool&) = delete;
	VulkanCommandPool& operator=(const VulkanCommandPool&) = delete;

	void SetDebugName(const char* name);

	// One primary command buffer.
	std::unique_ptr<VulkanCommandBuffer> allocateBuffer();

	VkCommandPool pool = VK_NULL_HANDLE;
	VulkanDevice* device = nullptr;
};

// Records commands; each operation forwards to the Vulkan command of its
// name with this buffer's handle first.
class VulkanCommandBuffer
{
public:
	VulkanCommandBuffer(VulkanCommandPool* pool, VkCommandBuffer buffer);
	~VulkanCommandBuffer();
	VulkanCommandBuffer(const VulkanCommandBuffer&) = delete;
	VulkanCommandBuffer& operator=(const VulkanCommandBuffer&) = delete;

	void SetDebugName(const char* name);

	// For one submission.
	void begin();
	void end();

	void beginRenderPass(const VkRenderPassBeginInfo* renderPassBegin, VkSubpassContents contents);
	void endRenderPass();
	void bindPipeline(VkPipelineBindPoint pipelineBindPoint, VkPipeline pipeline);
	void bindDescriptorSets(VkPipelineBindPoint pipelineBindPoint, VkPipelineLayout layout, uint32_t firstSet,
		uint32_t descriptorSetCount, const VkDescriptorSet* descriptorSets, uint32_t dynamicOffsetCount,
		const uint32_t* dynamicOffsets);
	void bindVertexBuffers(uint32_t firstBinding, uint32_t bindingCount, const VkBuffer* buffers,
		const VkDeviceSize* offsets);
	void bindIndexBuffer(VkBuffer buffer, VkDeviceSize offset, VkIndexType indexType);
	void pushConstants(VkPipelineLayout layout, VkShaderStageFlags stageFlags, uint32_t offset, uint32_t size,
		const void* values);
	void setViewport(uint32_t firstViewport, uint32_t viewportCount, const VkViewport* viewports);
	void setScissor(uint32_t firstScissor, uint32_t scissorCount, const VkRect2D* scissors);
	void setDepthBias(float depthBiasConstantFactor, float depthBiasClamp, float depthBiasSlopeFactor);
	void setStencilReference(VkStencilFaceFlags faceMask, uint32_t reference);
	void draw(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex, uint32_t firstInstance);
	void drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex, int32_t vertexOffset,
		uint32_t firstInstance);
	void copyBuffer(VkBuffer srcBuffer, VkBuffer dstBuffer, uint32_t regionCount, const VkBufferCopy* regions);
	// One region; VK_WHOLE_SIZE copies the destination's size.
	void copyBuffer(VulkanBuffer* srcBuffer, VulkanBuffer* dstBuffer, VkDeviceSize srcOffset = 0,
		VkDeviceSize dstOffset = 0, VkDeviceSize size = VK_WHOLE_SIZE);
	void copyBufferToImage(VkBuffer srcBuffer, VkImage dstImage, VkImageLayout dstImageLayout,
		uint32_t regionCount, const VkBufferImageCopy* regions);
	void copyImageToBuffer(VkImage srcImage, VkImageLayout srcImageLayout, VkBuffer dstBuffer,
		uint32_t regionCount, const VkBufferImageCopy* regions);
	void copyImage(VkImage srcImage, VkImageLayout srcImageLayout, VkImage dstImage, VkImageLayout dstImageLayout,
		uint32_t regionCount, const VkImageCopy* regions);
	void blitImage(VkImage srcImage, VkImageLayout srcImageLayout, VkImage dstImage, VkImageLayout dstImageLayout,
		uint32_t regionCount, const VkImageBlit* regions, VkFilter filter);
	void resolveImage(VkImage srcImage, VkImageLayout srcImageLayout, VkImage dstImage,
		VkImageLayout dstImageLayout, uint32_t regionCount, const VkImageResolve* regions);
	void clearColorImage(VkImage image, VkImageLayout imageLayout, const VkClearColorValue* color,
		uint32_t rangeCount, const VkImageSubresourceRange* ranges);
	void pipelineBarrier(VkPipelineStageFlags srcStageMask, VkPipelineStageFlags dstStageMask,
		VkDependencyFlags dependencyFlags, uint32_t memoryBarrierCount, const VkMemoryBarrier* memoryBarriers,
		uint32_t bufferMemoryBarrierCount, const VkBufferMemoryBarrier* bufferMemoryBarriers,
		uint32_t imageMemoryBarrierCount, const VkImageMemoryBarrier* imageMemoryBarriers);
	void resetQueryPool(VkQueryPool queryPool, uint32_t firstQuery, uint32_t queryCount);
	void writeTimestamp(VkPipelineStageFlagBits pipelineStage, VkQueryPool queryPool, uint32_t query);
	void buildAccelerationStructures(uint32_t infoCount, const VkAccelerationStructureBuildGeometryInfoKHR* infos,
		const VkAccelerationStructureBuildRangeInfoKHR* const* buildRangeInfos);

	VkCommandBuffer buffer = VK_NULL_HANDLE;
	VulkanCommandPool* pool = nullptr;
};

class VulkanSemaphore
{
public:
	VulkanSemaphore(VulkanDevice* device, VkSemaphore semaphore);
	~VulkanSemaphore();
	VulkanSemaphore(const VulkanSemaphore&) = delete;
	VulkanSemaphore& operator=(const VulkanSemaphore&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VkSemaphore semaphore = VK_NULL_HANDLE;
};

class VulkanFence
{
public:
	VulkanFence(VulkanDevice* device, VkFence fence);
	~VulkanFence();
	VulkanFence(const VulkanFence&) = delete;
	VulkanFence& operator=(const VulkanFence&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VkFence fence = VK_NULL_HANDLE;
};

class VulkanDescriptorSetLayout
{
public:
	VulkanDescriptorSetLayout(VulkanDevice* device, VkDescriptorSetLayout layout);
	~VulkanDescriptorSetLayout();
	VulkanDescriptorSetLayout(const VulkanDescriptorSetLayout&) = delete;
	VulkanDescriptorSetLayout& operator=(const VulkanDescriptorSetLayout&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VkDescriptorSetLayout layout = VK_NULL_HANDLE;
};

class VulkanDescriptorSet;

class VulkanDescriptorPool
{
public:
	VulkanDescriptorPool(VulkanDevice* device, VkDescriptorPool pool);
	~VulkanDescriptorPool();
	VulkanDescriptorPool(const VulkanDescriptorPool&) = delete;
	VulkanDescriptorPool& operator=(const VulkanDescriptorPool&) = delete;

	void SetDebugName(const char* name);

	// One set of the layout; throws when the pool has none left.
	std::unique_ptr<VulkanDescriptorSet> allocate(VulkanDescriptorSetLayout* layout);
	// The same, null when the pool has none left.
	std::unique_ptr<VulkanDescriptorSet> allocateIfAvailable(VulkanDescriptorSetLayout* layout);

	VulkanDevice* device = nullptr;
	VkDescriptorPool pool = VK_NULL_HANDLE;
};

class VulkanDescriptorSet
{
public:
	VulkanDescriptorSet(VulkanDevice* device, VulkanDescriptorPool* pool, VkDescriptorSet set);
	~VulkanDescriptorSet();
	VulkanDescriptorSet(const VulkanDescriptorSet&) = delete;
	VulkanDescriptorSet& operator=(const VulkanDescriptorSet&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VulkanDescriptorPool* pool = nullptr;
	VkDescriptorSet set = VK_NULL_HANDLE;
};

class VulkanQueryPool
{
public:
	VulkanQueryPool(VulkanDevice* device, VkQueryPool pool);
	~VulkanQueryPool();
	VulkanQueryPool(const VulkanQueryPool&) = delete;
	VulkanQueryPool& operator=(const VulkanQueryPool&) = delete;

	void SetDebugName(const char* name);

	// True when every result was there (not "not ready").
	bool readResults(uint32_t firstQuery, uint32_t queryCount, size_t dataSize, void* data, VkDeviceSize stride,
		VkQueryResultFlags flags);

	VulkanDevice* device = nullptr;
	VkQueryPool pool = VK_NULL_HANDLE;
};

class VulkanFramebuffer
{
public:
	VulkanFramebuffer(VulkanDevice* device, VkFramebuffer framebuffer);
	~VulkanFramebuffer();
	VulkanFramebuffer(const VulkanFramebuffer&) = delete;
	VulkanFramebuffer& operator=(const VulkanFramebuffer&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VkFramebuffer framebuffer = VK_NULL_HANDLE;
};

class VulkanRenderPass
{
public:
	VulkanRenderPass(VulkanDevice* device, VkRenderPass renderPass);
	~VulkanRenderPass();
	VulkanRenderPass(const VulkanRenderPass&) = delete;
	VulkanRenderPass& operator=(const VulkanRenderPass&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VkRenderPass renderPass = VK_NULL_HANDLE;
};

class VulkanPipelineLayout
{
public:
	VulkanPipelineLayout(VulkanDevice* device, VkPipelineLayout layout);
	~VulkanPipelineLayout();
	VulkanPipelineLayout(const VulkanPipelineLayout&) = delete;
	VulkanPipelineLayout& operator=(const VulkanPipelineLayout&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VkPipelineLayout layout = VK_NULL_HANDLE;
};

class VulkanPipeline
{
public:
	VulkanPipeline(VulkanDevice* device, VkPipeline pipeline);
	~VulkanPipeline();
	VulkanPipeline(const VulkanPipeline&) = delete;
	VulkanPipeline& operator=(const VulkanPipeline&) = delete;

	void SetDebugName(const char* name);

	VulkanDevice* device = nullptr;
	VkPipeline pipeline = VK_NULL_HANDLE;
};

class VulkanPipelineCache
{
public:
	VulkanPipelineCache(VulkanDevice* device, VkPipelineCache cache);
	~VulkanPipelineCache();
	VulkanPipelineCache(const VulkanPipelineCache&) = delete;
	VulkanPipelineCache& operator=(const VulkanPipelineCache&) = delete;

	void SetDebugName(const char* name);

	// The bytes Vulkan keeps for the cache, its own header first.
	std::vector<uint8_t> ReadCacheData();

	VulkanDevice* device = nullptr;
	VkPipelineCache cache = VK_NULL_HANDLE;
};
