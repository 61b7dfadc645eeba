#pragma once
// The builders of command pools, semaphores, fences, query pools, descriptor
// set layouts and pools, framebuffers, render passes, pipeline layouts,
// pipeline caches and pipelines, and three recording helpers: a pipeline
// barrier, a queue submission and a batch of descriptor writes. Same form as
// the resource builders: defaults, chaining setters, a debug name kept as a
// pointer, and Create throwing CVulkanError.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/vulkan/wrapper/objects.h"

class CommandPoolBuilder
{
public:
	CommandPoolBuilder();

	// -1 takes the device's graphics family.
	CommandPoolBuilder& QueueFamily(int index);
	CommandPoolBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanCommandPool> Create(VulkanDevice* device);

private:
	const char* debugName = nullptr;
	int queueFamily = -1;
};

class SemaphoreBuilder
{
public:
	SemaphoreBuilder();

	SemaphoreBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanSemaphore> Create(VulkanDevice* device);

private:
	const char* debugName = nullptr;
};

class FenceBuilder
{
public:
	FenceBuilder();

	FenceBuilder& DebugName(const char* name);

	// Unsignalled.
	std::unique_ptr<VulkanFence> Create(VulkanDevice* device);

private:
	const char* debugName = nullptr;
};

class QueryPoolBuilder
{
public:
	QueryPoolBuilder();

	QueryPoolBuilder& QueryType(VkQueryType type, int count, VkQueryPipelineStatisticFlags pipelineStatistics = 0);
	QueryPoolBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanQueryPool> Create(VulkanDevice* device);

private:
	VkQueryPoolCreateInfo poolInfo = {};
	const char* debugName = nullptr;
};

class DescriptorSetLayoutBuilder
{
public:
	DescriptorSetLayoutBuilder();

	DescriptorSetLayoutBuilder& Flags(VkDescriptorSetLayoutCreateFlags flags);
	// Binding flags other than 0 chain the descriptor-indexing record, for
	// this binding and every other one.
	DescriptorSetLayoutBuilder& AddBinding(int binding, VkDescriptorType type, int arrayCount,
		VkShaderStageFlags stageFlags, VkDescriptorBindingFlags flags = 0);
	DescriptorSetLayoutBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanDescriptorSetLayout> Create(VulkanDevice* device);

private:
	VkDescriptorSetLayoutCreateInfo layoutInfo = {};
	VkDescriptorSetLayoutBindingFlagsCreateInfo bindingFlagsInfo = {};
	std::vector<VkDescriptorSetLayoutBinding> bindings;
	std::vector<VkDescriptorBindingFlags> bindingFlags;
	bool chainBindingFlags = false;
	const char* debugName = nullptr;
};

class DescriptorPoolBuilder
{
public:
	DescriptorPoolBuilder();

	// Sets can always be freed one by one, whatever else the flags say.
	DescriptorPoolBuilder& Flags(VkDescriptorPoolCreateFlags flags);
	DescriptorPoolBuilder& MaxSets(int value);
	DescriptorPoolBuilder& AddPoolSize(VkDescriptorType type, int count);
	DescriptorPoolBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanDescriptorPool> Create(VulkanDevice* device);

private:
	std::vector<VkDescriptorPoolSize> poolSizes;
	VkDescriptorPoolCreateInfo poolInfo = {};
	const char* debugName = nullptr;
};

class FramebufferBuilder
{
public:
	FramebufferBuilder();

	FramebufferBuilder& RenderPass(VulkanRenderPass* renderPass);
	FramebufferBuilder& AddAttachment(VulkanImageView* view);
	FramebufferBuilder& AddAttachment(VkImageView view);
	FramebufferBuilder& Size(int width, int height, int layers = 1);
	FramebufferBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanFramebuffer> Create(VulkanDevice* device);

private:
	VkFramebufferCreateInfo framebufferInfo = {};
	std::vector<VkImageView> attachments;
	const char* debugName = nullptr;
};

class RenderPassBuilder
{
public:
	RenderPassBuilder();

	// A colour attachment; its stencil is not kept.
	RenderPassBuilder& AddAttachment(VkFormat format, VkSampleCountFlagBits samples, VkAttachmentLoadOp load,
		VkAttachmentStoreOp store, VkImageLayout initialLayout, VkImageLayout finalLayout);
	RenderPassBuilder& AddDepthStencilAttachment(VkFormat format, VkSampleCountFlagBits samples,
		VkAttachmentLoadOp load, VkAttachmentStoreOp store, VkAttachmentLoadOp stencilLoad,
		VkAttachmentStoreOp stencilStore, VkImageLayout initialLayout, VkImageLayout finalLayout);
	// From the outside into subpass 0.
	RenderPassBuilder& AddExternalSubpassDependency(VkPipelineStageFlags srcStageMask,
		VkPipelineStageFlags dstStageMask, VkAccessFlags srcAccessMask, VkAccessFlags dstAccessMask);
	// The references below go to the subpass added last.
	RenderPassBuilder& AddSubpass();
	RenderPassBuilder& AddSubpassColorAttachmentRef(uint32_t index, VkImageLayout layout);
	RenderPassBuilder& AddSubpassDepthStencilAttachmentRef(uint32_t index, VkImageLayout layout);
	RenderPassBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanRenderPass> Create(VulkanDevice* device);

private:
	// A subpass's references, which its description points at.
	struct SubpassData
	{
		std::vector<VkAttachmentReference> colorRefs;
		VkAttachmentReference depthRef = {};
	};

	VkRenderPassCreateInfo renderPassInfo = {};
	std::vector<VkAttachmentDescription> attachments;
	std::vector<VkSubpassDependency> dependencies;
	std::vector<VkSubpassDescription> subpasses;
	std::vector<std::unique_ptr<SubpassData>> subpassData;
	const char* debugName = nullptr;
};

class PipelineLayoutBuilder
{
public:
	PipelineLayoutBuilder();

	PipelineLayoutBuilder& AddSetLayout(VulkanDescriptorSetLayout* setLayout);
	PipelineLayoutBuilder& AddPushConstantRange(VkShaderStageFlags stageFlags, size_t offset, size_t size);
	PipelineLayoutBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanPipelineLayout> Create(VulkanDevice* device);

private:
	VkPipelineLayoutCreateInfo pipelineLayoutInfo = {};
	std::vector<VkDescriptorSetLayout> setLayouts;
	std::vector<VkPushConstantRange> pushConstantRanges;
	const char* debugName = nullptr;
};

class PipelineCacheBuilder
{
public:
	PipelineCacheBuilder();

	// Copied. Used only when its header names this very device and driver:
	// anything else makes an empty cache.
	PipelineCacheBuilder& InitialData(const void* data, size_t size);
	PipelineCacheBuilder& Flags(VkPipelineCacheCreateFlags flags);
	PipelineCacheBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanPipelineCache> Create(VulkanDevice* device);

private:
	VkPipelineCacheCreateInfo pipelineCacheInfo = {};
	std::vector<uint8_t> initData;
	const char* debugName = nullptr;
};

class ComputePipelineBuilder
{
public:
	ComputePipelineBuilder();

	ComputePipelineBuilder& Cache(VulkanPipelineCache* cache);
	ComputePipelineBuilder& Layout(VulkanPipelineLayout* layout);
	ComputePipelineBuilder& ComputeShader(VulkanShader* shader);
	ComputePipelineBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanPipeline> Create(VulkanDevice* device);

private:
	VkComputePipelineCreateInfo pipelineInfo = {};
	VkPipelineShaderStageCreateInfo stageInfo = {};
	VulkanPipelineCache* cache = nullptr;
	const char* debugName = nullptr;
};

// One colour attachment's blending: none, full write mask, by default.
class ColorBlendAttachmentBuilder
{
public:
	ColorBlendAttachmentBuilder();

	ColorBlendAttachmentBuilder& ColorWriteMask(VkColorComponentFlags mask);
	ColorBlendAttachmentBuilder& AdditiveBlendMode();
	ColorBlendAttachmentBuilder& AlphaBlendMode();
	ColorBlendAttachmentBuilder& BlendMode(VkBlendOp op, VkBlendFactor src, VkBlendFactor dst);

	VkPipelineColorBlendAttachmentState Create() { return colorBlendAttachment; }

private:
	VkPipelineColorBlendAttachmentState colorBlendAttachment = {};
};

class GraphicsPipelineBuilder
{
public:
	GraphicsPipelineBuilder();

	GraphicsPipelineBuilder& RasterizationSamples(VkSampleCountFlagBits samples);
	GraphicsPipelineBuilder& Cache(VulkanPipelineCache* cache);
	GraphicsPipelineBuilder& Subpass(int subpass);
	GraphicsPipelineBuilder& Layout(VulkanPipelineLayout* layout);
	GraphicsPipelineBuilder& RenderPass(VulkanRenderPass* renderPass);
	GraphicsPipelineBuilder& Topology(VkPrimitiveTopology topology);
	GraphicsPipelineBuilder& Viewport(float x, float y, float width, float height, float minDepth = 0.0f,
		float maxDepth = 1.0f);
	GraphicsPipelineBuilder& Scissor(int x, int y, int width, int height);
	GraphicsPipelineBuilder& Cull(VkCullModeFlags cullMode, VkFrontFace frontFace);
	GraphicsPipelineBuilder& DepthStencilEnable(bool test, bool write, bool stencil);
	// The same for front and back faces.
	GraphicsPipelineBuilder& Stencil(VkStencilOp failOp, VkStencilOp passOp, VkStencilOp depthFailOp,
		VkCompareOp compareOp, uint32_t compareMask, uint32_t writeMask, uint32_t reference);
	GraphicsPipelineBuilder& DepthFunc(VkCompareOp func);
	GraphicsPipelineBuilder& DepthClampEnable(bool value);
	GraphicsPipelineBuilder& DepthBias(bool enable, float biasConstantFactor, float biasClamp,
		float biasSlopeFactor);
	GraphicsPipelineBuilder& AddColorBlendAttachment(VkPipelineColorBlendAttachmentState state);
	GraphicsPipelineBuilder& AddVertexShader(VulkanShader* shader);
	GraphicsPipelineBuilder& AddFragmentShader(VulkanShader* shader);
	GraphicsPipelineBuilder& AddVertexBufferBinding(int index, size_t stride);
	GraphicsPipelineBuilder& AddVertexAttribute(int location, int binding, VkFormat format, size_t offset);
	GraphicsPipelineBuilder& AddDynamicState(VkDynamicState state);
	GraphicsPipelineBuilder& DebugName(const char* name);

	// Without a blend attachment added, one that does not blend and writes
	// all channels.
	std::unique_ptr<VulkanPipeline> Create(VulkanDevice* device);

private:
	VkGraphicsPipelineCreateInfo pipelineInfo = {};
	VkPipelineVertexInputStateCreateInfo vertexInputInfo = {};
	VkPipelineInputAssemblyStateCreateInfo inputAssembly = {};
	VkViewport viewport = {};
	VkRect2D scissor = {};
	VkPipelineViewportStateCreateInfo viewportState = {};
	VkPipelineRasterizationStateCreateInfo rasterizer = {};
	VkPipelineMultisampleStateCreateInfo multisampling = {};
	VkPipelineColorBlendStateCreateInfo colorBlending = {};
	VkPipelineDepthStencilStateCreateInfo depthStencil = {};
	VkPipelineDynamicStateCreateInfo dynamicState = {};

	std::vector<VkPipelineShaderStageCreateInfo> shaderStages;
	std::vector<VkPipelineColorBlendAttachmentState> colorBlendAttachments;
	std::vector<VkVertexInputBindingDescription> vertexInputBindings;
	std::vector<VkVertexInputAttributeDescription> vertexInputAttributes;
	std::vector<VkDynamicState> dynamicStates;

	VulkanPipelineCache* cache = nullptr;
	const char* debugName = nullptr;
};

class PipelineBarrier
{
public:
	PipelineBarrier& AddMemory(VkAccessFlags srcAccessMask, VkAccessFlags dstAccessMask);
	// The whole buffer.
	PipelineBarrier& AddBuffer(VulkanBuffer* buffer, VkAccessFlags srcAccessMask, VkAccessFlags dstAccessMask);
	PipelineBarrier& AddBuffer(VulkanBuffer* buffer, VkDeviceSize offset, VkDeviceSize size,
		VkAccessFlags srcAccessMask, VkAccessFlags dstAccessMask);
	PipelineBarrier& AddImage(VulkanImage* image, VkImageLayout oldLayout, VkImageLayout newLayout,
		VkAccessFlags srcAccessMask, VkAccessFlags dstAccessMask, VkImageAspectFlags aspectMask,
		int baseMipLevel = 0, int levelCount = 1, int baseArrayLayer = 0, int layerCount = 1);
	PipelineBarrier& AddImage(VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
		VkAccessFlags srcAccessMask, VkAccessFlags dstAccessMask, VkImageAspectFlags aspectMask,
		int baseMipLevel = 0, int levelCount = 1, int baseArrayLayer = 0, int layerCount = 1);
	PipelineBarrier& AddQueueTransfer(int srcFamily, int dstFamily, VulkanBuffer* buffer, VkAccessFlags srcAccessMask,
		VkAccessFlags dstAccessMask);
	PipelineBarrier& AddQueueTransfer(int srcFamily, int dstFamily, VulkanImage* image, VkImageLayout layout,
		VkImageAspectFlags aspectMask, int baseMipLevel = 0, int levelCount = 1);

	// Records all barriers in one command, even none.
	void Execute(VulkanCommandBuffer* commandBuffer, VkPipelineStageFlags srcStageMask,
		VkPipelineStageFlags dstStageMask, VkDependencyFlags dependencyFlags = 0);

private:
	std::vector<VkMemoryBarrier> memoryBarriers;
	std::vector<VkBufferMemoryBarrier> bufferMemoryBarriers;
	std::vector<VkImageMemoryBarrier> imageMemoryBarriers;
};

class QueueSubmit
{
public:
	QueueSubmit& AddCommandBuffer(VulkanCommandBuffer* buffer);
	QueueSubmit& AddWait(VkPipelineStageFlags waitStageMask, VulkanSemaphore* semaphore);
	QueueSubmit& AddSignal(VulkanSemaphore* semaphore);

	// One batch; the fence may be null.
	void Execute(VulkanDevice* device, VkQueue queue, VulkanFence* fence = nullptr);

private:
	std::vector<VkSemaphore> waitSemaphores;
	std::vector<VkPipelineStageFlags> waitStages;
	std::vector<VkSemaphore> signalSemaphores;
	std::vector<VkCommandBuffer> commandBuffers;
};

class WriteDescriptors
{
public:
	// The whole buffer.
	WriteDescriptors& AddBuffer(VulkanDescriptorSet* descriptorSet, int binding, VkDescriptorType type,
		VulkanBuffer* buffer);
	WriteDescriptors& AddBuffer(VulkanDescriptorSet* descriptorSet, int binding, VkDescriptorType type,
		VulkanBuffer* buffer, size_t offset, size_t range);
	WriteDescriptors& AddStorageImage(VulkanDescriptorSet* descriptorSet, int binding, VulkanImageView* view,
		VkImageLayout imageLayout);
	WriteDescriptors& AddCombinedImageSampler(VulkanDescriptorSet* descriptorSet, int binding, VulkanImageView* view,
		VulkanSampler* sampler, VkImageLayout imageLayout);
	WriteDescriptors& AddCombinedImageSampler(VulkanDescriptorSet* descriptorSet, int binding, int arrayIndex,
		VulkanImageView* view, VulkanSampler* sampler, VkImageLayout imageLayout);
	WriteDescriptors& AddAccelerationStructure(VulkanDescriptorSet* descriptorSet, int binding,
		VulkanAccelerationStructure* accelStruct);

	void Execute(VulkanDevice* device);

private:
	// What a write points at; on the heap so that the pointers stay valid
	// while the list of writes grows.
	struct WriteExtra
	{
		VkDescriptorImageInfo imageInfo;
		VkDescriptorBufferInfo bufferInfo;
		VkWriteDescriptorSetAccelerationStructureKHR accelStruct;
	};

	std::vector<VkWriteDescriptorSet> writes;
	std::vector<std::unique_ptr<WriteExtra>> writeExtras;
};
