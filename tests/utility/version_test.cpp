#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "utility/cpu_info.h"
#include "utility/version.h"

namespace
{

// Whether text matches a shape in which '9' stands for a decimal digit, 'h'
// for a lower-case hexadecimal digit and '+' for a sign; other characters
// stand for themselves.
bool HasShape(const std::string& text, const std::string& shape)
{
	if (text.size() != shape.size())
	{
		return false;
	}
	for (size_t i = 0; i < text.size(); i++)
	{
		const char c = text[i];
		bool ok;
		switch (shape[i])
		{
		case '9': ok = c >= '0' && c <= '9'; break;
		case 'h': ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); break;
		case '+': ok = c == '+' || c == '-'; break;
		default: ok = c == shape[i]; break;
		}
		if (!ok)
		{
			return false;
		}
	}
	return true;
}

TEST(Version, HashAndTimeShapes)
{
	EXPECT_TRUE(HasShape(GetGitHash(), std::string(40, 'h'))) << GetGitHash();
	EXPECT_TRUE(HasShape(GetGitTime(), "9999-99-99 99:99:99 +9999")) << GetGitTime();
	EXPECT_FALSE(HasShape("2024-01-01 10:00:00 0000", "9999-99-99 99:99:99 +9999"));
}

TEST(Version, DescriptionIsTagCountAndAbbreviatedHash)
{
	const std::string description = GetGitDescription();
	// tag-N-g + 9 hex digits, where the tag itself may hold hyphens.
	const size_t g = description.rfind("-g");
	ASSERT_NE(g, std::string::npos) << description;
	EXPECT_TRUE(HasShape(description.substr(g + 2), std::string(9, 'h'))) << description;
	const size_t countStart = description.rfind('-', g - 1);
	ASSERT_NE(countStart, std::string::npos) << description;
	ASSERT_GT(countStart, 0u) << "the tag is missing: " << description;
	const std::string count = description.substr(countStart + 1, g - countStart - 1);
	EXPECT_FALSE(count.empty()) << description;
	EXPECT_TRUE(HasShape(count, std::string(count.size(), '9'))) << description;
	// The description and the hash name the same commit.
	EXPECT_EQ(description.substr(g + 2), std::string(GetGitHash()).substr(0, 9));
	EXPECT_STREQ(GetVersionString(), GetGitDescription());
}

TEST(CPUInfo, FixedValuesAndNoDescription)
{
	CPUInfo info;
	memset(&info, 0x5A, sizeof(info));
	CheckCPUID(&info);
	EXPECT_EQ(info.DataL1LineSize, 32);
	EXPECT_EQ(info.bPitchPadFullLine, 0);
	// Everything else is cleared.
	info.DataL1LineSize = 0;
	const CPUInfo zero {};
	EXPECT_EQ(memcmp(&info, &zero, sizeof(info)), 0);
	EXPECT_TRUE(DumpCPUInfo(&info, true).IsEmpty());
}

}
