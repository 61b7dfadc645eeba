#pragma once
// Whether a stored pipeline cache was made by this device: Vulkan's own
// header, its length, version, vendor, device and cache identifier. A file of
// another device, driver or layout version is of no use, and some drivers do
// not survive it, so only a matching one reaches vkCreatePipelineCache.

#include <cstddef>
#include <cstdint>

#include <volk.h>

bool PipelineCacheFitsDevice(const uint8_t* data, size_t size, const VkPhysicalDeviceProperties& properties);
