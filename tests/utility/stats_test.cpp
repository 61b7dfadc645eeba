#include <gtest/gtest.h>

#include "utility/stats.h"

namespace
{

class TextStat : public FStat
{
public:
	TextStat(const char* name, const char* text) : FStat(name), text(text) {}
	FString GetStats() override { return text; }
	FString text;
};

}

TEST(StatsTest, RegistryRunsNewestFirstAndForgetsDestroyedStatistics)
{
	TextStat fps("fps", "");
	{
		TextStat second("second", "");
		EXPECT_EQ(FStat::FirstStat, &second);
		EXPECT_EQ(FStat::FindStat("SECOND"), &second);
	}
	EXPECT_EQ(FStat::FirstStat, &fps);
	EXPECT_EQ(FStat::FindStat("second"), nullptr);
	EXPECT_FALSE(fps.IsActive());
}
