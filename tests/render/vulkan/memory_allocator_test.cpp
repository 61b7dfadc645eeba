// The memory allocator layer: the memory type each request gets (on a
// made-up device), and on lavapipe the placement of allocations in shared
// blocks, memory of their own, counted mapping, the device-address flag and
// a request nothing can serve.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/wrapper/memory_allocator.h"
#include "render/vulkan/wrapper/resource_builders.h"

namespace
{

// The made-up device's memory: device-local; host-visible; host-visible
// and cached; device-local and host-visible.
void VKAPI_PTR MadeUpMemory(VkPhysicalDevice, VkPhysicalDeviceMemoryProperties* properties)
{
	*properties = {};
	const VkMemoryPropertyFlags coherent = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
	const VkMemoryPropertyFlags types[] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, coherent,
		coherent | VK_MEMORY_PROPERTY_HOST_CACHED_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | coherent};
	properties->memoryTypeCount = 4;
	for (uint32_t type = 0; type < 4; type++)
		properties->memoryTypes[type].propertyFlags = types[type];
	properties->memoryHeapCount = 1;
	properties->memoryHeaps[0].size = VkDeviceSize(1) << 30;
}

void VKAPI_PTR MadeUpProperties(VkPhysicalDevice, VkPhysicalDeviceProperties* properties)
{
	*properties = {};
	properties->limits.bufferImageGranularity = 1024;
}

VmaAllocationCreateInfo Request(VmaMemoryUsage usage, VkMemoryPropertyFlags required = 0,
	VkMemoryPropertyFlags preferred = 0, uint32_t memoryTypeBits = 0)
{
	VmaAllocationCreateInfo info;
	info.usage = usage;
	info.requiredFlags = required;
	info.preferredFlags = preferred;
	info.memoryTypeBits = memoryTypeBits;
	return info;
}

int mapCalls = 0;
int unmapCalls = 0;
int freeCalls = 0;
PFN_vkMapMemory realMap = nullptr;
PFN_vkUnmapMemory realUnmap = nullptr;
PFN_vkFreeMemory realFree = nullptr;
PFN_vkAllocateMemory realAllocate = nullptr;
std::vector<VkMemoryAllocateFlags> allocateFlags;

VkResult VKAPI_PTR CountedMap(VkDevice device, VkDeviceMemory memory, VkDeviceSize offset, VkDeviceSize size,
	VkMemoryMapFlags flags, void** data)
{
	mapCalls++;
	return realMap(device, memory, offset, size, flags, data);
}

void VKAPI_PTR CountedUnmap(VkDevice device, VkDeviceMemory memory)
{
	unmapCalls++;
	realUnmap(device, memory);
}

void VKAPI_PTR CountedFree(VkDevice device, VkDeviceMemory memory, const VkAllocationCallbacks* allocator)
{
	freeCalls++;
	realFree(device, memory, allocator);
}

VkResult VKAPI_PTR WatchedAllocate(VkDevice device, const VkMemoryAllocateInfo* info,
	const VkAllocationCallbacks* allocator, VkDeviceMemory* memory)
{
	VkMemoryAllocateFlags flags = 0;
	for (auto* next = static_cast<const VkBaseInStructure*>(info->pNext); next != nullptr; next = next->pNext)
	{
		if (next->sType == VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO)
			flags = reinterpret_cast<const VkMemoryAllocateFlagsInfo*>(next)->flags;
	}
	allocateFlags.push_back(flags);
	return realAllocate(device, info, allocator, memory);
}

class MemoryAllocatorOnLavapipe : public lavapipe::DeviceTest
{
protected:
	// A buffer straight from the allocator, with its placement.
	struct Made
	{
		VkBuffer buffer = VK_NULL_HANDLE;
		VmaAllocation allocation = nullptr;
		VmaAllocationInfo info;
		VkResult result = VK_SUCCESS;
	};

	Made Buffer(VkDeviceSize size, const VmaAllocationCreateInfo& request, VkDeviceSize minAlignment = 0,
		VkBufferUsageFlags usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT)
	{
		VkBufferCreateInfo info = {};
		info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
		info.size = size;
		info.usage = usage;
		Made made;
		made.result = vmaCreateBufferWithAlignment(device->Allocator, &info, &request, minAlignment, &made.buffer,
			&made.allocation, &made.info);
		return made;
	}

	void Destroy(Made& made) { vmaDestroyBuffer(device->Allocator, made.buffer, made.allocation); }
};

} // namespace

TEST(MemoryAllocator, EachRequestGetsTheTypeThatServesItBest)
{
	lavapipe::EntryPointSwap memory(vkGetPhysicalDeviceMemoryProperties, &MadeUpMemory);
	lavapipe::EntryPointSwap properties(vkGetPhysicalDeviceProperties, &MadeUpProperties);
	VmaAllocatorCreateInfo createInfo;
	createInfo.physicalDevice = reinterpret_cast<VkPhysicalDevice>(1);
	createInfo.device = reinterpret_cast<VkDevice>(1);
	VmaAllocator allocator = nullptr;
	ASSERT_EQ(vmaCreateAllocator(&createInfo, &allocator), VK_SUCCESS);

	const VkMemoryPropertyFlags hostVisible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
	const VkMemoryPropertyFlags deviceLocal = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
	const struct
	{
		const char* what;
		VmaAllocationCreateInfo request;
		uint32_t allowed;
		int type;
	} rows[] = {
		{"GPU only: the first device-local type", Request(VMA_MEMORY_USAGE_GPU_ONLY), 0xF, 0},
		{"CPU only: host-visible and coherent", Request(VMA_MEMORY_USAGE_CPU_ONLY), 0xF, 1},
		{"GPU to CPU: cached preferred", Request(VMA_MEMORY_USAGE_GPU_TO_CPU), 0xF, 2},
		{"required and preferred flags", Request(VMA_MEMORY_USAGE_UNKNOWN, hostVisible, deviceLocal), 0xF, 3},
		{"the resource allows one type", Request(VMA_MEMORY_USAGE_GPU_ONLY), 0x2, 1},
		{"the request allows one type", Request(VMA_MEMORY_USAGE_UNKNOWN, 0, 0, 0x4), 0xF, 2},
		{"implied and given flags add up", Request(VMA_MEMORY_USAGE_CPU_ONLY, 0, deviceLocal), 0xF, 3},
		{"nothing is protected", Request(VMA_MEMORY_USAGE_UNKNOWN, VK_MEMORY_PROPERTY_PROTECTED_BIT), 0xF, -1},
		{"nothing allowed is host-visible", Request(VMA_MEMORY_USAGE_CPU_ONLY), 0x1, -1},
	};
	for (const auto& row : rows)
	{
		uint32_t type = 99;
		const VkResult result = vmaFindMemoryTypeIndex(allocator, row.allowed, &row.request, &type);
		if (row.type < 0)
		{
			EXPECT_EQ(result, VK_ERROR_FEATURE_NOT_PRESENT) << row.what;
		}
		else
			EXPECT_EQ(int(type), row.type) << row.what;
	}
	EXPECT_EQ(vmaGetLiveAllocationCount(allocator), 0u);
	vmaDestroyAllocator(allocator);
}

TEST_F(MemoryAllocatorOnLavapipe, SmallAllocationsShareABlockWithoutOverlapping)
{
	const VmaAllocationCreateInfo gpu = Request(VMA_MEMORY_USAGE_GPU_ONLY);
	Made first = Buffer(100, gpu);
	Made second = Buffer(100, gpu);
	Made aligned = Buffer(100, gpu, 4096);
	ASSERT_EQ(first.result, VK_SUCCESS);
	ASSERT_EQ(second.result, VK_SUCCESS);
	ASSERT_EQ(aligned.result, VK_SUCCESS);
	VkMemoryRequirements requirements;
	vkGetBufferMemoryRequirements(device->Device, first.buffer, &requirements);
	EXPECT_EQ(first.info.deviceMemory, second.info.deviceMemory);
	EXPECT_EQ(first.info.deviceMemory, aligned.info.deviceMemory);
	EXPECT_EQ(first.info.offset, 0u);
	EXPECT_GE(second.info.offset, first.info.offset + first.info.size);
	EXPECT_EQ(second.info.offset % requirements.alignment, 0u);
	EXPECT_EQ(aligned.info.offset % 4096, 0u);
	EXPECT_GE(aligned.info.offset, second.info.offset + second.info.size);
	EXPECT_EQ(vmaGetLiveAllocationCount(device->Allocator), 3u);

	// The space of a freed allocation is taken again, first fit.
	const VkDeviceSize freedOffset = second.info.offset;
	Destroy(second);
	Made again = Buffer(64, gpu);
	EXPECT_EQ(again.info.offset, freedOffset);

	// An optimal image and a buffer never share a page of the granularity.
	const VkDeviceSize granularity = device->PhysicalDevice.Properties.Core.limits.bufferImageGranularity;
	VkDeviceSize imageBytes = 0;
	auto image = ImageBuilder()
					 .Size(16, 16)
					 .Format(VK_FORMAT_R8G8B8A8_UNORM)
					 .Usage(VK_IMAGE_USAGE_SAMPLED_BIT)
					 .DebugName("test.image")
					 .Create(device.get(), &imageBytes);
	EXPECT_GT(imageBytes, 0u);
	VmaAllocationInfo imageInfo;
	vmaGetAllocationInfo(device->Allocator, image->allocation, &imageInfo);
	Made after = Buffer(100, gpu);
	ASSERT_EQ(imageInfo.deviceMemory, after.info.deviceMemory);
	ASSERT_GT(granularity, 1u) << "lavapipe keeps images and buffers 64 bytes apart";
	const VkDeviceSize againEnd = again.info.offset + again.info.size;
	const VkDeviceSize imageEnd = imageInfo.offset + imageInfo.size;
	EXPECT_NE((againEnd - 1) / granularity, imageInfo.offset / granularity);
	EXPECT_GE(after.info.offset, imageEnd);
	EXPECT_NE((imageEnd - 1) / granularity, after.info.offset / granularity);
	for (Made* made : {&first, &aligned, &again, &after})
		Destroy(*made);
	image.reset();
	EXPECT_EQ(vmaGetLiveAllocationCount(device->Allocator), 0u);
}

TEST_F(MemoryAllocatorOnLavapipe, DedicatedAndLargeAllocationsHaveMemoryOfTheirOwn)
{
	Made shared = Buffer(100, Request(VMA_MEMORY_USAGE_GPU_ONLY));
	VmaAllocationCreateInfo dedicatedRequest = Request(VMA_MEMORY_USAGE_GPU_ONLY);
	dedicatedRequest.flags = VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT;
	Made dedicated = Buffer(100, dedicatedRequest);
	Made large = Buffer(VkDeviceSize(65) << 20, Request(VMA_MEMORY_USAGE_GPU_ONLY));
	ASSERT_EQ(dedicated.result, VK_SUCCESS);
	ASSERT_EQ(large.result, VK_SUCCESS);
	EXPECT_NE(dedicated.info.deviceMemory, shared.info.deviceMemory);
	EXPECT_NE(large.info.deviceMemory, shared.info.deviceMemory);
	EXPECT_EQ(dedicated.info.offset, 0u);
	EXPECT_EQ(large.info.size, VkDeviceSize(65) << 20);

	realFree = vkFreeMemory;
	lavapipe::EntryPointSwap countFrees(vkFreeMemory, &CountedFree);
	freeCalls = 0;
	Destroy(dedicated);
	Destroy(large);
	EXPECT_EQ(freeCalls, 2);
	Destroy(shared);
	EXPECT_EQ(freeCalls, 3);
}

TEST_F(MemoryAllocatorOnLavapipe, MappingIsCountedPerMemory)
{
	const VmaAllocationCreateInfo cpu = Request(VMA_MEMORY_USAGE_CPU_ONLY);
	Made first = Buffer(64, cpu);
	Made second = Buffer(64, cpu);
	ASSERT_EQ(first.info.deviceMemory, second.info.deviceMemory);
	EXPECT_EQ(first.info.pMappedData, nullptr);

	realMap = vkMapMemory;
	realUnmap = vkUnmapMemory;
	lavapipe::EntryPointSwap countMaps(vkMapMemory, &CountedMap);
	lavapipe::EntryPointSwap countUnmaps(vkUnmapMemory, &CountedUnmap);
	mapCalls = unmapCalls = 0;
	void* firstData = nullptr;
	void* secondData = nullptr;
	ASSERT_EQ(vmaMapMemory(device->Allocator, first.allocation, &firstData), VK_SUCCESS);
	ASSERT_EQ(vmaMapMemory(device->Allocator, second.allocation, &secondData), VK_SUCCESS);
	EXPECT_EQ(mapCalls, 1);
	EXPECT_EQ(static_cast<uint8_t*>(secondData) - static_cast<uint8_t*>(firstData),
		std::ptrdiff_t(second.info.offset - first.info.offset));
	vmaUnmapMemory(device->Allocator, first.allocation);
	EXPECT_EQ(unmapCalls, 0);
	static_cast<uint8_t*>(secondData)[0] = 7;
	vmaUnmapMemory(device->Allocator, second.allocation);
	EXPECT_EQ(unmapCalls, 1);

	// Mapped from creation: the pointer is there, and further maps give the
	// same one; freeing gives the map back.
	VmaAllocationCreateInfo persistent = cpu;
	persistent.flags = VMA_ALLOCATION_CREATE_MAPPED_BIT;
	Made mapped = Buffer(64, persistent);
	ASSERT_NE(mapped.info.pMappedData, nullptr);
	void* again = nullptr;
	ASSERT_EQ(vmaMapMemory(device->Allocator, mapped.allocation, &again), VK_SUCCESS);
	EXPECT_EQ(again, mapped.info.pMappedData);
	vmaUnmapMemory(device->Allocator, mapped.allocation);
	const int unmapsBefore = unmapCalls;
	Destroy(first);
	Destroy(second);
	Destroy(mapped);
	EXPECT_EQ(unmapCalls, unmapsBefore + 1);

	// Memory the host cannot see does not map.
	auto deviceOnly = BufferBuilder()
						  .Size(64)
						  .Usage(VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT)
						  .MemoryType(0, 0, 0)
						  .Create(device.get());
	const bool hostVisible = (device->PhysicalDevice.Properties.Memory.memoryTypes[0].propertyFlags &
								 VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0;
	EXPECT_EQ(deviceOnly->Map(0, 64) != nullptr, hostVisible);
	if (hostVisible)
		deviceOnly->Unmap();
}

TEST_F(MemoryAllocatorOnLavapipe, DeviceAddressBuffersGetMemoryThatHasAnAddress)
{
	ASSERT_TRUE(device->SupportsExtension("VK_KHR_buffer_device_address"));
	realAllocate = vkAllocateMemory;
	lavapipe::EntryPointSwap watch(vkAllocateMemory, &WatchedAllocate);
	allocateFlags.clear();
	const VmaAllocationCreateInfo gpu = Request(VMA_MEMORY_USAGE_GPU_ONLY);
	Made plain = Buffer(256, gpu);
	Made addressed = Buffer(256, gpu, 0, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT);
	ASSERT_EQ(addressed.result, VK_SUCCESS);
	ASSERT_EQ(allocateFlags.size(), 2u);
	EXPECT_EQ(allocateFlags[0], 0u);
	EXPECT_EQ(allocateFlags[1], VkMemoryAllocateFlags(VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT));
	VkBufferDeviceAddressInfo addressInfo = {};
	addressInfo.sType = VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO;
	addressInfo.buffer = addressed.buffer;
	EXPECT_NE(vkGetBufferDeviceAddress(device->Device, &addressInfo), 0u);
	Destroy(plain);
	Destroy(addressed);
}

TEST_F(MemoryAllocatorOnLavapipe, ARequestNothingCanServeLeavesNothingBehind)
{
	const uint32_t live = vmaGetLiveAllocationCount(device->Allocator);
	Made refused = Buffer(64, Request(VMA_MEMORY_USAGE_UNKNOWN, VK_MEMORY_PROPERTY_PROTECTED_BIT));
	EXPECT_EQ(refused.result, VK_ERROR_OUT_OF_DEVICE_MEMORY);
	EXPECT_EQ(refused.buffer, VkBuffer(VK_NULL_HANDLE));
	EXPECT_EQ(refused.allocation, nullptr);

	std::string message;
	try
	{
		BufferBuilder()
			.Size(64)
			.Usage(VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT)
			.MemoryType(VK_MEMORY_PROPERTY_PROTECTED_BIT, 0)
			.Create(device.get());
	}
	catch (const CVulkanError& error)
	{
		message = error.what();
	}
	EXPECT_EQ(message, "Could not allocate memory for vulkan buffer: out of device memory");
	EXPECT_EQ(ImageBuilder()
				  .Size(4, 4)
				  .Format(VK_FORMAT_R8G8B8A8_UNORM)
				  .Usage(VK_IMAGE_USAGE_SAMPLED_BIT)
				  .MemoryType(VK_MEMORY_PROPERTY_PROTECTED_BIT, 0)
				  .TryCreate(device.get()),
		nullptr);
	EXPECT_EQ(vmaGetLiveAllocationCount(device->Allocator), live);
}
