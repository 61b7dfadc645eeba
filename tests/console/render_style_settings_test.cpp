#include <gtest/gtest.h>

#include <string>

#include "console/cvars.h"
#include "utility/render_style.h"

namespace
{

TEST(RenderStyle, SettingsDefaults)
{
	struct Case { const char* name; ECVarType type; const char* defaultText; bool archived; };
	const Case cases[] = {
		{ "r_drawtrans", ECVarType::Bool, "true", false },
		{ "r_drawfuzz", ECVarType::Int, "1", true },
	};
	C_InitCVars(0);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		FBaseCVar* variable = FindCVar(c.name, nullptr);
		ASSERT_NE(variable, nullptr) << "not a console variable";
		EXPECT_EQ(variable->GetRealType(), c.type);
		EXPECT_STREQ(variable->GetHumanStringDefault().GetChars(), c.defaultText);
		EXPECT_EQ((variable->GetFlags() & CVarFlags::Archived) != 0, c.archived);
	}
}

// Set as the console and the configuration set them.
TEST(RenderStyle, FuzzFollowsTheConsoleSettings)
{
	C_InitCVars(0);
	FBaseCVar* drawTrans = FindCVar("r_drawtrans", nullptr);
	FBaseCVar* drawFuzz = FindCVar("r_drawfuzz", nullptr);
	ASSERT_NE(drawTrans, nullptr);
	ASSERT_NE(drawFuzz, nullptr);
	struct Case { const char* drawTrans; const char* drawFuzz; uint8_t result; };
	const Case cases[] = {
		{ "true", "0", STYLEOP_Sub },
		{ "false", "0", STYLEOP_Fuzz },
		{ "true", "2", STYLEOP_Shadow },
	};
	for (const Case& c : cases)
	{
		drawTrans->CmdSet(c.drawTrans);
		drawFuzz->CmdSet(c.drawFuzz);
		FRenderStyle style(STYLEOP_FuzzOrSub, STYLEALPHA_Src, STYLEALPHA_InvSrc, 0);
		style.CheckFuzz();
		EXPECT_EQ(style.operation, c.result) << "drawtrans " << c.drawTrans << " drawfuzz " << c.drawFuzz;
	}
	drawTrans->ResetToDefault();
	drawFuzz->ResetToDefault();
}

}
