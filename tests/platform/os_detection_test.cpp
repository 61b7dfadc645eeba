#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/os_detection.h"
#include "support/print_capture.h"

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

TEST(OSDetectionTest, TheLineLeavesOutANameTheFileDoesNotGive)
{
	utsname system;
	ASSERT_EQ(uname(&system), 0);
	const std::string kernel =
		std::string(system.sysname) + " " + system.release + " on " + system.machine;
	struct Case
	{
		const char* content;
		std::string expected;
	};
	const Case cases[] = {
		{"PRETTY_NAME=\"Debian GNU/Linux 13\"\n", "OS: Debian GNU/Linux 13, " + kernel + "\n"},
		{"PRETTY_NAME=\n", "OS: " + kernel + "\n"},
		{"NAME=only\n", "OS: " + kernel + "\n"},
	};
	for (const Case& c : cases)
	{
		const std::string path = WriteOSRelease(c.content);
		PrintCapture capture;
		I_DetectOS(path.c_str());
		EXPECT_EQ(capture.Take(), c.expected) << c.content;
		unlink(path.c_str());
	}
	PrintCapture capture;
	I_DetectOS("/no/such/os-release");
	EXPECT_EQ(capture.Take(), "OS: " + kernel + "\n");
}
