#include "multiplayer/curl_library.h"

#include <memory>
#include <utility>
#include <vector>

#include "utility/module.h"
#include "shared/diagnostics.h"

namespace
{

// The library Debian's libcurl4 package installs; its interface has kept
// this version since 2006.
constexpr const char* CurlLibraryName = "libcurl.so.4";

// Takes one function; the first one missing is kept to name it.
template <class Function>
void Take(FModule& module, Function& function, const char* name, const char*& missing)
{
	function = reinterpret_cast<Function>(module.GetSym(name));
	if (function == nullptr && missing == nullptr)
		missing = name;
}

// The libraries that served, open to the end of the process: the worker
// thread may still run in their code while the process exits.
void KeepOpen(std::unique_ptr<FModule> module)
{
	static auto* kept = new std::vector<FModule*>;
	kept->push_back(module.release());
}

}

void LoadCurlLibrary(CurlLibrary& library, const char* name)
{
	library = CurlLibrary();
	auto module = std::make_unique<FModule>();
	if (!module->Open(name))
	{
		library.failure = module->GetError().GetChars();
		return;
	}
	const char* missing = nullptr;
	Take(*module, library.globalInit, "curl_global_init", missing);
	Take(*module, library.easyInit, "curl_easy_init", missing);
	Take(*module, library.easyCleanup, "curl_easy_cleanup", missing);
	Take(*module, library.easySetopt, "curl_easy_setopt", missing);
	Take(*module, library.easyPerform, "curl_easy_perform", missing);
	Take(*module, library.easyGetinfo, "curl_easy_getinfo", missing);
	Take(*module, library.easyStrerror, "curl_easy_strerror", missing);
	Take(*module, library.slistAppend, "curl_slist_append", missing);
	Take(*module, library.slistFreeAll, "curl_slist_free_all", missing);
	Take(*module, library.multiInit, "curl_multi_init", missing);
	Take(*module, library.multiCleanup, "curl_multi_cleanup", missing);
	Take(*module, library.multiAddHandle, "curl_multi_add_handle", missing);
	Take(*module, library.multiRemoveHandle, "curl_multi_remove_handle", missing);
	Take(*module, library.multiPerform, "curl_multi_perform", missing);
	Take(*module, library.multiInfoRead, "curl_multi_info_read", missing);
	Take(*module, library.multiPoll, "curl_multi_poll", missing);
	Take(*module, library.multiWakeup, "curl_multi_wakeup", missing);
	if (missing != nullptr)
	{
		library = CurlLibrary();
		library.failure = std::string(name) + " lacks the function " + missing;
		return;
	}
	KeepOpen(std::move(module));
	library.failure.clear();
}

const CurlLibrary& Curl()
{
	static const CurlLibrary& library = []() -> const CurlLibrary& {
		static CurlLibrary loaded;
		LoadCurlLibrary(loaded, CurlLibraryName);
		if (loaded.available())
			loaded.globalInit(CURL_GLOBAL_DEFAULT);
		else
			LauncherLog("HTTP requests are off: " + loaded.failure);
		return loaded;
	}();
	return library;
}
