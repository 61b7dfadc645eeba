#include "render/vulkan/wrapper/objects.h"

#include "render/vulkan/wrapper/errors.h"

namespace
{

template<typename Handle>
uint64_t HandleValue(Handle handle)
{
	return uint64_t(handle);
}

}

VulkanImage::VulkanImage(VulkanDevice* device, VkImage image, VmaAllocation allocation, int width, int height,
	int mipLevels, int layerCount)
	: image(image), width(width), height(height), mipLevels(mipLevels), layerCount(layerCount), device(device),
	  allocation(allocation)
{
}

VulkanImage::~VulkanImage()
{
	if (allocation != nullptr)
		vmaDestroyImage(device->Allocator, image, allocation);
}

void VulkanImage::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(image), VK_OBJECT_TYPE_IMAGE);
}

VulkanBuffer::VulkanBuffer(VulkanDevice* device, VkBuffer buffer, VmaAllocation allocation, VkDeviceSize size)
	: device(device), buffer(buffer), allocation(allocation), size(size)
{
}

VulkanBuffer::~VulkanBuffer()
{
	vmaDestroyBuffer(device->Allocator, buffer, allocation);
}

void VulkanBuffer::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(buffer), VK_OBJECT_TYPE_BUFFER);
}

// The whole allocation is mapped, so the size asked for needs no check.
void* VulkanBuffer::Map(VkDeviceSize offset, VkDeviceSize)
{
	void* data = nullptr;
	if (vmaMapMemory(device->Allocator, allocation, &data) != VK_SUCCESS)
		return nullptr;
	return static_cast<uint8_t*>(data) + offset;
}

void VulkanBuffer::Unmap()
{
	vmaUnmapMemory(device->Allocator, allocation);
}

VulkanImageView::VulkanImageView(VulkanDevice* device, VkImageView view) : view(view), device(device)
{
}

VulkanImageView::~VulkanImageView()
{
	vkDestroyImageView(device->Device, view, nullptr);
}

void VulkanImageView::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(view), VK_OBJECT_TYPE_IMAGE_VIEW);
}

VulkanSampler::VulkanSampler(VulkanDevice* device, VkSampler sampler) : sampler(sampler), device(device)
{
}

VulkanSampler::~VulkanSampler()
{
	vkDestroySampler(device->Device, sampler, nullptr);
}

void VulkanSampler::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(sampler), VK_OBJECT_TYPE_SAMPLER);
}

VulkanAccelerationStructure::VulkanAccelerationStructure(VulkanDevice* device, VkAccelerationStructureKHR accelstruct) : device(device), accelstruct(accelstruct)
{
}

VulkanAccelerationStructure::~VulkanAccelerationStructure()
{
	vkDestroyAccelerationStructureKHR(device->Device, accelstruct, nullptr);
}

void VulkanAccelerationStructure::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(accelstruct), VK_OBJECT_TYPE_ACCELERATION_STRUCTURE_KHR);
}

VulkanShader::VulkanShader(VulkanDevice* device, VkShaderModule module) : module(module), device(device)
{
}

VulkanShader::~VulkanShader()
{
	vkDestroyShaderModule(device->Device, module, nullptr);
}

void VulkanShader::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(module), VK_OBJECT_TYPE_SHADER_MODULE);
}

VulkanCommandPool::VulkanCommandPool(VulkanDevice* device, VkCommandPool pool) : pool(pool), device(device)
{
}

VulkanCommandPool::~VulkanCommandPool()
{
	vkDestroyCommandPool(device->Device, pool, nullptr);
}

void VulkanCommandPool::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(pool), VK_OBJECT_TYPE_COMMAND_POOL);
}

VulkanSemaphore::VulkanSemaphore(VulkanDevice* device, VkSemaphore semaphore) : device(device), semaphore(semaphore)
{
}

VulkanSemaphore::~VulkanSemaphore()
{
	vkDestroySemaphore(device->Device, semaphore, nullptr);
}

void VulkanSemaphore::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(semaphore), VK_OBJECT_TYPE_SEMAPHORE);
}

VulkanFence::VulkanFence(VulkanDevice* device, VkFence fence) : device(device), fence(fence)
{
}

VulkanFence::~VulkanFence()
{
	vkDestroyFence(device->Device, fence, nullptr);
}

void VulkanFence::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(fence), VK_OBJECT_TYPE_FENCE);
}

VulkanDescriptorSetLayout::VulkanDescriptorSetLayout(VulkanDevice* device, VkDescriptorSetLayout layout) : device(device), layout(layout)
{
}

VulkanDescriptorSetLayout::~VulkanDescriptorSetLayout()
{
	vkDestroyDescriptorSetLayout(device->Device, layout, nullptr);
}

void VulkanDescriptorSetLayout::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(layout), VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT);
}

VulkanDescriptorPool::VulkanDescriptorPool(VulkanDevice* device, VkDescriptorPool pool) : device(device), pool(pool)
{
}

VulkanDescriptorPool::~VulkanDescriptorPool()
{
	vkDestroyDescriptorPool(device->Device, pool, nullptr);
}

void VulkanDescriptorPool::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(pool), VK_OBJECT_TYPE_DESCRIPTOR_POOL);
}

VulkanQueryPool::VulkanQueryPool(VulkanDevice* device, VkQueryPool pool) : device(device), pool(pool)
{
}

VulkanQueryPool::~VulkanQueryPool()
{
	vkDestroyQueryPool(device->Device, pool, nullptr);
}

void VulkanQueryPool::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(pool), VK_OBJECT_TYPE_QUERY_POOL);
}

VulkanFramebuffer::VulkanFramebuffer(VulkanDevice* device, VkFramebuffer framebuffer) : device(device), framebuffer(framebuffer)
{
}

VulkanFramebuffer::~VulkanFramebuffer()
{
	vkDestroyFramebuffer(device->Device, framebuffer, nullptr);
}

void VulkanFramebuffer::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(framebuffer), VK_OBJECT_TYPE_FRAMEBUFFER);
}

VulkanRenderPass::VulkanRenderPass(VulkanDevice* device, VkRenderPass renderPass) : device(device), renderPass(renderPass)
{
}

VulkanRenderPass::~VulkanRenderPass()
{
	vkDestroyRenderPass(device->Device, renderPass, nullptr);
}

void VulkanRenderPass::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(renderPass), VK_OBJECT_TYPE_RENDER_PASS);
}

VulkanPipelineLayout::VulkanPipelineLayout(VulkanDevice* device, VkPipelineLayout layout) : device(device), layout(layout)
{
}

VulkanPipelineLayout::~VulkanPipelineLayout()
{
	vkDestroyPipelineLayout(device->Device, layout, nullptr);
}

void VulkanPipelineLayout::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(layout), VK_OBJECT_TYPE_PIPELINE_LAYOUT);
}

VulkanPipeline::VulkanPipeline(VulkanDevice* device, VkPipeline pipeline) : device(device), pipeline(pipeline)
{
}

VulkanPipeline::~VulkanPipeline()
{
	vkDestroyPipeline(device->Device, pipeline, nullptr);
}

void VulkanPipeline::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(pipeline), VK_OBJECT_TYPE_PIPELINE);
}

VulkanPipelineCache::VulkanPipelineCache(VulkanDevice* device, VkPipelineCache cache) : device(device), cache(cache)
{
}

VulkanPipelineCache::~VulkanPipelineCache()
{
	vkDestroyPipelineCache(device->Device, cache, nullptr);
}

void VulkanPipelineCache::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(cache), VK_OBJECT_TYPE_PIPELINE_CACHE);
}

std::unique_ptr<VulkanCommandBuffer> VulkanCommandPool::allocateBuffer()
{
	VkCommandBufferAllocateInfo info = {};
	info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
	info.commandPool = pool;
	info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
	info.commandBufferCount = 1;
	VkCommandBuffer buffer = VK_NULL_HANDLE;
	VulkanCheckResult(vkAllocateCommandBuffers(device->Device, &info, &buffer), "Could not create command buffer");
	return std::make_unique<VulkanCommandBuffer>(this, buffer);
}

VulkanCommandBuffer::VulkanCommandBuffer(VulkanCommandPool* pool, VkCommandBuffer buffer)
	: buffer(buffer), pool(pool)
{
}

VulkanCommandBuffer::~VulkanCommandBuffer()
{
	vkFreeCommandBuffers(pool->device->Device, pool->pool, 1, &buffer);
}

void VulkanCommandBuffer::SetDebugName(const char* name)
{
	pool->device->SetObjectName(name, HandleValue(buffer), VK_OBJECT_TYPE_COMMAND_BUFFER);
}

void VulkanCommandBuffer::begin()
{
	VkCommandBufferBeginInfo beginInfo = {};
	beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
	beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
	beginInfo.pInheritanceInfo = nullptr;
	VulkanCheckResult(vkBeginCommandBuffer(buffer, &beginInfo), "Could not begin recording command buffer");
}

void VulkanCommandBuffer::end()
{
	VulkanCheckResult(vkEndCommandBuffer(buffer), "Could not end command buffer recording");
}

void VulkanCommandBuffer::beginRenderPass(const VkRenderPassBeginInfo* renderPassBegin, VkSubpassContents contents)
{
	vkCmdBeginRenderPass(buffer, renderPassBegin, contents);
}

void VulkanCommandBuffer::endRenderPass()
{
	vkCmdEndRenderPass(buffer);
}

void VulkanCommandBuffer::bindPipeline(VkPipelineBindPoint pipelineBindPoint, VkPipeline pipeline)
{
	vkCmdBindPipeline(buffer, pipelineBindPoint, pipeline);
}

void VulkanCommandBuffer::bindDescriptorSets(VkPipelineBindPoint pipelineBindPoint, VkPipelineLayout layout,
	uint32_t firstSet, uint32_t descriptorSetCount, const VkDescriptorSet* descriptorSets,
	uint32_t dynamicOffsetCount, const uint32_t* dynamicOffsets)
{
	vkCmdBindDescriptorSets(buffer, pipelineBindPoint, layout, firstSet, descriptorSetCount, descriptorSets,
		dynamicOffsetCount, dynamicOffsets);
}

void VulkanCommandBuffer::bindVertexBuffers(uint32_t firstBinding, uint32_t bindingCount, const VkBuffer* buffers,
	const VkDeviceSize* offsets)
{
	vkCmdBindVertexBuffers(buffer, firstBinding, bindingCount, buffers, offsets);
}

void VulkanCommandBuffer::bindIndexBuffer(VkBuffer indexBuffer, VkDeviceSize offset, VkIndexType indexType)
{
	vkCmdBindIndexBuffer(buffer, indexBuffer, offset, indexType);
}

void VulkanCommandBuffer::pushConstants(VkPipelineLayout layout, VkShaderStageFlags stageFlags, uint32_t offset,
	uint32_t size, const void* values)
{
	vkCmdPushConstants(buffer, layout, stageFlags, offset, size, values);
}

void VulkanCommandBuffer::setViewport(uint32_t firstViewport, uint32_t viewportCount, const VkViewport* viewports)
{
	vkCmdSetViewport(buffer, firstViewport, viewportCount, viewports);
}

void VulkanCommandBuffer::setScissor(uint32_t firstScissor, uint32_t scissorCount, const VkRect2D* scissors)
{
	vkCmdSetScissor(buffer, firstScissor, scissorCount, scissors);
}

void VulkanCommandBuffer::setDepthBias(float depthBiasConstantFactor, float depthBiasClamp, float depthBiasSlopeFactor)
{
	vkCmdSetDepthBias(buffer, depthBiasConstantFactor, depthBiasClamp, depthBiasSlopeFactor);
}

void VulkanCommandBuffer::setStencilReference(VkStencilFaceFlags faceMask, uint32_t reference)
{
	vkCmdSetStencilReference(buffer, faceMask, reference);
}

void VulkanCommandBuffer::draw(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex,
	uint32_t firstInstance)
{
	vkCmdDraw(buffer, vertexCount, instanceCount, firstVertex, firstInstance);
}

void VulkanCommandBuffer::drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex,
	int32_t vertexOffset, uint32_t firstInstance)
{
	vkCmdDrawIndexed(buffer, indexCount, instanceCount, firstIndex, vertexOffset, firstInstance);
}

void VulkanCommandBuffer::copyBuffer(VkBuffer srcBuffer, VkBuffer dstBuffer, uint32_t regionCount,
	const VkBufferCopy* regions)
{
	vkCmdCopyBuffer(buffer, srcBuffer, dstBuffer, regionCount, regions);
}

void VulkanCommandBuffer::copyBuffer(VulkanBuffer* srcBuffer, VulkanBuffer* dstBuffer, VkDeviceSize srcOffset,
	VkDeviceSize dstOffset, VkDeviceSize size)
{
	VkBufferCopy region = {};
	region.srcOffset = srcOffset;
	region.dstOffset = dstOffset;
	region.size = size == VK_WHOLE_SIZE ? dstBuffer->size : size;
	copyBuffer(srcBuffer->buffer, dstBuffer->buffer, 1, &region);
}

void VulkanCommandBuffer::copyBufferToImage(VkBuffer srcBuffer, VkImage dstImage, VkImageLayout dstImageLayout,
	uint32_t regionCount, const VkBufferImageCopy* regions)
{
	vkCmdCopyBufferToImage(buffer, srcBuffer, dstImage, dstImageLayout, regionCount, regions);
}

void VulkanCommandBuffer::copyImageToBuffer(VkImage srcImage, VkImageLayout srcImageLayout, VkBuffer dstBuffer,
	uint32_t regionCount, const VkBufferImageCopy* regions)
{
	vkCmdCopyImageToBuffer(buffer, srcImage, srcImageLayout, dstBuffer, regionCount, regions);
}

void VulkanCommandBuffer::copyImage(VkImage srcImage, VkImageLayout srcImageLayout, VkImage dstImage,
	VkImageLayout dstImageLayout, uint32_t regionCount, const VkImageCopy* regions)
{
	vkCmdCopyImage(buffer, srcImage, srcImageLayout, dstImage, dstImageLayout, regionCount, regions);
}

void VulkanCommandBuffer::blitImage(VkImage srcImage, VkImageLayout srcImageLayout, VkImage dstImage,
	VkImageLayout dstImageLayout, uint32_t regionCount, const VkImageBlit* regions, VkFilter filter)
{
	vkCmdBlitImage(buffer, srcImage, srcImageLayout, dstImage, dstImageLayout, regionCount, regions, filter);
}

void VulkanCommandBuffer::resolveImage(VkImage srcImage, VkImageLayout srcImageLayout, VkImage dstImage,
	VkImageLayout dstImageLayout, uint32_t regionCount, const VkImageResolve* regions)
{
	vkCmdResolveImage(buffer, srcImage, srcImageLayout, dstImage, dstImageLayout, regionCount, regions);
}

void VulkanCommandBuffer::clearColorImage(VkImage image, VkImageLayout imageLayout, const VkClearColorValue* color,
	uint32_t rangeCount, const VkImageSubresourceRange* ranges)
{
	vkCmdClearColorImage(buffer, image, imageLayout, color, rangeCount, ranges);
}

void VulkanCommandBuffer::pipelineBarrier(VkPipelineStageFlags srcStageMask, VkPipelineStageFlags dstStageMask,
	VkDependencyFlags dependencyFlags, uint32_t memoryBarrierCount, const VkMemoryBarrier* memoryBarriers,
	uint32_t bufferMemoryBarrierCount, const VkBufferMemoryBarrier* bufferMemoryBarriers,
	uint32_t imageMemoryBarrierCount, const VkImageMemoryBarrier* imageMemoryBarriers)
{
	vkCmdPipelineBarrier(buffer, srcStageMask, dstStageMask, dependencyFlags, memoryBarrierCount, memoryBarriers,
		bufferMemoryBarrierCount, bufferMemoryBarriers, imageMemoryBarrierCount, imageMemoryBarriers);
}

void VulkanCommandBuffer::resetQueryPool(VkQueryPool queryPool, uint32_t firstQuery, uint32_t queryCount)
{
	vkCmdResetQueryPool(buffer, queryPool, firstQuery, queryCount);
}

void VulkanCommandBuffer::writeTimestamp(VkPipelineStageFlagBits pipelineStage, VkQueryPool queryPool, uint32_t query)
{
	vkCmdWriteTimestamp(buffer, pipelineStage, queryPool, query);
}

void VulkanCommandBuffer::buildAccelerationStructures(uint32_t infoCount,
	const VkAccelerationStructureBuildGeometryInfoKHR* infos,
	const VkAccelerationStructureBuildRangeInfoKHR* const* buildRangeInfos)
{
	vkCmdBuildAccelerationStructuresKHR(buffer, infoCount, infos, buildRangeInfos);
}

namespace
{

VkResult AllocateSet(VulkanDescriptorPool* pool, VulkanDescriptorSetLayout* layout, VkDescriptorSet& set)
{
	VkDescriptorSetAllocateInfo info = {};
	info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
	info.descriptorPool = pool->pool;
	info.descriptorSetCount = 1;
	info.pSetLayouts = &layout->layout;
	return vkAllocateDescriptorSets(pool->device->Device, &info, &set);
}

}

std::unique_ptr<VulkanDescriptorSet> VulkanDescriptorPool::allocate(VulkanDescriptorSetLayout* layout)
{
	VkDescriptorSet set = VK_NULL_HANDLE;
	VulkanCheckResult(AllocateSet(this, layout, set), "Could not allocate descriptor sets");
	return std::make_unique<VulkanDescriptorSet>(device, this, set);
}

std::unique_ptr<VulkanDescriptorSet> VulkanDescriptorPool::allocateIfAvailable(VulkanDescriptorSetLayout* layout)
{
	VkDescriptorSet set = VK_NULL_HANDLE;
	if (AllocateSet(this, layout, set) != VK_SUCCESS)
		return nullptr;
	return std::make_unique<VulkanDescriptorSet>(device, this, set);
}

VulkanDescriptorSet::VulkanDescriptorSet(VulkanDevice* device, VulkanDescriptorPool* pool, VkDescriptorSet set)
	: device(device), pool(pool), set(set)
{
}

VulkanDescriptorSet::~VulkanDescriptorSet()
{
	vkFreeDescriptorSets(device->Device, pool->pool, 1, &set);
}

void VulkanDescriptorSet::SetDebugName(const char* name)
{
	device->SetObjectName(name, HandleValue(set), VK_OBJECT_TYPE_DESCRIPTOR_SET);
}

bool VulkanQueryPool::readResults(uint32_t firstQuery, uint32_t queryCount, size_t dataSize, void* data,
	VkDeviceSize stride, VkQueryResultFlags flags)
{
	const VkResult result =
		vkGetQueryPoolResults(device->Device, pool, firstQuery, queryCount, dataSize, data, stride, flags);
	VulkanCheckResult(result, "vkGetQueryPoolResults failed");
	return result == VK_SUCCESS;
}

std::vector<uint8_t> VulkanPipelineCache::ReadCacheData()
{
	size_t size = 0;
	VkResult result = vkGetPipelineCacheData(device->Device, cache, &size, nullptr);
	VulkanCheckResult(result, "Could not get cache data size");

	std::vector<uint8_t> data(size);
	result = vkGetPipelineCacheData(device->Device, cache, &size, data.data());
	if (result == VK_INCOMPLETE)
		VulkanError("Could not get cache data (incomplete)");
	VulkanCheckResult(result, "Could not get cache data");
	data.resize(size);
	return data;
}
