#include "render/vulkan/wrapper/memory_allocator.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <mutex>
#include <vector>

#include "utility/checks.h"

namespace VulkanMemory
{

constexpr VkDeviceSize DefaultBlockSize = VkDeviceSize(64) << 20;

// One allocated piece inside a block. Optimal-tiling images and everything
// else (buffers, linear images) must not share a page of the device's
// buffer-image granularity.
struct Piece
{
	VkDeviceSize offset;
	VkDeviceSize size;
	bool optimal;
};

// One VkDeviceMemory: a block that many allocations share, or the memory of
// one dedicated allocation.
struct MemoryBlock
{
	VkDeviceMemory memory = VK_NULL_HANDLE;
	VkDeviceSize size = 0;
	uint32_t memoryType = 0;
	bool dedicated = false;
	bool deviceAddress = false;
	// Maps of any piece of the memory; it is mapped while this is above 0.
	int mapCount = 0;
	uint8_t* mapped = nullptr;
	std::vector<Piece> pieces;
};

// What kind of resource asks for memory.
struct Request
{
	VkMemoryRequirements requirements{};
	bool driverWantsDedicated = false;
	bool optimal = false;
	bool deviceAddress = false;
	VkDeviceSize minAlignment = 0;
	VkBuffer dedicatedBuffer = VK_NULL_HANDLE;
	VkImage dedicatedImage = VK_NULL_HANDLE;
};

VkDeviceSize AlignUp(VkDeviceSize value, VkDeviceSize alignment)
{
	return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

bool SamePage(VkDeviceSize first, VkDeviceSize second, VkDeviceSize pageSize)
{
	return first / pageSize == second / pageSize;
}

}

using namespace VulkanMemory;

struct VmaAllocation_T
{
	MemoryBlock* block = nullptr;
	VkDeviceSize offset = 0;
	VkDeviceSize size = 0;
	// Maps this allocation holds on its block.
	int mapCount = 0;
	bool persistentlyMapped = false;
};

struct VmaAllocator_T
{
	std::mutex mutex;
	VmaAllocatorCreateFlags flags = 0;
	VkDevice device = VK_NULL_HANDLE;
	VkDeviceSize blockSize = DefaultBlockSize;
	VkDeviceSize granularity = 1;
	VkPhysicalDeviceMemoryProperties memory{};
	std::vector<std::unique_ptr<MemoryBlock>> blocks[VK_MAX_MEMORY_TYPES];
	uint32_t liveAllocations = 0;

	// The memory type for a request, or -1.
	int ChooseMemoryType(uint32_t allowedTypes, const VmaAllocationCreateInfo& info) const
	{
		VkMemoryPropertyFlags required = info.requiredFlags;
		VkMemoryPropertyFlags preferred = info.preferredFlags;
		switch (info.usage)
		{
		case VMA_MEMORY_USAGE_GPU_ONLY:
			preferred |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
			break;
		case VMA_MEMORY_USAGE_CPU_ONLY:
			required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
			break;
		case VMA_MEMORY_USAGE_GPU_TO_CPU:
			required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
			preferred |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
			break;
		default:
			break;
		}
		if (info.memoryTypeBits != 0)
			allowedTypes &= info.memoryTypeBits;
		int best = -1;
		int bestScore = -1;
		for (uint32_t type = 0; type < memory.memoryTypeCount; type++)
		{
			if ((allowedTypes & (1u << type)) == 0)
				continue;
			const VkMemoryPropertyFlags flags = memory.memoryTypes[type].propertyFlags;
			if ((flags & required) != required)
				continue;
			const int score = std::popcount(flags & preferred);
			if (score > bestScore)
			{
				best = int(type);
				bestScore = score;
			}
		}
		return best;
	}

	VkResult AllocateDeviceMemory(MemoryBlock& block, const Request* dedicatedFor)
	{
		VkMemoryAllocateInfo info = {};
		info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
		info.allocationSize = block.size;
		info.memoryTypeIndex = block.memoryType;
		VkMemoryDedicatedAllocateInfo dedicatedInfo = {};
		dedicatedInfo.sType = VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO;
		VkMemoryAllocateFlagsInfo flagsInfo = {};
		flagsInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO;
		const void** next = &info.pNext;
		if (dedicatedFor != nullptr && (flags & VMA_ALLOCATOR_CREATE_KHR_DEDICATED_ALLOCATION_BIT) != 0)
		{
			dedicatedInfo.buffer = dedicatedFor->dedicatedBuffer;
			dedicatedInfo.image = dedicatedFor->dedicatedImage;
			*next = &dedicatedInfo;
			next = &dedicatedInfo.pNext;
		}
		if (block.deviceAddress)
		{
			flagsInfo.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
			*next = &flagsInfo;
		}
		return vkAllocateMemory(device, &info, nullptr, &block.memory);
	}

	// First fit in the block; false when the request does not fit.
	bool Place(MemoryBlock& block, VkDeviceSize size, VkDeviceSize alignment, bool optimal, VkDeviceSize& offset)
	{
		const size_t count = block.pieces.size();
		for (size_t index = 0; index <= count; index++)
		{
			const Piece* before = index > 0 ? &block.pieces[index - 1] : nullptr;
			const Piece* after = index < count ? &block.pieces[index] : nullptr;
			VkDeviceSize start = AlignUp(before != nullptr ? before->offset + before->size : 0, alignment);
			if (before != nullptr && before->optimal != optimal &&
				SamePage(before->offset + before->size - 1, start, granularity))
			{
				start = AlignUp(start, granularity);
			}
			const VkDeviceSize limit = after != nullptr ? after->offset : block.size;
			if (start > limit || limit - start < size)
				continue;
			if (after != nullptr && after->optimal != optimal && SamePage(start + size - 1, after->offset, granularity))
				continue;
			block.pieces.insert(block.pieces.begin() + index, Piece{start, size, optimal});
			offset = start;
			return true;
		}
		return false;
	}

	VkResult Allocate(const Request& request, const VmaAllocationCreateInfo& info, VmaAllocation* result)
	{
		const int type = ChooseMemoryType(request.requirements.memoryTypeBits, info);
		if (type < 0)
			return VK_ERROR_OUT_OF_DEVICE_MEMORY;
		const VkDeviceSize size = request.requirements.size;
		const VkDeviceSize alignment = std::max<VkDeviceSize>(
			{request.requirements.alignment, request.minAlignment, 1});
		auto allocation = std::make_unique<VmaAllocation_T>();
		allocation->size = size;

		std::lock_guard<std::mutex> lock(mutex);
		auto& typeBlocks = blocks[type];
		const bool dedicated = (info.flags & VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT) != 0 ||
			request.driverWantsDedicated || size > blockSize;
		if (dedicated)
		{
			auto block = std::make_unique<MemoryBlock>();
			block->size = size;
			block->memoryType = uint32_t(type);
			block->dedicated = true;
			block->deviceAddress = request.deviceAddress;
			const VkResult made = AllocateDeviceMemory(*block, &request);
			if (made != VK_SUCCESS)
				return made;
			block->pieces.push_back(Piece{0, size, request.optimal});
			allocation->block = block.get();
			typeBlocks.push_back(std::move(block));
		}
		else
		{
			for (auto& block : typeBlocks)
			{
				if (block->dedicated || (request.deviceAddress && !block->deviceAddress))
					continue;
				if (Place(*block, size, alignment, request.optimal, allocation->offset))
				{
					allocation->block = block.get();
					break;
				}
			}
			if (allocation->block == nullptr)
			{
				auto block = std::make_unique<MemoryBlock>();
				block->size = blockSize;
				block->memoryType = uint32_t(type);
				block->deviceAddress = request.deviceAddress;
				const VkResult made = AllocateDeviceMemory(*block, nullptr);
				if (made != VK_SUCCESS)
					return made;
				Place(*block, size, alignment, request.optimal, allocation->offset);
				allocation->block = block.get();
				typeBlocks.push_back(std::move(block));
			}
		}
		liveAllocations++;
		*result = allocation.release();
		return VK_SUCCESS;
	}

	VkResult MapLocked(VmaAllocation allocation, void** data)
	{
		MemoryBlock& block = *allocation->block;
		if ((memory.memoryTypes[block.memoryType].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) == 0)
			return VK_ERROR_MEMORY_MAP_FAILED;
		if (block.mapCount == 0)
		{
			void* start = nullptr;
			const VkResult result = vkMapMemory(device, block.memory, 0, VK_WHOLE_SIZE, 0, &start);
			if (result != VK_SUCCESS)
				return result;
			block.mapped = static_cast<uint8_t*>(start);
		}
		block.mapCount++;
		allocation->mapCount++;
		*data = block.mapped + allocation->offset;
		return VK_SUCCESS;
	}

	void UnmapLocked(VmaAllocation allocation, int count)
	{
		MemoryBlock& block = *allocation->block;
		allocation->mapCount -= count;
		block.mapCount -= count;
		if (block.mapCount == 0 && count > 0)
		{
			vkUnmapMemory(device, block.memory);
			block.mapped = nullptr;
		}
	}

	void Free(VmaAllocation allocation)
	{
		std::lock_guard<std::mutex> lock(mutex);
		MemoryBlock* block = allocation->block;
		// An allocation freed while mapped gives its maps back with it.
		UnmapLocked(allocation, allocation->mapCount);
		auto& pieces = block->pieces;
		pieces.erase(std::find_if(pieces.begin(), pieces.end(),
			[&](const Piece& piece) { return piece.offset == allocation->offset; }));
		if (pieces.empty())
		{
			vkFreeMemory(device, block->memory, nullptr);
			auto& typeBlocks = blocks[block->memoryType];
			typeBlocks.erase(std::find_if(typeBlocks.begin(), typeBlocks.end(),
				[&](const std::unique_ptr<MemoryBlock>& entry) { return entry.get() == block; }));
		}
		liveAllocations--;
		delete allocation;
	}

	// An allocation made with the mapped flag stays mapped until it is freed.
	VkResult MapPersistently(const VmaAllocationCreateInfo& info, VmaAllocation allocation)
	{
		if ((info.flags & VMA_ALLOCATION_CREATE_MAPPED_BIT) == 0)
			return VK_SUCCESS;
		std::lock_guard<std::mutex> lock(mutex);
		void* data = nullptr;
		const VkResult result = MapLocked(allocation, &data);
		allocation->persistentlyMapped = result == VK_SUCCESS;
		return result;
	}
};

VkResult vmaCreateAllocator(const VmaAllocatorCreateInfo* createInfo, VmaAllocator* allocator)
{
	*allocator = nullptr;
	if (createInfo->device == VK_NULL_HANDLE || createInfo->physicalDevice == VK_NULL_HANDLE)
		return VK_ERROR_INITIALIZATION_FAILED;
	auto result = std::make_unique<VmaAllocator_T>();
	result->flags = createInfo->flags;
	result->device = createInfo->device;
	if (createInfo->preferredLargeHeapBlockSize != 0)
		result->blockSize = createInfo->preferredLargeHeapBlockSize;
	vkGetPhysicalDeviceMemoryProperties(createInfo->physicalDevice, &result->memory);
	VkPhysicalDeviceProperties properties{};
	vkGetPhysicalDeviceProperties(createInfo->physicalDevice, &properties);
	result->granularity = std::max<VkDeviceSize>(properties.limits.bufferImageGranularity, 1);
	*allocator = result.release();
	return VK_SUCCESS;
}

void vmaDestroyAllocator(VmaAllocator allocator)
{
	if (allocator == nullptr)
		return;
	VELMOR_CHECK(allocator->liveAllocations == 0);
	for (auto& typeBlocks : allocator->blocks)
	{
		for (auto& block : typeBlocks)
			vkFreeMemory(allocator->device, block->memory, nullptr);
	}
	delete allocator;
}

namespace
{

// The resource's memory requirements and, where the device can say so,
// whether the driver wants it to have memory of its own. The allocator's
// flag means the device has the extension, so its entry points are there
// whatever the API version.
template<typename Info, typename Query>
void DedicatedRequirements(const Info& info, Query query, VkDevice device, Request& request)
{
	VkMemoryDedicatedRequirements dedicated = {};
	dedicated.sType = VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS;
	VkMemoryRequirements2 requirements = {};
	requirements.sType = VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2;
	requirements.pNext = &dedicated;
	query(device, &info, &requirements);
	request.requirements = requirements.memoryRequirements;
	request.driverWantsDedicated = dedicated.prefersDedicatedAllocation || dedicated.requiresDedicatedAllocation;
}

void BufferRequirements(VmaAllocator allocator, VkBuffer buffer, Request& request)
{
	if ((allocator->flags & VMA_ALLOCATOR_CREATE_KHR_DEDICATED_ALLOCATION_BIT) == 0)
	{
		vkGetBufferMemoryRequirements(allocator->device, buffer, &request.requirements);
		return;
	}
	VkBufferMemoryRequirementsInfo2 info = {};
	info.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_REQUIREMENTS_INFO_2;
	info.buffer = buffer;
	DedicatedRequirements(info, vkGetBufferMemoryRequirements2KHR, allocator->device, request);
}

void ImageRequirements(VmaAllocator allocator, VkImage image, Request& request)
{
	if ((allocator->flags & VMA_ALLOCATOR_CREATE_KHR_DEDICATED_ALLOCATION_BIT) == 0)
	{
		vkGetImageMemoryRequirements(allocator->device, image, &request.requirements);
		return;
	}
	VkImageMemoryRequirementsInfo2 info = {};
	info.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_REQUIREMENTS_INFO_2;
	info.image = image;
	DedicatedRequirements(info, vkGetImageMemoryRequirements2KHR, allocator->device, request);
}

// Gives a buffer or image just made its memory: allocates, binds and maps it
// when asked; on any failure destroys the object and frees what it had, so
// the caller's outputs stay empty.
template <typename Handle, typename Bind, typename Destroy>
VkResult GiveMemory(VmaAllocator allocator, const Request& request, const VmaAllocationCreateInfo& allocationInfo,
	Handle made, Bind bind, Destroy destroy, Handle* handle, VmaAllocation* allocation, VmaAllocationInfo* resultInfo)
{
	VmaAllocation memory = nullptr;
	VkResult result = allocator->Allocate(request, allocationInfo, &memory);
	if (result == VK_SUCCESS)
		result = bind(allocator->device, made, memory->block->memory, memory->offset);
	if (result == VK_SUCCESS)
		result = allocator->MapPersistently(allocationInfo, memory);
	if (result != VK_SUCCESS)
	{
		destroy(allocator->device, made, nullptr);
		if (memory != nullptr)
			allocator->Free(memory);
		return result;
	}
	if (resultInfo != nullptr)
		vmaGetAllocationInfo(allocator, memory, resultInfo);
	*handle = made;
	*allocation = memory;
	return VK_SUCCESS;
}

}

VkResult vmaCreateBufferWithAlignment(VmaAllocator allocator, const VkBufferCreateInfo* bufferInfo,
	const VmaAllocationCreateInfo* allocationInfo, VkDeviceSize minAlignment, VkBuffer* buffer,
	VmaAllocation* allocation, VmaAllocationInfo* resultInfo)
{
	*buffer = VK_NULL_HANDLE;
	*allocation = nullptr;
	VkBuffer made = VK_NULL_HANDLE;
	VkResult result = vkCreateBuffer(allocator->device, bufferInfo, nullptr, &made);
	if (result != VK_SUCCESS)
		return result;
	Request request;
	BufferRequirements(allocator, made, request);
	request.minAlignment = minAlignment;
	request.dedicatedBuffer = made;
	request.deviceAddress = (allocator->flags & VMA_ALLOCATOR_CREATE_BUFFER_DEVICE_ADDRESS_BIT) != 0 &&
		(bufferInfo->usage & VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT) != 0;
	return GiveMemory(allocator, request, *allocationInfo, made, vkBindBufferMemory, vkDestroyBuffer, buffer, allocation,
		resultInfo);
}

VkResult vmaCreateBuffer(VmaAllocator allocator, const VkBufferCreateInfo* bufferInfo,
	const VmaAllocationCreateInfo* allocationInfo, VkBuffer* buffer, VmaAllocation* allocation,
	VmaAllocationInfo* resultInfo)
{
	return vmaCreateBufferWithAlignment(allocator, bufferInfo, allocationInfo, 0, buffer, allocation, resultInfo);
}

VkResult vmaCreateImage(VmaAllocator allocator, const VkImageCreateInfo* imageInfo,
	const VmaAllocationCreateInfo* allocationInfo, VkImage* image, VmaAllocation* allocation,
	VmaAllocationInfo* resultInfo)
{
	*image = VK_NULL_HANDLE;
	*allocation = nullptr;
	VkImage made = VK_NULL_HANDLE;
	VkResult result = vkCreateImage(allocator->device, imageInfo, nullptr, &made);
	if (result != VK_SUCCESS)
		return result;
	Request request;
	ImageRequirements(allocator, made, request);
	request.optimal = imageInfo->tiling == VK_IMAGE_TILING_OPTIMAL;
	request.dedicatedImage = made;
	return GiveMemory(allocator, request, *allocationInfo, made, vkBindImageMemory, vkDestroyImage, image, allocation,
		resultInfo);
}

void vmaDestroyBuffer(VmaAllocator allocator, VkBuffer buffer, VmaAllocation allocation)
{
	if (buffer != VK_NULL_HANDLE)
		vkDestroyBuffer(allocator->device, buffer, nullptr);
	if (allocation != nullptr)
		allocator->Free(allocation);
}

void vmaDestroyImage(VmaAllocator allocator, VkImage image, VmaAllocation allocation)
{
	if (image != VK_NULL_HANDLE)
		vkDestroyImage(allocator->device, image, nullptr);
	if (allocation != nullptr)
		allocator->Free(allocation);
}

VkResult vmaMapMemory(VmaAllocator allocator, VmaAllocation allocation, void** data)
{
	std::lock_guard<std::mutex> lock(allocator->mutex);
	*data = nullptr;
	return allocator->MapLocked(allocation, data);
}

void vmaUnmapMemory(VmaAllocator allocator, VmaAllocation allocation)
{
	std::lock_guard<std::mutex> lock(allocator->mutex);
	// The map of a persistently mapped allocation is not the caller's to
	// give back.
	const int ownMaps = allocation->mapCount - (allocation->persistentlyMapped ? 1 : 0);
	VELMOR_CHECK(ownMaps > 0);
	if (ownMaps > 0)
		allocator->UnmapLocked(allocation, 1);
}

void vmaGetAllocationInfo(VmaAllocator allocator, VmaAllocation allocation, VmaAllocationInfo* info)
{
	std::lock_guard<std::mutex> lock(allocator->mutex);
	info->memoryType = allocation->block->memoryType;
	info->deviceMemory = allocation->block->memory;
	info->offset = allocation->offset;
	info->size = allocation->size;
	info->pMappedData = allocation->persistentlyMapped ? allocation->block->mapped + allocation->offset : nullptr;
}

VkResult vmaFindMemoryTypeIndex(VmaAllocator allocator, uint32_t memoryTypeBits,
	const VmaAllocationCreateInfo* allocationInfo, uint32_t* memoryTypeIndex)
{
	const int type = allocator->ChooseMemoryType(memoryTypeBits, *allocationInfo);
	if (type < 0)
		return VK_ERROR_FEATURE_NOT_PRESENT;
	*memoryTypeIndex = uint32_t(type);
	return VK_SUCCESS;
}

uint32_t vmaGetLiveAllocationCount(VmaAllocator allocator)
{
	std::lock_guard<std::mutex> lock(allocator->mutex);
	return allocator->liveAllocations;
}
