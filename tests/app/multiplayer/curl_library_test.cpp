// libcurl is opened when the first request goes out: a library that is
// missing or lacks a function turns HTTP off with a reason naming it, and
// leaves no half-filled table behind.
#include <gtest/gtest.h>

#include <string>

#include "multiplayer/curl_library.h"

namespace
{

TEST(CurlLibrary, AMissingOrForeignLibraryLeavesHTTPOffWithItsReason)
{
	const struct
	{
		const char* name;
		const char* reason;
	} cases[] = {
		{ "libvelmor-no-such-library.so.4", "libvelmor-no-such-library.so.4: cannot open shared object file" },
		// Loads, but is another library.
		{ "libz.so.1", "libz.so.1 lacks the function curl_global_init" },
		{ "/usr/lib/libcurl.so.4", "is no plain shared-library name" },
	};
	for (const auto& c : cases)
	{
		CurlLibrary library;
		LoadCurlLibrary(library, c.name);
		EXPECT_FALSE(library.available()) << c.name;
		EXPECT_NE(library.failure.find(c.reason), std::string::npos) << library.failure;
		EXPECT_EQ(library.easyInit, nullptr) << c.name;
		EXPECT_EQ(library.globalInit, nullptr) << c.name;
	}
}

TEST(CurlLibrary, TheInstalledLibraryServesEveryFunction)
{
	const CurlLibrary& library = Curl();
	ASSERT_TRUE(library.available()) << library.failure;
	CURL* easy = library.easyInit();
	ASSERT_NE(easy, nullptr);
	EXPECT_EQ(library.easySetopt(easy, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
	library.easyCleanup(easy);
	EXPECT_STREQ(library.easyStrerror(CURLE_OK), "No error");
}

}
