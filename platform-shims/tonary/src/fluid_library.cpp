#include "tonary/src/fluid_library.h"

#include <dlfcn.h>

namespace tonary
{

void LoadFluidLibrary(FluidLibrary& library, const char* name)
{
	library = FluidLibrary();
	void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
	if (handle == nullptr)
	{
		// The loader's text names the library and the reason.
		const char* reason = dlerror();
		library.failure = reason != nullptr ? reason : std::string(name) + ": cannot be loaded";
		return;
	}
	const char* missing = nullptr;
#define TONARY_FLUID_TAKE(function)                                              \
	library.function = reinterpret_cast<decltype(library.function)>(dlsym(handle, #function)); \
	if (library.function == nullptr && missing == nullptr) missing = #function;
	TONARY_FLUID_FUNCTIONS(TONARY_FLUID_TAKE)
#undef TONARY_FLUID_TAKE
	if (missing != nullptr)
	{
		dlclose(handle);
		library = FluidLibrary();
		library.failure = std::string(name) + " lacks the function " + missing;
		return;
	}
	// The library stays open to the end of the process: synthesisers may
	// still run on the stream thread while it exits.
	library.failure.clear();
}

const FluidLibrary& Fluid()
{
	// The name of Debian's libfluidsynth3 package.
	static const FluidLibrary& library = []() -> const FluidLibrary& {
		static FluidLibrary loaded;
		LoadFluidLibrary(loaded, "libfluidsynth.so.3");
		return loaded;
	}();
	return library;
}

}
