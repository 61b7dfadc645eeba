#pragma once
// Binds the Vulkan implementation at run time. The library is opened by
// name, and volk takes every entry point from its vkGetInstanceProcAddr; no
// code of the engine calls Vulkan other than through volk's pointers.

#include <volk.h>

// The library that holds the implementation: MoltenVK on the device, the
// system's Vulkan loader elsewhere (which finds Mesa's lavapipe on a machine
// without a GPU driver). Tests point it at other files.
extern const char* VulkanLibraryName;

// Opens VulkanLibraryName and hands its vkGetInstanceProcAddr to volk, which
// resolves the global entry points. A library that cannot be opened, or that
// lacks vkGetInstanceProcAddr, writes one line to standard error and gives
// VK_ERROR_INITIALIZATION_FAILED.
VkResult LoadVulkanImplementation();
