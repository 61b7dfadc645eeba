#include <gtest/gtest.h>

#include "console/render_cvars.h"
#include "utility/render_style.h"

namespace
{

TEST(RenderStyle, SettingsDefaults)
{
	EXPECT_STREQ(r_drawtrans.GetName(), "r_drawtrans");
	EXPECT_TRUE(r_drawtrans.GetDefault());
	EXPECT_FALSE(r_drawtrans.IsArchived());
	EXPECT_STREQ(r_drawfuzz.GetName(), "r_drawfuzz");
	EXPECT_EQ(r_drawfuzz.GetDefault(), 1);
	EXPECT_TRUE(r_drawfuzz.IsArchived());
}

TEST(RenderStyle, FuzzFollowsTheConsoleSettings)
{
	struct Case { bool drawTrans; int drawFuzz; uint8_t result; };
	const Case cases[] = {
		{ true, 0, STYLEOP_Sub },
		{ false, 0, STYLEOP_Fuzz },
		{ true, 2, STYLEOP_Shadow },
	};
	for (const Case& c : cases)
	{
		r_drawtrans = c.drawTrans;
		r_drawfuzz = c.drawFuzz;
		FRenderStyle style(STYLEOP_FuzzOrSub, STYLEALPHA_Src, STYLEALPHA_InvSrc, 0);
		style.CheckFuzz();
		EXPECT_EQ(style.operation, c.result) << "drawtrans " << c.drawTrans << " drawfuzz " << c.drawFuzz;
	}
	r_drawtrans.ResetToDefault();
	r_drawfuzz.ResetToDefault();
}

}
