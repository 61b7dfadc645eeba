#pragma once
// Why a stored pipeline cache's bytes may not reach this device, or null when
// they may: Vulkan's own header (its length, version one, the vendor, the
// device and the cache identifier) must name this very device and driver. A
// file of another device, driver or layout version is of no use, and some
// drivers do not survive it, so only a matching one reaches
// vkCreatePipelineCache.

#include <cstddef>
#include <cstdint>

#include <volk.h>

const char* PipelineCacheRefusal(const uint8_t* data, size_t size, const VkPhysicalDeviceProperties& properties);
