#include "render/vulkan/wrapper/resource_builders.h"

#include <algorithm>
#include <cstring>

ImageBuilder::ImageBuilder()
{
	imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
	imageInfo.imageType = VK_IMAGE_TYPE_2D;
	imageInfo.extent.depth = 1;
	imageInfo.arrayLayers = 1;
	imageInfo.mipLevels = 0;
	imageInfo.format = VK_FORMAT_UNDEFINED;
	imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
	imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
	imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
	imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
	imageInfo.flags = 0;
}

ImageBuilder& ImageBuilder::Size(int width, int height, int mipLevels, int arrayLayers)
{
	imageInfo.extent.width = uint32_t(width);
	imageInfo.extent.height = uint32_t(height);
	imageInfo.mipLevels = uint32_t(mipLevels);
	imageInfo.arrayLayers = uint32_t(arrayLayers);
	return *this;
}

ImageBuilder& ImageBuilder::Samples(VkSampleCountFlagBits samples)
{
	imageInfo.samples = samples;
	return *this;
}

ImageBuilder& ImageBuilder::Format(VkFormat format)
{
	imageInfo.format = format;
	return *this;
}

ImageBuilder& ImageBuilder::LinearTiling()
{
	imageInfo.tiling = VK_IMAGE_TILING_LINEAR;
	return *this;
}

ImageBuilder& ImageBuilder::Usage(VkImageUsageFlags usage, VmaMemoryUsage memoryUsage, VmaAllocationCreateFlags allocFlags)
{
	imageInfo.usage = usage;
	allocInfo.usage = memoryUsage;
	allocInfo.flags = allocFlags;
	return *this;
}

ImageBuilder& ImageBuilder::MemoryType(VkMemoryPropertyFlags requiredFlags, VkMemoryPropertyFlags preferredFlags,
	uint32_t memoryTypeBits)
{
	allocInfo.requiredFlags = requiredFlags;
	allocInfo.preferredFlags = preferredFlags;
	allocInfo.memoryTypeBits = memoryTypeBits;
	return *this;
}

ImageBuilder& ImageBuilder::DebugName(const char* name)
{
	debugName = name;
	return *this;
}

bool ImageBuilder::IsFormatSupported(VulkanDevice* device, VkFormatFeatureFlags formatFeatures)
{
	VkImageFormatProperties properties = {};
	const VkResult result = vkGetPhysicalDeviceImageFormatProperties(device->PhysicalDevice.Device, imageInfo.format,
		imageInfo.imageType, imageInfo.tiling, imageInfo.usage, imageInfo.flags, &properties);
	if (result != VK_SUCCESS)
		return false;
	if (imageInfo.extent.width > properties.maxExtent.width || imageInfo.extent.height > properties.maxExtent.height ||
		imageInfo.extent.depth > properties.maxExtent.depth || imageInfo.mipLevels > properties.maxMipLevels ||
		imageInfo.arrayLayers > properties.maxArrayLayers || (imageInfo.samples & properties.sampleCounts) == 0)
	{
		return false;
	}
	if (formatFeatures != 0)
	{
		// Sampling, attachments and the like are features of the image's
		// tiling; a format's buffer features never hold them.
		VkFormatProperties formatProperties = {};
		vkGetPhysicalDeviceFormatProperties(device->PhysicalDevice.Device, imageInfo.format, &formatProperties);
		const VkFormatFeatureFlags tilingFeatures = imageInfo.tiling == VK_IMAGE_TILING_LINEAR
			? formatProperties.linearTilingFeatures
			: formatProperties.optimalTilingFeatures;
		if ((tilingFeatures & formatFeatures) != formatFeatures)
			return false;
	}
	return true;
}

std::unique_ptr<VulkanImage> ImageBuilder::Create(VulkanDevice* device, VkDeviceSize* allocatedBytes)
{
	VkImage image = VK_NULL_HANDLE;
	VmaAllocation allocation = nullptr;
	const VkResult result = vmaCreateImage(device->Allocator, &imageInfo, &allocInfo, &image, &allocation, nullptr);
	VulkanCheckResult(result, "Could not create vulkan image");

	auto object = std::make_unique<VulkanImage>(device, image, allocation, int(imageInfo.extent.width),
		int(imageInfo.extent.height), int(imageInfo.mipLevels), int(imageInfo.arrayLayers));
	if (allocatedBytes != nullptr)
	{
		VmaAllocationInfo allocatedInfo;
		vmaGetAllocationInfo(device->Allocator, allocation, &allocatedInfo);
		*allocatedBytes = allocatedInfo.size;
	}
	return WithDebugName(std::move(object), debugName);
}

std::unique_ptr<VulkanImage> ImageBuilder::TryCreate(VulkanDevice* device)
{
	VkImage image = VK_NULL_HANDLE;
	VmaAllocation allocation = nullptr;
	const VkResult result = vmaCreateImage(device->Allocator, &imageInfo, &allocInfo, &image, &allocation, nullptr);
	if (result != VK_SUCCESS)
		return nullptr;

	auto object = std::make_unique<VulkanImage>(device, image, allocation, int(imageInfo.extent.width),
		int(imageInfo.extent.height), int(imageInfo.mipLevels), int(imageInfo.arrayLayers));
	return WithDebugName(std::move(object), debugName);
}

ImageViewBuilder::ImageViewBuilder()
{
	viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
	viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
	viewInfo.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
		VK_COMPONENT_SWIZZLE_IDENTITY};
	viewInfo.subresourceRange.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	viewInfo.subresourceRange.baseMipLevel = 0;
	viewInfo.subresourceRange.baseArrayLayer = 0;
	viewInfo.subresourceRange.layerCount = 1;
	viewInfo.subresourceRange.levelCount = 1;
}

ImageViewBuilder& ImageViewBuilder::Type(VkImageViewType type)
{
	viewInfo.viewType = type;
	return *this;
}

ImageViewBuilder& ImageViewBuilder::Image(VulkanImage* image, VkFormat format, VkImageAspectFlags aspectMask,
	int mipLevel, int arrayLayer, int levelCount, int layerCount)
{
	viewInfo.image = image->image;
	viewInfo.format = format;
	viewInfo.subresourceRange.aspectMask = aspectMask;
	viewInfo.subresourceRange.baseMipLevel = uint32_t(mipLevel);
	viewInfo.subresourceRange.baseArrayLayer = uint32_t(arrayLayer);
	viewInfo.subresourceRange.levelCount = uint32_t(levelCount == 0 ? image->mipLevels : levelCount);
	viewInfo.subresourceRange.layerCount = uint32_t(layerCount == 0 ? image->layerCount : layerCount);
	return *this;
}

ImageViewBuilder& ImageViewBuilder::DebugName(const char* name)
{
	debugName = name;
	return *this;
}

std::unique_ptr<VulkanImageView> ImageViewBuilder::Create(VulkanDevice* device)
{
	VkImageView view = VK_NULL_HANDLE;
	VulkanCheckResult(vkCreateImageView(device->Device, &viewInfo, nullptr, &view),
		"Could not create texture image view");
	return WithDebugName(std::make_unique<VulkanImageView>(device, view), debugName);
}

SamplerBuilder::SamplerBuilder()
{
	samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
	samplerInfo.magFilter = VK_FILTER_LINEAR;
	samplerInfo.minFilter = VK_FILTER_LINEAR;
	samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
	samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
	samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
	samplerInfo.anisotropyEnable = VK_FALSE;
	samplerInfo.maxAnisotropy = 1.0f;
	samplerInfo.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
	samplerInfo.unnormalizedCoordinates = VK_FALSE;
	samplerInfo.compareEnable = VK_FALSE;
	samplerInfo.compareOp = VK_COMPARE_OP_ALWAYS;
	samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
	samplerInfo.mipLodBias = 0.0f;
	samplerInfo.minLod = 0.0f;
	samplerInfo.maxLod = 100.0f;
}

SamplerBuilder& SamplerBuilder::AddressMode(VkSamplerAddressMode addressMode)
{
	return AddressMode(addressMode, addressMode, addressMode);
}

SamplerBuilder& SamplerBuilder::AddressMode(VkSamplerAddressMode u, VkSamplerAddressMode v, VkSamplerAddressMode w)
{
	samplerInfo.addressModeU = u;
	samplerInfo.addressModeV = v;
	samplerInfo.addressModeW = w;
	return *this;
}

SamplerBuilder& SamplerBuilder::MinFilter(VkFilter minFilter)
{
	samplerInfo.minFilter = minFilter;
	return *this;
}

SamplerBuilder& SamplerBuilder::MagFilter(VkFilter magFilter)
{
	samplerInfo.magFilter = magFilter;
	return *this;
}

SamplerBuilder& SamplerBuilder::MipmapMode(VkSamplerMipmapMode mode)
{
	samplerInfo.mipmapMode = mode;
	return *this;
}

SamplerBuilder& SamplerBuilder::Anisotropy(float maxAnisotropy)
{
	samplerInfo.anisotropyEnable = VK_TRUE;
	samplerInfo.maxAnisotropy = maxAnisotropy;
	return *this;
}

SamplerBuilder& SamplerBuilder::MipLodBias(float bias)
{
	samplerInfo.mipLodBias = bias;
	return *this;
}

SamplerBuilder& SamplerBuilder::MaxLod(float value)
{
	samplerInfo.maxLod = value;
	return *this;
}

SamplerBuilder& SamplerBuilder::DebugName(const char* name)
{
	debugName = name;
	return *this;
}

std::unique_ptr<VulkanSampler> SamplerBuilder::Create(VulkanDevice* device)
{
	VkSampler sampler = VK_NULL_HANDLE;
	VulkanCheckResult(vkCreateSampler(device->Device, &samplerInfo, nullptr, &sampler),
		"Could not create texture sampler");
	return WithDebugName(std::make_unique<VulkanSampler>(device, sampler), debugName);
}

BufferBuilder::BufferBuilder()
{
	bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
	bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
}

BufferBuilder& BufferBuilder::Size(size_t size)
{
	// Some drivers refuse buffers of nothing, and a buffer of a few bytes
	// gains nothing from being smaller than one vector.
	bufferInfo.size = std::max(size, size_t(16));
	return *this;
}

BufferBuilder& BufferBuilder::Usage(VkBufferUsageFlags bufferUsage, VmaMemoryUsage memoryUsage,
	VmaAllocationCreateFlags allocFlags)
{
	bufferInfo.usage = bufferUsage;
	allocInfo.usage = memoryUsage;
	allocInfo.flags = allocFlags;
	return *this;
}

BufferBuilder& BufferBuilder::MemoryType(VkMemoryPropertyFlags requiredFlags, VkMemoryPropertyFlags preferredFlags,
	uint32_t memoryTypeBits)
{
	allocInfo.requiredFlags = requiredFlags;
	allocInfo.preferredFlags = preferredFlags;
	allocInfo.memoryTypeBits = memoryTypeBits;
	return *this;
}

BufferBuilder& BufferBuilder::MinAlignment(VkDeviceSize memoryAlignment)
{
	minAlignment = memoryAlignment;
	return *this;
}

BufferBuilder& BufferBuilder::DebugName(const char* name)
{
	debugName = name;
	return *this;
}

std::unique_ptr<VulkanBuffer> BufferBuilder::Create(VulkanDevice* device)
{
	VkBuffer buffer = VK_NULL_HANDLE;
	VmaAllocation allocation = nullptr;
	VkResult result;
	if (minAlignment == 0)
		result = vmaCreateBuffer(device->Allocator, &bufferInfo, &allocInfo, &buffer, &allocation, nullptr);
	else
		result = vmaCreateBufferWithAlignment(device->Allocator, &bufferInfo, &allocInfo, minAlignment, &buffer,
			&allocation, nullptr);
	VulkanCheckResult(result, "Could not allocate memory for vulkan buffer");
	return WithDebugName(std::make_unique<VulkanBuffer>(device, buffer, allocation, bufferInfo.size), debugName);
}

AccelerationStructureBuilder::AccelerationStructureBuilder()
{
	createInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_CREATE_INFO_KHR;
}

AccelerationStructureBuilder& AccelerationStructureBuilder::Type(VkAccelerationStructureTypeKHR type)
{
	createInfo.type = type;
	return *this;
}

AccelerationStructureBuilder& AccelerationStructureBuilder::Buffer(VulkanBuffer* buffer, VkDeviceSize size)
{
	return Buffer(buffer, 0, size);
}

AccelerationStructureBuilder& AccelerationStructureBuilder::Buffer(VulkanBuffer* buffer, VkDeviceSize offset,
	VkDeviceSize size)
{
	createInfo.buffer = buffer->buffer;
	createInfo.offset = offset;
	createInfo.size = size;
	return *this;
}

AccelerationStructureBuilder& AccelerationStructureBuilder::DebugName(const char* name)
{
	debugName = name;
	return *this;
}

std::unique_ptr<VulkanAccelerationStructure> AccelerationStructureBuilder::Create(VulkanDevice* device)
{
	VkAccelerationStructureKHR accelstruct = VK_NULL_HANDLE;
	const VkResult result = vkCreateAccelerationStructureKHR(device->Device, &createInfo, nullptr, &accelstruct);
	if (result != VK_SUCCESS)
		VulkanError("vkCreateAccelerationStructureKHR failed");
	return WithDebugName(std::make_unique<VulkanAccelerationStructure>(device, accelstruct), debugName);
}

BufferTransfer& BufferTransfer::AddBuffer(VulkanBuffer* buffer, size_t offset, const void* data, size_t size)
{
	bufferCopies.push_back(BufferCopy{buffer, offset, data, size, nullptr, 0});
	return *this;
}

BufferTransfer& BufferTransfer::AddBuffer(VulkanBuffer* buffer, const void* data, size_t size)
{
	return AddBuffer(buffer, 0, data, size);
}

BufferTransfer& BufferTransfer::AddBuffer(VulkanBuffer* buffer, const void* data0, size_t size0, const void* data1,
	size_t size1)
{
	bufferCopies.push_back(BufferCopy{buffer, 0, data0, size0, data1, size1});
	return *this;
}

std::unique_ptr<VulkanBuffer> BufferTransfer::Execute(VulkanDevice* device, VulkanCommandBuffer* cmdbuffer)
{
	size_t transferbuffersize = 0;
	for (const BufferCopy& copy : bufferCopies)
		transferbuffersize += copy.size0 + copy.size1;
	if (transferbuffersize == 0)
		return nullptr;

	auto transferBuffer = BufferBuilder()
							  .Size(transferbuffersize)
							  .Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
							  .DebugName("BufferTransfer.transferBuffer")
							  .Create(device);

	auto* data = static_cast<uint8_t*>(transferBuffer->Map(0, transferbuffersize));
	if (data == nullptr)
		VulkanError("Could not map vulkan transfer buffer");
	size_t pos = 0;
	for (const BufferCopy& copy : bufferCopies)
	{
		if (copy.size0 > 0)
			memcpy(data + pos, copy.data0, copy.size0);
		pos += copy.size0;
		if (copy.size1 > 0)
			memcpy(data + pos, copy.data1, copy.size1);
		pos += copy.size1;
	}
	transferBuffer->Unmap();

	pos = 0;
	for (const BufferCopy& copy : bufferCopies)
	{
		if (copy.size0 > 0)
			cmdbuffer->copyBuffer(transferBuffer.get(), copy.buffer, pos, copy.offset, copy.size0);
		pos += copy.size0;
		if (copy.size1 > 0)
			cmdbuffer->copyBuffer(transferBuffer.get(), copy.buffer, pos, copy.offset + copy.size0, copy.size1);
		pos += copy.size1;
	}
	return transferBuffer;
}
