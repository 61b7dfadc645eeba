#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "sbar_test_support.h"
#include "hud/status_bar_core.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"

using nativetest::AbortOf;
using nativetest::Call;
using sbartest::AddTexture;
using sbartest::FixedFont;
using sbartest::Native;
using sbartest::NullSelf;

namespace
{

const std::string OutsideDrawPhase = "VM execution aborted: Attempt to draw to screen outside a draw function";

// A bar that scales by its own rule, as a script status bar overriding
// GetHUDScale does.
class FixedScaleBar : public DStatusBarCore
{
public:
	FHUDScale GetHUDScale() const override { return {3, 4}; }
};

class StatusBarNatives : public nativetest::NativeWorld
{
protected:
	void SetUp() override
	{
		NativeWorld::SetUp();
		TexMan.DeleteAll();
		previousDrawer = drawer2D;
		drawer2D = &drawer;
		bar = new DStatusBarCore;
	}

	void TearDown() override
	{
		drawer2D = previousDrawer;
		TexMan.DeleteAll();
		NativeWorld::TearDown();
	}

	const std::vector<F2DCommand>& Recorded() const { return drawer.Commands(); }

	// The twelve arguments after the texture of DrawTexture and DrawImage.
	std::vector<VMValue> DrawArguments(VMValue texture, double x, double y, int flags = 0)
	{
		return {VMValue(static_cast<DObject*>(bar)), texture, x, y, flags, 1.0, -1.0, -1.0, 1.0, 1.0,
			int(STYLE_Translucent), int(0xffffffff), 0, -1.0};
	}

	std::vector<VMValue> RotatedArguments(VMValue texture, double x, double y, double angle)
	{
		return {VMValue(static_cast<DObject*>(bar)), texture, x, y, 0, angle, 1.0, 1.0, 1.0, int(STYLE_Translucent),
			int(0xffffffff), 0};
	}

	std::vector<VMValue> StringArguments(DHUDFont* font, const FString* text, double x, double y, int flags = 0,
		int wrapWidth = 0, int lineSpacing = 0)
	{
		return {VMValue(static_cast<DObject*>(bar)), VMValue(static_cast<DObject*>(font)), text, x, y, flags,
			int(CR_RED), 1.0, wrapWidth, lineSpacing, 1.0, 1.0, 0, int(STYLE_Translucent)};
	}

	DHUDFont* CreateHUDFont(FFont* font, int spacing, int monospacing, int shadowX, int shadowY)
	{
		void* created = nullptr;
		Call(Native("DHUDFont", "Create"), {VMValue(static_cast<void*>(font)), spacing, monospacing, shadowX, shadowY},
			{VMReturn(&created)});
		return static_cast<DHUDFont*>(created);
	}

	// A 640x400 screen shows the default 320x200 status bar at scale 2.
	F2DDrawer drawer{640, 400};
	F2DDrawer* previousDrawer = nullptr;
	DStatusBarCore* bar = nullptr;
};

TEST_F(StatusBarNatives, DrawingOutsideTheDrawPhaseAbortsAndDrawsNothing)
{
	const FTextureID texture = AddTexture("SBARTEX", 16, 8);
	const FString name = "SBARTEX";
	struct Case
	{
		const char* native;
		std::vector<VMValue> arguments;
	};
	const std::vector<Case> cases = {
		{"DrawTexture", DrawArguments(texture.GetIndex(), 10, 10)},
		{"DrawImage", DrawArguments(&name, 10, 10)},
		{"DrawTextureRotated", RotatedArguments(texture.GetIndex(), 10, 10, 45)},
		{"DrawImageRotated", RotatedArguments(&name, 10, 10, 45)},
		{"Fill", {VMValue(static_cast<DObject*>(bar)), int(0xff00ff00), 1.0, 2.0, 3.0, 4.0, 0}},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(AbortOf(Native("DStatusBarCore", c.native), c.arguments), OutsideDrawPhase) << c.native;
	}
	drawer2D = nullptr;
	for (const Case& c : cases)
	{
		EXPECT_EQ(AbortOf(Native("DStatusBarCore", c.native), c.arguments), OutsideDrawPhase)
			<< c.native << " without a drawer";
	}
	drawer2D = &drawer;
	EXPECT_TRUE(Recorded().empty());

	// The direct entry checks as the VM entry does.
	using DrawTextureEntry = void (*)(DStatusBarCore*, int, double, double, int, double, double, double, double,
		double, int, int, int, double);
	auto direct = reinterpret_cast<DrawTextureEntry>(Native("DStatusBarCore", "DrawTexture")->DirectEntry);
	ASSERT_NE(direct, nullptr);
	const vmtest::AbortResult result = vmtest::CatchAbort(
		[&] { direct(bar, texture.GetIndex(), 1, 1, 0, 1, -1, -1, 1, 1, STYLE_Translucent, -1, 0, -1); });
	EXPECT_EQ(result.Message, OutsideDrawPhase);
	EXPECT_TRUE(Recorded().empty());
}

TEST_F(StatusBarNatives, CoordinatesAndClippingWorkOutsideTheDrawPhase)
{
	ASSERT_FALSE(drawer.IsLocked());
	double x = 0, y = 0, w = 0, h = 0;
	EXPECT_EQ(Call(Native("DStatusBarCore", "TransformRect"), {VMValue(static_cast<DObject*>(bar)), 10.0, 20.0, 5.0, 6.0, 0},
				  {VMReturn(&x), VMReturn(&y), VMReturn(&w), VMReturn(&h)}),
		4);
	EXPECT_DOUBLE_EQ(x, 20);
	EXPECT_DOUBLE_EQ(y, 40);
	EXPECT_DOUBLE_EQ(w, 10);
	EXPECT_DOUBLE_EQ(h, 12);

	EXPECT_EQ(AbortOf(Native("DStatusBarCore", "SetClipRect"), {VMValue(static_cast<DObject*>(bar)), 10.0, 20.0, 30.0, 40.0, 0}), "");

	// The clip rectangle set before the pass holds for what the pass draws.
	const FTextureID texture = AddTexture("CLIPPED", 16, 8);
	drawer.Begin();
	Call(Native("DStatusBarCore", "DrawTexture"), DrawArguments(texture.GetIndex(), 0, 0));
	ASSERT_EQ(Recorded().size(), 1u);
	const DrawParms& parms = Recorded()[0].parms;
	EXPECT_TRUE(parms.clipped);
	EXPECT_EQ(parms.clipLeft, 20);
	EXPECT_EQ(parms.clipTop, 40);
	EXPECT_EQ(parms.clipRight, 80);
	EXPECT_EQ(parms.clipBottom, 120);
}

TEST_F(StatusBarNatives, DrawingInsideTheDrawPhase)
{
	const FTextureID texture = AddTexture("SBARTEX", 16, 8);
	drawer.Begin();

	Call(Native("DStatusBarCore", "DrawTexture"), DrawArguments(texture.GetIndex(), 10, 20, SDF_DontAnimate));
	ASSERT_EQ(Recorded().size(), 1u);
	EXPECT_EQ(Recorded()[0].type, F2DCommand::Texture);
	EXPECT_EQ(Recorded()[0].texture, texture);
	EXPECT_FALSE(Recorded()[0].animate);
	EXPECT_DOUBLE_EQ(Recorded()[0].x, 20);
	EXPECT_DOUBLE_EQ(Recorded()[0].y, 40);
	EXPECT_DOUBLE_EQ(Recorded()[0].parms.targetWidth, 32) << "the texture's own size, scaled";
	EXPECT_DOUBLE_EQ(Recorded()[0].parms.targetHeight, 16);

	// By name; the null texture, a missing id and an unknown name draw nothing.
	const FString name = "sbartex";
	const FString unknown = "NOSUCHTEXTURE";
	Call(Native("DStatusBarCore", "DrawImage"), DrawArguments(&name, 0, 0));
	Call(Native("DStatusBarCore", "DrawTexture"), DrawArguments(0, 0, 0));
	Call(Native("DStatusBarCore", "DrawTexture"), DrawArguments(-1, 0, 0));
	Call(Native("DStatusBarCore", "DrawTexture"), DrawArguments(texture.GetIndex() + 1, 0, 0));
	EXPECT_EQ(AbortOf(Native("DStatusBarCore", "DrawImage"), DrawArguments(&unknown, 0, 0)), "");
	ASSERT_EQ(Recorded().size(), 2u);
	EXPECT_EQ(Recorded()[1].texture, texture);
	EXPECT_TRUE(Recorded()[1].animate);

	Call(Native("DStatusBarCore", "DrawImageRotated"), RotatedArguments(&name, 0, 0, 30));
	ASSERT_EQ(Recorded().size(), 3u);
	EXPECT_EQ(Recorded()[2].texture, texture);
	EXPECT_DOUBLE_EQ(Recorded()[2].parms.rotation, 30);

	Call(Native("DStatusBarCore", "Fill"), {VMValue(static_cast<DObject*>(bar)), int(0x80ff0000), 1.0, 2.0, 3.0, 4.0, 0});
	ASSERT_EQ(Recorded().size(), 4u);
	const F2DCommand& fill = Recorded()[3];
	EXPECT_EQ(fill.type, F2DCommand::ColorQuad);
	EXPECT_EQ(fill.left, 2);
	EXPECT_EQ(fill.top, 4);
	EXPECT_EQ(fill.right, 8);
	EXPECT_EQ(fill.bottom, 12);
	EXPECT_EQ(uint32_t(fill.color), 0x80ff0000u);
}

TEST_F(StatusBarNatives, DrawingArgumentsArriveInOrder)
{
	const FTextureID texture = AddTexture("SBARTEX", 16, 8);
	drawer.Begin();
	Call(Native("DStatusBarCore", "DrawTexture"),
		{VMValue(static_cast<DObject*>(bar)), texture.GetIndex(), 1.0, 2.0, 0, 0.5, 20.0, 30.0, 2.0, 3.0, int(STYLE_Add),
			int(0xff112233), 7, 5.0});
	ASSERT_EQ(Recorded().size(), 1u);
	const DrawParms& drawn = Recorded()[0].parms;
	EXPECT_DOUBLE_EQ(drawn.opacity, 0.5);
	EXPECT_DOUBLE_EQ(drawn.targetWidth, 40) << "the box, at the bar's scale of 2";
	EXPECT_DOUBLE_EQ(drawn.targetHeight, 60);
	EXPECT_DOUBLE_EQ(drawn.scaleX, 2);
	EXPECT_DOUBLE_EQ(drawn.scaleY, 3);
	EXPECT_EQ(drawn.style, STYLE_Add);
	EXPECT_EQ(uint32_t(drawn.color), 0xff112233u);
	EXPECT_EQ(drawn.translation, 7);
	EXPECT_DOUBLE_EQ(drawn.clipWidth, 10);

	Call(Native("DStatusBarCore", "DrawTextureRotated"),
		{VMValue(static_cast<DObject*>(bar)), texture.GetIndex(), 1.0, 2.0, 0, 90.0, 0.25, 2.0, 0.5, int(STYLE_Subtract),
			int(0xff445566), 9});
	ASSERT_EQ(Recorded().size(), 2u);
	const DrawParms& rotated = Recorded()[1].parms;
	EXPECT_DOUBLE_EQ(rotated.rotation, 90);
	EXPECT_DOUBLE_EQ(rotated.opacity, 0.25);
	EXPECT_DOUBLE_EQ(rotated.targetWidth, 64) << "16 texels, scale 2, bar scale 2";
	EXPECT_DOUBLE_EQ(rotated.targetHeight, 8);
	EXPECT_EQ(rotated.style, STYLE_Subtract);
	EXPECT_EQ(uint32_t(rotated.color), 0xff445566u);
	EXPECT_EQ(rotated.translation, 9);

	FixedFont font;
	const FString text = "A";
	DHUDFont* hudFont = CreateHUDFont(&font, 0, Mono_Off, 0, 0);
	Call(Native("DStatusBarCore", "DrawString"),
		{VMValue(static_cast<DObject*>(bar)), VMValue(static_cast<DObject*>(hudFont)), &text, 4.0, 6.0, 0,
			int(CR_GOLD), 0.75, 0, 0, 2.0, 0.5, 11, int(STYLE_Shaded)});
	ASSERT_EQ(Recorded().size(), 3u);
	const F2DCommand& character = Recorded()[2];
	EXPECT_EQ(character.colorRange, CR_GOLD);
	EXPECT_DOUBLE_EQ(character.x, 8);
	EXPECT_DOUBLE_EQ(character.y, 12);
	EXPECT_DOUBLE_EQ(character.parms.opacity, 0.75);
	EXPECT_DOUBLE_EQ(character.parms.scaleX, 2);
	EXPECT_DOUBLE_EQ(character.parms.scaleY, 0.5);
	EXPECT_DOUBLE_EQ(character.parms.targetWidth, 32) << "8 pixels, scale 2, bar scale 2";
	EXPECT_DOUBLE_EQ(character.parms.targetHeight, 10);
	EXPECT_EQ(character.parms.translation, 11);
	EXPECT_EQ(character.parms.style, STYLE_Shaded);
}

TEST_F(StatusBarNatives, ResultsAreWrittenOnlyAsFarAsAsked)
{
	// An 800-wide screen centres the 640 pixels of the scaled bar.
	drawer.SetSize(800, 400);
	const std::vector<VMValue> arguments = {VMValue(static_cast<DObject*>(bar)), 10.0, 20.0, 5.0, 6.0};
	double x = -1, y = -1, w = -1, h = -1;
	EXPECT_EQ(Call(Native("DStatusBarCore", "StatusbarToRealCoords"), arguments, {VMReturn(&x), VMReturn(&y)}), 2);
	EXPECT_DOUBLE_EQ(x, 100);
	EXPECT_DOUBLE_EQ(y, 40);
	EXPECT_EQ(Call(Native("DStatusBarCore", "StatusbarToRealCoords"), arguments, {}), 0);
	EXPECT_EQ(Call(Native("DStatusBarCore", "StatusbarToRealCoords"), arguments,
				  {VMReturn(&x), VMReturn(&y), VMReturn(&w), VMReturn(&h)}),
		4);
	EXPECT_DOUBLE_EQ(w, 10);
	EXPECT_DOUBLE_EQ(h, 12);

	double tx = -1, ty = -1;
	EXPECT_EQ(Call(Native("DStatusBarCore", "TransformRect"),
				  {VMValue(static_cast<DObject*>(bar)), 10.0, 20.0, 5.0, 6.0, 0}, {VMReturn(&tx)}),
		1);
	EXPECT_DOUBLE_EQ(tx, 100);
	EXPECT_DOUBLE_EQ(ty, -1);

	// The direct entries take results through pointers; null ones are skipped.
	using CoordsEntry = void (*)(DStatusBarCore*, double, double, double, double, double*, double*, double*, double*);
	auto direct = reinterpret_cast<CoordsEntry>(Native("DStatusBarCore", "StatusbarToRealCoords")->DirectEntry);
	double dx = 0, dh = 0;
	direct(bar, 10, 20, 5, 6, &dx, nullptr, nullptr, &dh);
	EXPECT_DOUBLE_EQ(dx, 100);
	EXPECT_DOUBLE_EQ(dh, 12);
}

TEST_F(StatusBarNatives, HUDModeAlignsToTheScreenEdges)
{
	Call(Native("DStatusBarCore", "BeginHUD"), {VMValue(static_cast<DObject*>(bar)), 0.5, 0, -1, -1});
	struct Case
	{
		double x, y;
		int flags;
		double realX, realY;
	};
	const Case cases[] = {
		{10, 20, 0, 20, 40},
		{-10, -20, 0, 620, 360},     // negative counts from the right and bottom
		{-10, 20, 0, 620, 40},
		{10, -20, SDF_ScreenHCenter | SDF_ScreenVCenter, 340, 160},
		{10, 20, SDF_ScreenRight, 660, 40},
		{10, 20, SDF_ScreenBottom, 20, 440},
		{10, 20, SDF_ScreenManual, 20, 40},  // manual without a named edge: top left
		{-10, -20, SDF_ScreenManual, -20, -40},
		{10, 20, 0x20, 20, 40},              // other flags leave the sign rule alone
		{-10, 20, 0x20, 620, 40},
	};
	for (const Case& c : cases)
	{
		double x = 0, y = 0, w = 0, h = 0;
		Call(Native("DStatusBarCore", "TransformRect"), {VMValue(static_cast<DObject*>(bar)), c.x, c.y, 4.0, 4.0, c.flags},
			{VMReturn(&x), VMReturn(&y), VMReturn(&w), VMReturn(&h)});
		EXPECT_DOUBLE_EQ(x, c.realX) << c.x << "," << c.y << " flags " << c.flags;
		EXPECT_DOUBLE_EQ(y, c.realY) << c.x << "," << c.y << " flags " << c.flags;
		EXPECT_DOUBLE_EQ(w, 8);
		EXPECT_DOUBLE_EQ(h, 8);
	}

	// The HUD's alpha thins out what it fills.
	drawer.Begin();
	Call(Native("DStatusBarCore", "Fill"), {VMValue(static_cast<DObject*>(bar)), int(0xfe000000), 0.0, 0.0, 1.0, 1.0, 0});
	ASSERT_EQ(Recorded().size(), 1u);
	EXPECT_EQ(Recorded()[0].color.a, 0x7f);

	// Back in status-bar mode the HUD's alpha no longer applies.
	Call(Native("DStatusBarCore", "BeginStatusBar"), {VMValue(static_cast<DObject*>(bar)), 0, -1, -1, -1});
	Call(Native("DStatusBarCore", "Fill"), {VMValue(static_cast<DObject*>(bar)), int(0xfe000000), 0.0, 0.0, 1.0, 1.0, 0});
	ASSERT_EQ(Recorded().size(), 2u);
	EXPECT_EQ(Recorded()[1].color.a, 0xfe);
}

TEST_F(StatusBarNatives, SizesScalesAndModes)
{
	Call(Native("DStatusBarCore", "SetSize"), {VMValue(static_cast<DObject*>(bar)), 32, 400, 300, 640, 480});
	EXPECT_EQ(bar->RelTop, 32);
	EXPECT_EQ(bar->HorizontalResolution, 400);
	EXPECT_EQ(bar->VerticalResolution, 300);
	EXPECT_EQ(bar->HudHorizontalResolution, 640);
	EXPECT_EQ(bar->HudVerticalResolution, 480);

	Call(Native("DStatusBarCore", "BeginStatusBar"), {VMValue(static_cast<DObject*>(bar)), 1, -1, -1, -1});
	EXPECT_EQ(bar->DrawWidth, 400);
	EXPECT_EQ(bar->DrawHeight, 300);
	EXPECT_EQ(bar->DrawRelTop, 32);
	EXPECT_TRUE(bar->ForcedScale);
	EXPECT_FALSE(bar->FullscreenOffsets);

	Call(Native("DStatusBarCore", "BeginStatusBar"), {VMValue(static_cast<DObject*>(bar)), 0, 320, 200, 8});
	EXPECT_EQ(bar->DrawWidth, 320);
	EXPECT_EQ(bar->DrawHeight, 200);
	EXPECT_EQ(bar->DrawRelTop, 8);
	EXPECT_FALSE(bar->ForcedScale);

	Call(Native("DStatusBarCore", "BeginHUD"), {VMValue(static_cast<DObject*>(bar)), 0.25, 1, -1, 240});
	EXPECT_EQ(bar->DrawWidth, 640);
	EXPECT_EQ(bar->DrawHeight, 240);
	EXPECT_EQ(bar->DrawRelTop, 32);
	EXPECT_DOUBLE_EQ(bar->Alpha, 0.25);
	EXPECT_TRUE(bar->ForcedScale);
	EXPECT_TRUE(bar->FullscreenOffsets);

	// Default scale: the largest whole multiple of the draw size that fits.
	drawer.SetSize(1000, 700);
	Call(Native("DStatusBarCore", "BeginStatusBar"), {VMValue(static_cast<DObject*>(bar)), 0, 320, 200, 0});
	double scale[2] = {0, 0};
	EXPECT_EQ(Call(Native("DStatusBarCore", "GetHUDScale"), {VMValue(static_cast<DObject*>(bar))}, {VMReturn(scale)}), 1);
	EXPECT_DOUBLE_EQ(scale[0], 3);
	EXPECT_DOUBLE_EQ(scale[1], 3);

	// The native calls the virtual, and the conversions use it.
	auto* custom = new FixedScaleBar;
	EXPECT_EQ(Call(Native("DStatusBarCore", "GetHUDScale"), {VMValue(static_cast<DObject*>(custom))}, {VMReturn(scale)}), 1);
	EXPECT_DOUBLE_EQ(scale[0], 3);
	EXPECT_DOUBLE_EQ(scale[1], 4);
	double w = 0, h = 0, x = 0, y = 0;
	Call(Native("DStatusBarCore", "StatusbarToRealCoords"), {VMValue(static_cast<DObject*>(custom)), 0.0, 0.0, 2.0, 2.0},
		{VMReturn(&x), VMReturn(&y), VMReturn(&w), VMReturn(&h)});
	EXPECT_DOUBLE_EQ(w, 6);
	EXPECT_DOUBLE_EQ(h, 8);

	// Forced scaling stretches the draw size over the whole screen instead.
	Call(Native("DStatusBarCore", "BeginStatusBar"), {VMValue(static_cast<DObject*>(custom)), 1, 500, 350, 0});
	Call(Native("DStatusBarCore", "StatusbarToRealCoords"), {VMValue(static_cast<DObject*>(custom)), 0.0, 0.0, 2.0, 2.0},
		{VMReturn(&x), VMReturn(&y), VMReturn(&w), VMReturn(&h)});
	EXPECT_DOUBLE_EQ(w, 4);
	EXPECT_DOUBLE_EQ(h, 4);
}

TEST_F(StatusBarNatives, FormatNumber)
{
	struct Case
	{
		int number, minSize, maxSize, flags;
		const char* prefix;
		const char* expected;
	};
	const Case cases[] = {
		{5, 3, 0, FNF_FILLZEROS, "", "005"},
		{123, 0, 2, 0, "", "99"},
		{-123, 0, 2, 0, "", "-9"},
		{10, 0, 1, 0, "", "9"},
		{-10, 0, 1, 0, "", "-1"},
		{2000000000, 0, 9, 0, "", "999999999"},
		{-2000000000, 0, 9, 0, "", "-99999999"},
		{123456, 0, 10, 0, "", "123456"}, // ten digits and more: no clamp
		{123456, 0, 0, 0, "", "123456"},
		{7, 3, 0, 0, "", "  7"},
		{-5, 3, 0, FNF_FILLZEROS, "", "-05"},
		{12, 1, 0, FNF_FILLZEROS, "", "12"}, // a minimum of 1 pads nothing
		{42, 0, 0, 0, "x", "x42"},
		{42, 4, 0, FNF_FILLZEROS, "$", "$0042"},
		{0, 3, 0, FNF_WHENNOTZERO, "$", ""},
		{0, 0, 0, 0, "", "0"},
		{1, 0, 0, FNF_WHENNOTZERO, "", "1"},
	};
	for (const Case& c : cases)
	{
		const FString prefix = c.prefix;
		EXPECT_EQ(nativetest::CallString(Native("DStatusBarCore", "FormatNumber"),
					  {c.number, c.minSize, c.maxSize, c.flags, &prefix}),
			c.expected)
			<< c.number << " " << c.minSize << " " << c.maxSize << " " << c.flags;
	}
}

TEST_F(StatusBarNatives, FormatNumberRefusesAHugeMinimumSize)
{
	const FString prefix;
	EXPECT_EQ(AbortOf(Native("DStatusBarCore", "FormatNumber"), {1, 2000000000, 0, 0, &prefix}),
		"VM execution aborted: FormatNumber: minimum size 2000000000 is larger than 1024");
	EXPECT_EQ(nativetest::CallString(Native("DStatusBarCore", "FormatNumber"), {1, 1024, 0, 0, &prefix}).size(), 1024u);
}

TEST_F(StatusBarNatives, NullSelfAborts)
{
	const FString text = "text";
	const char* natives[] = {"StatusbarToRealCoords", "DrawTexture", "DrawImage", "DrawTextureRotated",
		"DrawImageRotated", "DrawString", "TransformRect", "Fill", "SetClipRect", "SetSize", "GetHUDScale",
		"BeginStatusBar", "BeginHUD"};
	drawer.Begin();
	for (const char* name : natives)
	{
		// Strings wherever a native may read one; the self check comes first.
		std::vector<VMValue> arguments(14, VMValue(&text));
		arguments[0] = VMValue(static_cast<DObject*>(nullptr));
		VMNativeFunction* function = Native("DStatusBarCore", name);
		ASSERT_NE(function, nullptr) << name;
		EXPECT_EQ(AbortOf(function, arguments), NullSelf) << name;
		ASSERT_NE(function->DirectEntry, nullptr) << name;
	}
	EXPECT_TRUE(Recorded().empty());

	using SetClipEntry = void (*)(DStatusBarCore*, double, double, double, double, int);
	auto direct = reinterpret_cast<SetClipEntry>(Native("DStatusBarCore", "SetClipRect")->DirectEntry);
	EXPECT_EQ(vmtest::CatchAbort([&] { direct(nullptr, 0, 0, 1, 1, 0); }).Message, NullSelf);
}

TEST_F(StatusBarNatives, HUDFontCreateStoresItsArguments)
{
	FixedFont font;
	DHUDFont* hudFont = CreateHUDFont(&font, 3, Mono_CellCenter, 2, -1);
	ASSERT_NE(hudFont, nullptr);
	EXPECT_EQ(hudFont->GetClass(), RUNTIME_CLASS(DHUDFont));
	EXPECT_EQ(hudFont->mFont, &font);
	EXPECT_EQ(hudFont->mSpacing, 3);
	EXPECT_EQ(hudFont->mMonospacing, Mono_CellCenter);
	EXPECT_EQ(hudFont->mShadowX, 2);
	EXPECT_EQ(hudFont->mShadowY, -1);

	DHUDFont* noFont = CreateHUDFont(nullptr, 0, 0, 0, 0);
	ASSERT_NE(noFont, nullptr) << "the font is not checked";
	EXPECT_EQ(noFont->mFont, nullptr);

	const NativeFieldRecord* field = nullptr;
	for (const NativeFieldRecord& record : NativeFieldTable)
	{
		if (strcmp(record.ClassName, "DHUDFont") == 0 && strcmp(record.FieldName, "mFont") == 0)
		{
			field = &record;
		}
	}
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field->FieldSize, sizeof(FFont*));
	EXPECT_EQ(*reinterpret_cast<FFont**>(reinterpret_cast<char*>(hudFont) + field->FieldOffset), &font);
}

TEST_F(StatusBarNatives, DrawStringChecksItsFontAndTheDrawPhase)
{
	FixedFont font;
	const FString text = "AB";
	DHUDFont* hudFont = CreateHUDFont(&font, 0, 0, 0, 0);
	DHUDFont* empty = CreateHUDFont(nullptr, 0, 0, 0, 0);
	VMNativeFunction* drawString = Native("DStatusBarCore", "DrawString");

	EXPECT_EQ(AbortOf(drawString, StringArguments(nullptr, &text, 0, 0)),
		"VM execution aborted: tried to read from address zero. In function parameter \"font\"");
	EXPECT_EQ(AbortOf(drawString, StringArguments(hudFont, &text, 0, 0)), OutsideDrawPhase);

	drawer.Begin();
	EXPECT_EQ(AbortOf(drawString, StringArguments(empty, &text, 0, 0)),
		"VM execution aborted: tried to read from address zero.");
	EXPECT_EQ(vmtest::CatchAbort([&] { SBar_DrawString(bar, nullptr, text, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1); }).Message,
		"VM execution aborted: tried to read from address zero.");
	EXPECT_TRUE(Recorded().empty());

	EXPECT_EQ(AbortOf(drawString, StringArguments(hudFont, &text, 0, 0)), "");
	EXPECT_EQ(Recorded().size(), 2u);
}

TEST_F(StatusBarNatives, DrawStringShadowsAndLines)
{
	// A 320x200 screen shows the bar at scale 1: positions stay as given.
	drawer.SetSize(320, 200);
	drawer.Begin();
	FixedFont font;
	const FString text = "A\x1c[Blue]B";
	DHUDFont* shadowed = CreateHUDFont(&font, 0, Mono_Off, 2, 0);
	Call(Native("DStatusBarCore", "DrawString"), StringArguments(shadowed, &text, 10, 20));

	struct Expected
	{
		char32_t character;
		int colorRange;
		double x, y;
	};
	// Each character's shadow first, two pixels to the side only, in the
	// untranslated range; the colour escape takes no room.
	const Expected withShadow[] = {
		{U'A', CR_UNTRANSLATED, 12, 20}, {U'A', CR_RED, 10, 20}, {U'B', CR_UNTRANSLATED, 20, 20}, {U'B', CR_BLUE, 18, 20}};
	ASSERT_EQ(Recorded().size(), std::size(withShadow));
	for (size_t i = 0; i < std::size(withShadow); i++)
	{
		const F2DCommand& command = Recorded()[i];
		EXPECT_EQ(command.type, F2DCommand::Text);
		EXPECT_EQ(command.font, &font);
		EXPECT_EQ(command.text, std::u32string(1, withShadow[i].character)) << i;
		EXPECT_EQ(command.colorRange, withShadow[i].colorRange) << i;
		EXPECT_DOUBLE_EQ(command.x, withShadow[i].x) << i;
		EXPECT_DOUBLE_EQ(command.y, withShadow[i].y) << i;
	}

	drawer.Clear();
	Call(Native("DStatusBarCore", "DrawString"), StringArguments(shadowed, &text, 10, 20, SDF_NoShadow));
	EXPECT_EQ(Recorded().size(), 2u) << "the flag turns the shadow off";

	// Wrapped: "AAA BBB" does not fit 30 pixels; the second line goes
	// (line spacing + font height) lower.
	drawer.Clear();
	const FString words = "AAA BBB";
	DHUDFont* plain = CreateHUDFont(&font, 0, Mono_Off, 0, 0);
	Call(Native("DStatusBarCore", "DrawString"), StringArguments(plain, &words, 10, 20, 0, 30, 2));
	ASSERT_EQ(Recorded().size(), 6u);
	for (size_t i = 0; i < 3; i++)
	{
		EXPECT_EQ(Recorded()[i].text, U"A");
		EXPECT_DOUBLE_EQ(Recorded()[i].x, 10 + 8.0 * i);
		EXPECT_DOUBLE_EQ(Recorded()[i].y, 20);
		EXPECT_EQ(Recorded()[i + 3].text, U"B");
		EXPECT_DOUBLE_EQ(Recorded()[i + 3].x, 10 + 8.0 * i);
		EXPECT_DOUBLE_EQ(Recorded()[i + 3].y, 32);
	}

	// Monospaced: cells of the spacing's width, the character centred in each.
	drawer.Clear();
	const FString pair = "AA";
	DHUDFont* mono = CreateHUDFont(&font, 12, Mono_CellCenter, 0, 0);
	Call(Native("DStatusBarCore", "DrawString"), StringArguments(mono, &pair, 0, 0));
	ASSERT_EQ(Recorded().size(), 2u);
	EXPECT_DOUBLE_EQ(Recorded()[0].x, 2);
	EXPECT_DOUBLE_EQ(Recorded()[1].x, 14);
}

TEST_F(StatusBarNatives, ScriptCoordinatesFarOffScreenStayHarmless)
{
	drawer.Begin();
	const double huge = 1e300;
	Call(Native("DStatusBarCore", "SetClipRect"), {VMValue(static_cast<DObject*>(bar)), -huge, -huge, huge, huge, 0});
	Call(Native("DStatusBarCore", "Fill"), {VMValue(static_cast<DObject*>(bar)), int(0xff000000), -huge, 0.0, huge, 10.0, 0});
	Call(Native("DStatusBarCore", "Fill"), {VMValue(static_cast<DObject*>(bar)), int(0xff000000), std::numeric_limits<double>::quiet_NaN(), 0.0, 4.0, 4.0, 0});
	for (const F2DCommand& command : Recorded())
	{
		EXPECT_LE(command.left, command.right);
		EXPECT_LE(command.top, command.bottom);
	}
}

}
