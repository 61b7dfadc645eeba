// A stored pipeline cache's header against a device, on any bytes. The first
// byte picks the device: below 128 one whose vendor, device and cache
// identifier are the input's own (so that the version and the lengths
// decide), else a fixed one. A cache let through holds a whole header of
// this device within its bytes.

#include <cstdlib>
#include <cstring>

#include "render/vulkan/wrapper/pipeline_cache_header.h"

namespace
{
uint32_t PipelineCacheFuzzWord(const uint8_t* bytes, size_t size, size_t at)
{
	uint32_t word = 0;
	for (size_t i = 0; i < 4 && at + i < size; i++) word |= uint32_t(bytes[at + i]) << (8 * i);
	return word;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1) return 0;
	const uint8_t* cache = data + 1;
	const size_t length = size - 1;
	VkPhysicalDeviceProperties properties{};
	properties.vendorID = 0x10005;
	properties.deviceID = 0;
	memcpy(properties.pipelineCacheUUID, "lavapipe-cache-1", VK_UUID_SIZE);
	if (data[0] < 128)
	{
		properties.vendorID = PipelineCacheFuzzWord(cache, length, 8);
		properties.deviceID = PipelineCacheFuzzWord(cache, length, 12);
		for (size_t i = 0; i < VK_UUID_SIZE && 16 + i < length; i++) properties.pipelineCacheUUID[i] = cache[16 + i];
	}
	// Bytes of exactly the file's size, so that reading past them is caught.
	uint8_t* copy = length > 0 ? new uint8_t[length] : nullptr;
	if (length > 0) memcpy(copy, cache, length);
	if (PipelineCacheRefusal(copy, length, properties) == nullptr)
	{
		const uint32_t header = PipelineCacheFuzzWord(copy, length, 0);
		if (length < 32 || header < 32 || header > length || PipelineCacheFuzzWord(copy, length, 4) != 1 ||
			PipelineCacheFuzzWord(copy, length, 8) != properties.vendorID ||
			memcmp(copy + 16, properties.pipelineCacheUUID, VK_UUID_SIZE) != 0)
			abort();
	}
	delete[] copy;
	return 0;
}
