#pragma once
// Mesa's drivers and the Vulkan loader's drivers and layers keep blocks for
// themselves that they never free. When SDL or the loader unloads them, those
// blocks lose their last reference and LeakSanitizer reports them as leaks of
// an unknown module. Loaded once more here and never unloaded, the libraries
// stay mapped and their blocks reachable, so a real leak of ours still shows.

#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace velmortest
{

inline void KeepGraphicsLibrariesLoaded()
{
	static const bool kept = [] {
		for (const char* library : {"libEGL.so.1", "libGL.so.1", "libGLX.so.0", "libGLESv2.so.2", "libvulkan.so.1"})
			dlopen(library, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
		// The DRI driver and the Vulkan drivers and layers are not on the
		// library path: they lie in the GL library's folder and its dri/.
		void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
		char origin[PATH_MAX] = {};
		if (gl != nullptr && dlinfo(gl, RTLD_DI_ORIGIN, origin) == 0)
		{
			const std::string folder = origin;
			for (const char* library :
				 {"/dri/swrast_dri.so", "/libvulkan_lvp.so", "/libvulkan_radeon.so", "/libvulkan_intel.so",
				  "/libvulkan_intel_hasvk.so", "/libVkLayer_MESA_device_select.so", "/libVkLayer_khronos_validation.so"})
				dlopen((folder + library).c_str(), RTLD_NOW | RTLD_NODELETE);
		}
		if (gl != nullptr) dlclose(gl);
		return true;
	}();
	(void)kept;
}

}
