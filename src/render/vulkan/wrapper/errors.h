#pragma once
// How the Vulkan object library and the backend above it report failures:
// every failed Vulkan call becomes a CVulkanError, whose text names the call
// and the result; messages of the validation layer go to the console.

#include <string>

#include <volk.h>

#include "utility/engine_errors.h"

[[noreturn]] void VulkanError(const char* text);

// Prints one message of the debug messenger; typestr is "vulkan error",
// "vulkan warning", ... An error also prints the script call stack when
// vk_debug_callstack is on.
void VulkanPrintLog(const char* typestr, const std::string& msg);

// "out of date" and the like; "vkResult <number>" for values without a text.
std::string VkResultToString(VkResult result);

// Throws "<text>: <result text>" for an error code; success and the status
// codes above it (incomplete, suboptimal, ...) pass.
void VulkanCheckResult(VkResult result, const char* text);
