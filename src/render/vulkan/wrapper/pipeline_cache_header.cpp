#include "render/vulkan/wrapper/pipeline_cache_header.h"

#include <cstring>

namespace
{

constexpr size_t HeaderSize = 16 + VK_UUID_SIZE;

uint32_t ReadWord(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}

const char* PipelineCacheRefusal(const uint8_t* data, size_t size, const VkPhysicalDeviceProperties& properties)
{
	// The header's own length: at least the fields read here, and within
	// the file.
	if (data == nullptr || size < HeaderSize || ReadWord(data) < HeaderSize || ReadWord(data) > size)
		return "shorter than its header";
	if (ReadWord(data + 4) != VK_PIPELINE_CACHE_HEADER_VERSION_ONE)
		return "of another header version";
	if (ReadWord(data + 8) != properties.vendorID || ReadWord(data + 12) != properties.deviceID ||
		memcmp(data + 16, properties.pipelineCacheUUID, VK_UUID_SIZE) != 0)
		return "made for another device or driver";
	return nullptr;
}
