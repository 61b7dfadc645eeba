#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/os_detection.h"

namespace
{

std::string WriteOSRelease(const char* text)
{
	char path[] = "/tmp/os_releaseXXXXXX";
	const int descriptor = mkstemp(path);
	EXPECT_GE(descriptor, 0);
	FILE* file = fdopen(descriptor, "w");
	fputs(text, file);
	fclose(file);
	return path;
}

}

TEST(OSDetectionTest, PrettyNameIsReadAsText)
{
	struct Case
	{
		const char* content;
		const char* expected;
	};
	const Case cases[] = {
		{"NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 13\"\nPRETTY_NAME=\"Later\"\n", "Debian GNU/Linux 13"},
		{"PRETTY_NAME=Plain\n", "Plain"},
		{"PRETTY_NAME='Single'\n", "Single"},
		{"PRETTY_NAME=\"\"\"\n", "\""},
		{"NAME=only\n", ""},
	};
	for (const Case& c : cases)
	{
		const std::string path = WriteOSRelease(c.content);
		EXPECT_STREQ(ReadOSPrettyName(path.c_str()).GetChars(), c.expected) << c.content;
		unlink(path.c_str());
	}
	EXPECT_TRUE(ReadOSPrettyName("/no/such/os-release").IsEmpty());
}

TEST(OSDetectionTest, ShellTextInTheFileIsNeverRun)
{
	char folder[] = "/tmp/os_detectXXXXXX";
	ASSERT_NE(mkdtemp(folder), nullptr);
	const std::string marker = std::string(folder) + "/pwned";
	const std::string text = "PRETTY_NAME=\"$(touch " + marker + ")\"\n";
	const std::string path = WriteOSRelease(text.c_str());
	EXPECT_EQ(std::string(ReadOSPrettyName(path.c_str()).GetChars()), "$(touch " + marker + ")");
	I_DetectOS(path.c_str());
	EXPECT_NE(access(marker.c_str(), F_OK), 0);
	unlink(path.c_str());
	rmdir(folder);
}
