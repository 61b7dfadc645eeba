#include "render/vulkan/wrapper/loader.h"

#include <dlfcn.h>

#include <cstdio>

#ifdef __APPLE__
const char* VulkanLibraryName = "moltenVK";
#else
const char* VulkanLibraryName = "libvulkan.so.1";
#endif

namespace
{

// The implementation stays open for the rest of the process: instances,
// devices and the functions volk resolved all live in it.
void* implementationLibrary = nullptr;

VkResult ReportLoadFailure(const char* reason)
{
	fprintf(stderr, "Mirel Molten VK init failed, error: %s\n", reason != nullptr ? reason : "unknown error");
	return VK_ERROR_INITIALIZATION_FAILED;
}

}

VkResult LoadVulkanImplementation()
{
	void* library = dlopen(VulkanLibraryName, RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr)
		return ReportLoadFailure(dlerror());
	dlerror();
	auto getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
	if (getInstanceProcAddr == nullptr)
	{
		const VkResult result = ReportLoadFailure(dlerror());
		dlclose(library);
		return result;
	}
	// Opening the same library again only counts up its references; the
	// earlier handle is let go so that one reference stays ours.
	if (implementationLibrary != nullptr)
		dlclose(implementationLibrary);
	implementationLibrary = library;
	volkInitializeCustom(getInstanceProcAddr);
	return VK_SUCCESS;
}
