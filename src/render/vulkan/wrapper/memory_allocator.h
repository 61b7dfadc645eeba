#pragma once
// Memory for Vulkan buffers and images. The backend was written against the
// calls of the widely used Vulkan memory allocator; the system's packages do
// not carry that library, so this layer keeps its names and the part of its
// behaviour the backend relies on:
//
// - the memory type is the allowed one that holds the required flags (and
//   those the usage implies) and most of the preferred ones;
// - dedicated requests, and those the driver wants dedicated, get memory of
//   their own; everything else is placed first-fit in large blocks, one list
//   of blocks per memory type, honouring alignment and the device's
//   buffer-image granularity;
// - mapping is counted per piece of device memory, so pieces of one block
//   map and unmap independently;
// - one mutex guards the allocator, and it counts its live allocations,
//   which must be none when it is destroyed.

#include <cstdint>

#include <volk.h>

struct VmaAllocator_T;
struct VmaAllocation_T;
typedef VmaAllocator_T* VmaAllocator;
typedef VmaAllocation_T* VmaAllocation;

enum VmaMemoryUsage
{
	VMA_MEMORY_USAGE_UNKNOWN = 0,
	// Device-local memory preferred.
	VMA_MEMORY_USAGE_GPU_ONLY = 1,
	// Host-visible and host-coherent memory required.
	VMA_MEMORY_USAGE_CPU_ONLY = 2,
	// Host-visible memory required, host-cached preferred: read-back.
	VMA_MEMORY_USAGE_GPU_TO_CPU = 4,
};

enum VmaAllocationCreateFlagBits
{
	VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT = 0x1,
	// Mapped from creation to destruction.
	VMA_ALLOCATION_CREATE_MAPPED_BIT = 0x4,
};
typedef VkFlags VmaAllocationCreateFlags;

enum VmaAllocatorCreateFlagBits
{
	// The device has VK_KHR_dedicated_allocation and
	// VK_KHR_get_memory_requirements2: ask the driver whether a resource
	// wants memory of its own.
	VMA_ALLOCATOR_CREATE_KHR_DEDICATED_ALLOCATION_BIT = 0x2,
	// The device has VK_KHR_buffer_device_address.
	VMA_ALLOCATOR_CREATE_BUFFER_DEVICE_ADDRESS_BIT = 0x20,
};
typedef VkFlags VmaAllocatorCreateFlags;

struct VmaAllocatorCreateInfo
{
	VmaAllocatorCreateFlags flags = 0;
	VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
	VkDevice device = VK_NULL_HANDLE;
	// The size of the blocks that small allocations share; 0 takes 64 MiB.
	VkDeviceSize preferredLargeHeapBlockSize = 0;
	VkInstance instance = VK_NULL_HANDLE;
	uint32_t vulkanApiVersion = 0;
};

struct VmaAllocationCreateInfo
{
	VmaAllocationCreateFlags flags = 0;
	VmaMemoryUsage usage = VMA_MEMORY_USAGE_UNKNOWN;
	VkMemoryPropertyFlags requiredFlags = 0;
	VkMemoryPropertyFlags preferredFlags = 0;
	// The memory types allowed, one bit each; 0 allows all.
	uint32_t memoryTypeBits = 0;
};

struct VmaAllocationInfo
{
	uint32_t memoryType = 0;
	VkDeviceMemory deviceMemory = VK_NULL_HANDLE;
	VkDeviceSize offset = 0;
	VkDeviceSize size = 0;
	// The mapped start of an allocation made with the mapped flag, else null.
	void* pMappedData = nullptr;
};

VkResult vmaCreateAllocator(const VmaAllocatorCreateInfo* createInfo, VmaAllocator* allocator);
void vmaDestroyAllocator(VmaAllocator allocator);

// Create the resource, allocate and bind its memory. On failure nothing is
// left behind and the outputs are null.
VkResult vmaCreateBuffer(VmaAllocator allocator, const VkBufferCreateInfo* bufferInfo,
	const VmaAllocationCreateInfo* allocationInfo, VkBuffer* buffer, VmaAllocation* allocation,
	VmaAllocationInfo* resultInfo);
VkResult vmaCreateBufferWithAlignment(VmaAllocator allocator, const VkBufferCreateInfo* bufferInfo,
	const VmaAllocationCreateInfo* allocationInfo, VkDeviceSize minAlignment, VkBuffer* buffer,
	VmaAllocation* allocation, VmaAllocationInfo* resultInfo);
VkResult vmaCreateImage(VmaAllocator allocator, const VkImageCreateInfo* imageInfo,
	const VmaAllocationCreateInfo* allocationInfo, VkImage* image, VmaAllocation* allocation,
	VmaAllocationInfo* resultInfo);
void vmaDestroyBuffer(VmaAllocator allocator, VkBuffer buffer, VmaAllocation allocation);
void vmaDestroyImage(VmaAllocator allocator, VkImage image, VmaAllocation allocation);

VkResult vmaMapMemory(VmaAllocator allocator, VmaAllocation allocation, void** data);
void vmaUnmapMemory(VmaAllocator allocator, VmaAllocation allocation);
void vmaGetAllocationInfo(VmaAllocator allocator, VmaAllocation allocation, VmaAllocationInfo* info);

// The memory type an allocation of the create info would get among the
// allowed ones; VK_ERROR_FEATURE_NOT_PRESENT when none serves.
VkResult vmaFindMemoryTypeIndex(VmaAllocator allocator, uint32_t memoryTypeBits,
	const VmaAllocationCreateInfo* allocationInfo, uint32_t* memoryTypeIndex);

// The allocations made and not yet freed.
uint32_t vmaGetLiveAllocationCount(VmaAllocator allocator);
