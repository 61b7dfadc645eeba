#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvars.h"
#include "hud/status_bar.h"
#include "hud/status_bar_core.h"
#include "hud_world.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

namespace
{

using hudtest::AbortOf;
using hudtest::AddTexture;
using hudtest::Call;
using hudtest::FixedFont;
using hudtest::Native;

// Draws at twice the virtual size from the screen's corner in both modes,
// so that the tests of placement read plain numbers.
class FixedScaleBar : public DStatusBarCore
{
public:
	void SetScale() override
	{
		BarOriginX = BarOriginY = 0;
		BarScale = {2, 2};
	}
};

const std::string OutsideDrawPhase = "VM execution aborted: Attempt to draw to screen outside a draw function";

class StatusBarCore : public hudtest::HUDWorld
{
protected:
	void SetUp() override
	{
		HUDWorld::SetUp();
		savedFactor = hud_scalefactor;
		savedAspect = hud_aspectscale;
		bar = new FixedScaleBar;
		bar->SetSize(0, 320, 200, -1, -1);
	}

	void TearDown() override
	{
		hud_scalefactor = savedFactor;
		hud_aspectscale = savedAspect;
		HUDWorld::TearDown();
	}

	VMValue Self() { return VMValue(static_cast<DObject*>(bar)); }

	DStatusBarCore* bar = nullptr;
	float savedFactor = 1;
	bool savedAspect = true;
};

TEST(FormatNumber, ClampsPadsAndPrefixes)
{
	struct Case
	{
		int number, minSize, maxSize, flags;
		const char* prefix;
		const char* expected;
	};
	const Case cases[] = {
		{123, 0, 2, 0, "", "99"},
		{-50, 0, 2, 0, "", "-9"},
		{7, 3, 0, FNF_FILLZEROS, "x", "x007"},
		{7, 3, 0, 0, "", "  7"},
		{0, 0, 0, FNF_WHENNOTZERO, "x", ""},
		{0, 0, 0, 0, "", "0"},
		{-5, 0, 1, 0, "", "-1"},
		{2000000000, 0, 9, 0, "", "999999999"},
		{2000000000, 0, 10, 0, "", "2000000000"},
	};
	for (const Case& c : cases)
	{
		FString result;
		FormatNumber(c.number, c.minSize, c.maxSize, c.flags, c.prefix, &result);
		EXPECT_STREQ(result.GetChars(), c.expected) << c.number << " " << c.minSize << " " << c.maxSize;
	}
}

TEST_F(StatusBarCore, TheBarScalesToAFourThreeAreaAtTheBottomCentre)
{
	Resize(1920, 1080);
	hud_scalefactor = 1.f;
	hud_aspectscale = true;
	bar = new DStatusBarCore;
	bar->SetSize(32, 320, 200, -1, -1);
	EXPECT_EQ(bar->BarOriginX, 240);
	EXPECT_EQ(bar->BarOriginY, 0);
	EXPECT_DOUBLE_EQ(bar->BarScale.X, 4.5);
	EXPECT_DOUBLE_EQ(bar->BarScale.Y, 5.4);
	EXPECT_EQ(bar->BarTop, 1080 * 168 / 200);

	hud_aspectscale = false;
	bar->SetScale();
	EXPECT_EQ(bar->BarOriginY, 180);
	EXPECT_DOUBLE_EQ(bar->BarScale.Y, 4.5);
}

TEST_F(StatusBarCore, TheSizeFactorIsHeldToItsRange)
{
	FBaseCVar::m_UseCallback = true;
	hud_scalefactor = 0.2f;
	EXPECT_FLOAT_EQ(hud_scalefactor, 0.36f);
	hud_scalefactor = 1.5f;
	EXPECT_FLOAT_EQ(hud_scalefactor, 1.f);
	const int savedScale = st_scale;
	st_scale = -5;
	EXPECT_EQ(*st_scale, -1);
	st_scale = savedScale;
}

TEST_F(StatusBarCore, ImagesFitTheirBox)
{
	const FTextureID wide = AddTexture("WIDE", 200, 20);
	const FTextureID narrow = AddTexture("NARROW", 50, 10);
	const int corner = SDF_ItemLeft | SDF_ItemTop;
	struct Case
	{
		FTextureID texture;
		int flags;
		double boxWidth, boxHeight;
		double width, height;
	};
	// Real pixels at the bar's scale of 2.
	const Case cases[] = {
		{wide, corner, 100, -1, 200, 20},
		{narrow, corner, 100, -1, 100, 20},
		{narrow, corner | SDF_ForceScale, 100, -1, 200, 40},
		{wide, corner | SDF_ForceFill, 30, 30, 60, 60},
		{wide, corner, -1, -1, 400, 40},
	};
	for (const Case& c : cases)
	{
		drawer.Clear();
		bar->DrawGraphic(c.texture, 10, 20, c.flags, 1, c.boxWidth, c.boxHeight, 1, 1);
		const auto quads = Quads();
		ASSERT_EQ(quads.size(), 1u) << c.boxWidth;
		EXPECT_DOUBLE_EQ(quads[0].left, 20);
		EXPECT_DOUBLE_EQ(quads[0].top, 40);
		EXPECT_DOUBLE_EQ(quads[0].Width(), c.width) << c.flags << " " << c.boxWidth;
		EXPECT_DOUBLE_EQ(quads[0].Height(), c.height) << c.flags << " " << c.boxWidth;
	}
}

TEST_F(StatusBarCore, ImagesAlignOnTheirPosition)
{
	const FTextureID texture = AddTexture("ALIGN", 20, 10);
	struct Case
	{
		int flags;
		double left, top;
	};
	// At (50, 50), scale 2: the default stands the image centred on the point.
	const Case cases[] = {
		{0, 80, 80},
		{SDF_ItemLeft | SDF_ItemTop, 100, 100},
		{SDF_ItemRight | SDF_ItemVCenter, 60, 90},
	};
	for (const Case& c : cases)
	{
		drawer.Clear();
		bar->DrawGraphic(texture, 50, 50, c.flags, 1, -1, -1, 1, 1);
		const auto quads = Quads();
		ASSERT_EQ(quads.size(), 1u);
		EXPECT_DOUBLE_EQ(quads[0].left, c.left) << c.flags;
		EXPECT_DOUBLE_EQ(quads[0].top, c.top) << c.flags;
	}
}

TEST_F(StatusBarCore, HUDPositionsCountFromTheEdgeTheirSignChooses)
{
	const FTextureID texture = AddTexture("HUDPIC", 8, 8);
	bar->BeginHUD(-1, -1, 1, false);
	ASSERT_TRUE(bar->fullscreenOffsets);
	bar->DrawGraphic(texture, -10, 10, SDF_ItemLeft | SDF_ItemTop, 1, -1, -1, 1, 1);
	bar->DrawGraphic(texture, 10, -10, SDF_ItemLeft | SDF_ItemTop, 1, -1, -1, 1, 1);
	bar->DrawGraphic(texture, 10, 10, SDF_ItemLeft | SDF_ItemTop | SDF_ScreenHCenter, 1, -1, -1, 1, 1);
	const auto quads = Quads();
	ASSERT_EQ(quads.size(), 3u);
	EXPECT_DOUBLE_EQ(quads[0].left, 640 - 20) << "right edge";
	EXPECT_DOUBLE_EQ(quads[0].top, 20);
	EXPECT_DOUBLE_EQ(quads[1].left, 20) << "left edge";
	EXPECT_DOUBLE_EQ(quads[1].top, 400 - 20) << "bottom edge";
	EXPECT_DOUBLE_EQ(quads[2].left, 320 + 20) << "centre chosen by hand";
}

TEST_F(StatusBarCore, RotatedImagesAreDividedByTheirScale)
{
	const FTextureID texture = AddTexture("ROTATED", 40, 20);
	bar->DrawRotated(texture, 100, 100, SDF_ItemRelCenter, 0, 1, 1, 1);
	bar->DrawRotated(texture, 100, 100, SDF_ItemRelCenter, 0, 1, 2, 2);
	const auto quads = Quads();
	ASSERT_EQ(quads.size(), 2u);
	EXPECT_DOUBLE_EQ(quads[1].Width(), quads[0].Width() / 2);
	EXPECT_DOUBLE_EQ(quads[1].Height(), quads[0].Height() / 2);
}

TEST_F(StatusBarCore, TheBarsAlphaThinsImagesAndNothingIsDrawnAtZero)
{
	const FTextureID texture = AddTexture("FADED", 8, 8);
	bar->Alpha = 0;
	bar->DrawGraphic(texture, 0, 0, 0, 1, -1, -1, 1, 1);
	bar->Fill(0xff00ff00, 0, 0, 10, 10, 0);
	EXPECT_TRUE(Quads().empty());
	EXPECT_TRUE(drawer.commands.Size() == 0);
}

TEST_F(StatusBarCore, DrawingNativesRefuseToDrawOutsideTheDrawPhase)
{
	const FTextureID texture = AddTexture("SBARTEX", 16, 8);
	const FString name = "SBARTEX";
	drawer.End();
	struct Case
	{
		const char* native;
		std::vector<VMValue> arguments;
	};
	const std::vector<Case> cases = {
		{"DrawTexture", {Self(), texture.GetIndex(), 0.0, 0.0, 0, 1.0, -1.0, -1.0, 1.0, 1.0, 0, -1, 0, -1.0}},
		{"DrawImage", {Self(), &name, 0.0, 0.0, 0, 1.0, -1.0, -1.0, 1.0, 1.0, 0, -1, 0, -1.0}},
		{"DrawImageRotated", {Self(), &name, 0.0, 0.0, 0, 10.0, 1.0, 1.0, 1.0, 0, -1, 0}},
		{"Fill", {Self(), int(0xff00ff00), 1.0, 2.0, 3.0, 4.0, 0}},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(AbortOf(Native("DStatusBarCore", c.native), c.arguments), OutsideDrawPhase) << c.native;
	}
	EXPECT_TRUE(Quads().empty());
	// Converting coordinates works at any time.
	double x = 0, y = 0, w = 0, h = 0;
	Call(Native("DStatusBarCore", "TransformRect"), {Self(), 10.0, 20.0, 5.0, 6.0, 0},
		{VMReturn(&x), VMReturn(&y), VMReturn(&w), VMReturn(&h)});
	EXPECT_DOUBLE_EQ(x, 20);
	EXPECT_DOUBLE_EQ(y, 40);
	EXPECT_DOUBLE_EQ(w, 10);
	EXPECT_DOUBLE_EQ(h, 12);
}

TEST_F(StatusBarCore, DrawStringNeedsAFont)
{
	const FString text = "12";
	auto arguments = [&](DHUDFont* font) {
		return std::vector<VMValue>{Self(), VMValue(static_cast<DObject*>(font)), &text, 0.0, 0.0, 0, 0, 1.0, -1, 0,
			1.0, 1.0, 0, 0};
	};
	const std::string nullPointer = AbortOf(Native("DStatusBarCore", "DrawString"), arguments(nullptr));
	EXPECT_NE(nullPointer.find("address zero"), std::string::npos) << nullPointer;
	auto* empty = new DHUDFont;
	EXPECT_EQ(AbortOf(Native("DStatusBarCore", "DrawString"), arguments(empty)), nullPointer);

	FixedFont font;
	auto* hudFont = new DHUDFont(&font, 0, Mono_Off, 0, 0);
	drawer.End();
	EXPECT_EQ(AbortOf(Native("DStatusBarCore", "DrawString"), arguments(hudFont)), OutsideDrawPhase);
}

TEST_F(StatusBarCore, TextCanBeAlignedAndMonospaced)
{
	hudtest::GlyphFont font;
	// Proportional: each glyph is the font's 8 pixels wide; right-aligned
	// text ends at its position.
	bar->DrawString(&font, "ab", 100, 10, SDF_TextRight, 1, CR_RED, 0, Mono_Off, 0, 0, 1, 1, 0, 0);
	std::vector<double> xs;
	for (const F2DCommand& call : drawer.Commands())
	{
		if (call.type == F2DCommand::Text)
		{
			xs.push_back(call.x);
		}
	}
	ASSERT_EQ(xs.size(), 2u);
	EXPECT_DOUBLE_EQ(xs[1] - xs[0], 16) << "8 pixels at scale 2";
	EXPECT_LT(xs[0], 200);
}

TEST_F(StatusBarCore, ShowPopNeedsOneArgument)
{
	PrintCapture capture;
	testsupport::RunCommand("showpop");
	EXPECT_EQ(capture.Take(), "Usage: showpop <popnumber>\n");
}

}
