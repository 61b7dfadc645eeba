#pragma once
// libcurl, opened the first time the application sends an HTTP request
// instead of linked to the program: with the TLS, Kerberos, LDAP and SSH
// libraries it brings along it was a fifth of the libraries the loader
// mapped and bound at every start, for the few runs that ever reach the
// registry or the VPN downloads.
#include <string>

#include <curl/curl.h>

struct CurlLibrary
{
	decltype(&curl_global_init) globalInit = nullptr;
	decltype(&curl_easy_init) easyInit = nullptr;
	decltype(&curl_easy_cleanup) easyCleanup = nullptr;
	decltype(&curl_easy_setopt) easySetopt = nullptr;
	decltype(&curl_easy_perform) easyPerform = nullptr;
	decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
	decltype(&curl_easy_strerror) easyStrerror = nullptr;
	decltype(&curl_slist_append) slistAppend = nullptr;
	decltype(&curl_slist_free_all) slistFreeAll = nullptr;
	decltype(&curl_multi_init) multiInit = nullptr;
	decltype(&curl_multi_cleanup) multiCleanup = nullptr;
	decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
	decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
	decltype(&curl_multi_perform) multiPerform = nullptr;
	decltype(&curl_multi_info_read) multiInfoRead = nullptr;
	decltype(&curl_multi_poll) multiPoll = nullptr;
	decltype(&curl_multi_wakeup) multiWakeup = nullptr;

	// Empty once every function is there; else the library's name and why
	// it could not serve (not installed, or too old for a function).
	std::string failure = "not loaded";
	bool available() const { return failure.empty(); }
};

// Opens the library of that name and takes its functions; on failure every
// function is null and failure says why.
void LoadCurlLibrary(CurlLibrary& library, const char* name);

// The process's libcurl, opened and initialised on the first call. When it
// cannot be opened the launcher's log says so once and every request fails
// with that reason; nothing else of the application needs it.
const CurlLibrary& Curl();
