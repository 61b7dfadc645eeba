#pragma once
// The builders of images, image views, samplers, buffers and acceleration
// structures, and the upload of data into device buffers through one
// staging buffer. A builder starts from defaults, its setters chain, and
// Create makes the object (CVulkanError when Vulkan refuses) and names it
// when a debug name is set. The debug name is kept as a pointer: its text
// must outlive Create.

#include <memory>
#include <vector>

#include "render/vulkan/wrapper/objects.h"

class ImageBuilder
{
public:
	ImageBuilder();

	ImageBuilder& Size(int width, int height, int miplevels = 1, int arrayLayers = 1);
	ImageBuilder& Samples(VkSampleCountFlagBits samples);
	ImageBuilder& Format(VkFormat format);
	ImageBuilder& LinearTiling();
	ImageBuilder& Usage(VkImageUsageFlags imageUsage, VmaMemoryUsage memoryUsage = VMA_MEMORY_USAGE_GPU_ONLY,
		VmaAllocationCreateFlags allocFlags = 0);
	ImageBuilder& MemoryType(VkMemoryPropertyFlags requiredFlags, VkMemoryPropertyFlags preferredFlags,
		uint32_t memoryTypeBits = 0);
	ImageBuilder& DebugName(const char* name);

	// Whether the device can make the image as set up, and with the given
	// format features for its tiling.
	bool IsFormatSupported(VulkanDevice* device, VkFormatFeatureFlags formatFeatures = 0);

	// allocatedBytes, when given, receives the size of the image's memory.
	std::unique_ptr<VulkanImage> Create(VulkanDevice* device, VkDeviceSize* allocatedBytes = nullptr);
	// Null instead of an error when the image cannot be made.
	std::unique_ptr<VulkanImage> TryCreate(VulkanDevice* device);

private:
	VkImageCreateInfo imageInfo = {};
	VmaAllocationCreateInfo allocInfo = {};
	const char* debugName = nullptr;
};

class ImageViewBuilder
{
public:
	ImageViewBuilder();

	ImageViewBuilder& Type(VkImageViewType type);
	// A level or layer count of 0 covers all of the image's.
	ImageViewBuilder& Image(VulkanImage* image, VkFormat format, VkImageAspectFlags aspectMask = VK_IMAGE_ASPECT_COLOR_BIT,
		int mipLevel = 0, int arrayLayer = 0, int levelCount = 0, int layerCount = 0);
	ImageViewBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanImageView> Create(VulkanDevice* device);

private:
	VkImageViewCreateInfo viewInfo = {};
	const char* debugName = nullptr;
};

class SamplerBuilder
{
public:
	SamplerBuilder();

	SamplerBuilder& AddressMode(VkSamplerAddressMode addressMode);
	SamplerBuilder& AddressMode(VkSamplerAddressMode u, VkSamplerAddressMode v, VkSamplerAddressMode w);
	SamplerBuilder& MinFilter(VkFilter minFilter);
	SamplerBuilder& MagFilter(VkFilter magFilter);
	SamplerBuilder& MipmapMode(VkSamplerMipmapMode mode);
	SamplerBuilder& Anisotropy(float maxAnisotropy);
	SamplerBuilder& MipLodBias(float bias);
	SamplerBuilder& MaxLod(float value);
	SamplerBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanSampler> Create(VulkanDevice* device);

private:
	VkSamplerCreateInfo samplerInfo = {};
	const char* debugName = nullptr;
};

class BufferBuilder
{
public:
	BufferBuilder();

	// Buffers have at least 16 bytes.
	BufferBuilder& Size(size_t size);
	BufferBuilder& Usage(VkBufferUsageFlags bufferUsage, VmaMemoryUsage memoryUsage = VMA_MEMORY_USAGE_GPU_ONLY,
		VmaAllocationCreateFlags allocFlags = 0);
	BufferBuilder& MemoryType(VkMemoryPropertyFlags requiredFlags, VkMemoryPropertyFlags preferredFlags,
		uint32_t memoryTypeBits = 0);
	BufferBuilder& MinAlignment(VkDeviceSize memoryAlignment);
	BufferBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanBuffer> Create(VulkanDevice* device);

private:
	VkBufferCreateInfo bufferInfo = {};
	VmaAllocationCreateInfo allocInfo = {};
	VkDeviceSize minAlignment = 0;
	const char* debugName = nullptr;
};

class AccelerationStructureBuilder
{
public:
	AccelerationStructureBuilder();

	AccelerationStructureBuilder& Type(VkAccelerationStructureTypeKHR type);
	AccelerationStructureBuilder& Buffer(VulkanBuffer* buffer, VkDeviceSize size);
	AccelerationStructureBuilder& Buffer(VulkanBuffer* buffer, VkDeviceSize offset, VkDeviceSize size);
	AccelerationStructureBuilder& DebugName(const char* name);

	std::unique_ptr<VulkanAccelerationStructure> Create(VulkanDevice* device);

private:
	VkAccelerationStructureCreateInfoKHR createInfo = {};
	const char* debugName = nullptr;
};

// Uploads into device buffers: the pieces are copied into one staging
// buffer and from there, on the command buffer, to their places. The data
// is read at Execute; it must live until then.
class BufferTransfer
{
public:
	BufferTransfer& AddBuffer(VulkanBuffer* buffer, size_t offset, const void* data, size_t size);
	BufferTransfer& AddBuffer(VulkanBuffer* buffer, const void* data, size_t size);
	// Two pieces back to back from offset 0.
	BufferTransfer& AddBuffer(VulkanBuffer* buffer, const void* data0, size_t size0, const void* data1, size_t size1);

	// Returns the staging buffer, which must live until the command buffer
	// has run; null when there is nothing to copy.
	std::unique_ptr<VulkanBuffer> Execute(VulkanDevice* device, VulkanCommandBuffer* cmdbuffer);

private:
	struct BufferCopy
	{
		VulkanBuffer* buffer;
		size_t offset;
		const void* data0;
		size_t size0;
		const void* data1;
		size_t size1;
	};
	std::vector<BufferCopy> bufferCopies;
};
