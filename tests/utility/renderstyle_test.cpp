#include <gtest/gtest.h>

#include "utility/render_style.h"

namespace
{

// The settings CheckFuzz reads, as a test sets them; restores the hooks.
class ScopedRenderSettings
{
public:
	ScopedRenderSettings() : saved(RenderStyleHooks)
	{
		RenderStyleHooks = { [] { return drawTrans; }, [] { return drawFuzz; } };
	}
	~ScopedRenderSettings() { RenderStyleHooks = saved; }

	static inline bool drawTrans = true;
	static inline int drawFuzz = 1;

private:
	RenderStyleSettings saved;
};

TEST(RenderStyle, AlphaFactors)
{
	struct Case { int factor; double alpha; double value; };
	const Case cases[] = {
		{ STYLEALPHA_Zero, 0.25, 0.0 },
		{ STYLEALPHA_One, 0.25, 1.0 },
		{ STYLEALPHA_Src, 0.25, 0.25 },
		{ STYLEALPHA_InvSrc, 0.25, 0.75 },
		{ 7, 0.25, 0.5 },
		{ -1, 0.25, 0.5 },
	};
	for (const Case& c : cases)
		EXPECT_EQ(GetAlpha(c.factor, c.alpha), c.value) << "factor " << c.factor;
}

TEST(RenderStyle, Visibility)
{
	struct Case { const char* what; FRenderStyle style; double alpha; bool visible; };
	const FRenderStyle addSourceOne(STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_One);
	const Case cases[] = {
		{ "add src/one at 0", addSourceOne, 0.0, false },
		{ "add src/one at -0.5", addSourceOne, -0.5, false },
		{ "add src/one at 0.01", addSourceOne, 0.01, true },
		{ "add src/one at 0, alpha forced to 1", FRenderStyle(STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_One, STYLEF_Alpha1), 0.0, true },
		{ "none", FRenderStyle(STYLEOP_None, STYLEALPHA_One, STYLEALPHA_Zero), 1.0, false },
		{ "subtract always draws", FRenderStyle(STYLEOP_Sub, STYLEALPHA_Zero, STYLEALPHA_One), 0.0, true },
		{ "fuzz always draws", FRenderStyle(STYLEOP_Fuzz, STYLEALPHA_Zero, STYLEALPHA_One), 0.0, true },
		{ "revsub zero/one", FRenderStyle(STYLEOP_RevSub, STYLEALPHA_Zero, STYLEALPHA_One), 0.7, false },
		{ "add invsrc/one at 1.5 (clamped)", FRenderStyle(STYLEOP_Add, STYLEALPHA_InvSrc, STYLEALPHA_One), 1.5, false },
		{ "add zero/src at 1", FRenderStyle(STYLEOP_Add, STYLEALPHA_Zero, STYLEALPHA_Src), 1.0, false },
		{ "add zero/src at 0.5", FRenderStyle(STYLEOP_Add, STYLEALPHA_Zero, STYLEALPHA_Src), 0.5, true },
		{ "add zero/invsrc at 0", FRenderStyle(STYLEOP_Add, STYLEALPHA_Zero, STYLEALPHA_InvSrc), 0.0, false },
		{ "add zero/invsrc at 0.5", FRenderStyle(STYLEOP_Add, STYLEALPHA_Zero, STYLEALPHA_InvSrc), 0.5, true },
		{ "add zero/zero replaces with black", FRenderStyle(STYLEOP_Add, STYLEALPHA_Zero, STYLEALPHA_Zero), 0.0, true },
		{ "add zero/colour factor", FRenderStyle(STYLEOP_Add, STYLEALPHA_Zero, 5), 0.0, true },
		{ "add colour factor/one", FRenderStyle(STYLEOP_Add, 6, STYLEALPHA_One), 0.0, true },
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.style.IsVisible(c.alpha), c.visible) << c.what;
}

TEST(RenderStyle, FuzzResolvesByTheSettings)
{
	struct Case { bool drawTrans; int drawFuzz; uint8_t op; uint8_t result; };
	const Case cases[] = {
		{ true, 0, STYLEOP_FuzzOrAdd, STYLEOP_Add },
		{ true, 1, STYLEOP_FuzzOrAdd, STYLEOP_Fuzz },
		{ true, 2, STYLEOP_FuzzOrAdd, STYLEOP_Shadow },
		{ false, 0, STYLEOP_FuzzOrAdd, STYLEOP_Fuzz },
		{ false, 1, STYLEOP_FuzzOrAdd, STYLEOP_Fuzz },
		{ false, 2, STYLEOP_FuzzOrAdd, STYLEOP_Shadow },
		{ true, 0, STYLEOP_FuzzOrSub, STYLEOP_Sub },
		{ true, 0, STYLEOP_FuzzOrRevSub, STYLEOP_RevSub },
		{ true, 3, STYLEOP_FuzzOrRevSub, STYLEOP_Fuzz },
		{ true, 0, STYLEOP_Add, STYLEOP_Add },
		{ true, 2, STYLEOP_Fuzz, STYLEOP_Fuzz },
		{ true, 1, STYLEOP_Shadow, STYLEOP_Shadow },
		{ true, 2, STYLEOP_None, STYLEOP_None },
	};
	ScopedRenderSettings settings;
	for (const Case& c : cases)
	{
		ScopedRenderSettings::drawTrans = c.drawTrans;
		ScopedRenderSettings::drawFuzz = c.drawFuzz;
		FRenderStyle style(c.op, STYLEALPHA_Src, STYLEALPHA_InvSrc, 0);
		style.CheckFuzz();
		EXPECT_EQ(style.operation, c.result) << "drawtrans " << c.drawTrans << " drawfuzz " << c.drawFuzz << " op " << int(c.op);
		EXPECT_EQ(style.sourceFactor, STYLEALPHA_Src);
		EXPECT_EQ(style.destFactor, STYLEALPHA_InvSrc);
	}
}

TEST(RenderStyle, UnfilledSettingsReadAsTheDefaults)
{
	const RenderStyleSettings saved = RenderStyleHooks;
	RenderStyleHooks = {};
	struct Case { uint8_t op; uint8_t result; };
	// Translucency allowed and fuzz chosen: every fuzz-or style fuzzes.
	for (const Case& c : { Case { STYLEOP_FuzzOrAdd, STYLEOP_Fuzz }, Case { STYLEOP_FuzzOrRevSub, STYLEOP_Fuzz },
			 Case { STYLEOP_Sub, STYLEOP_Sub } })
	{
		FRenderStyle style(c.op, STYLEALPHA_Src, STYLEALPHA_InvSrc, 0);
		style.CheckFuzz();
		EXPECT_EQ(style.operation, c.result) << "op " << int(c.op);
	}
	RenderStyleHooks = saved;
}

TEST(RenderStyle, PackedAsOneWordInFieldOrder)
{
	const FRenderStyle style(1, 2, 3, 4);
	const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&style);
	EXPECT_EQ(bytes[0], 1);
	EXPECT_EQ(bytes[1], 2);
	EXPECT_EQ(bytes[2], 3);
	EXPECT_EQ(bytes[3], 4);
}

} // namespace
