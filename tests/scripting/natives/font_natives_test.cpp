#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sbar_test_support.h"
#include "utility/string_table.h"

using nativetest::AbortOf;
using nativetest::Call;
using nativetest::CallInt;
using nativetest::CallString;
using sbartest::AddTexture;
using sbartest::FixedFont;
using sbartest::Native;
using sbartest::NullSelf;

namespace
{


class FontNatives : public nativetest::NativeWorld
{
protected:
	void SetUp() override
	{
		NativeWorld::SetUp();
		TexMan.DeleteAll();
		// 'A': 12 texels high with a top offset of 6 at a vertical scale of 2,
		// so 6 display pixels high, 3 of them above its origin: its bottom
		// is 3 below. '0': 10 high with a top offset of 8: its bottom is 2 below.
		glyphA = AddTexture("FONTA", 8, 12, 6, 2);
		glyphZero = AddTexture("FONT0", 8, 10, 8, 1);
		font.SetGlyph('A', TexMan.GetGameTexture(glyphA));
		font.SetGlyph('0', TexMan.GetGameTexture(glyphZero));
	}

	void TearDown() override
	{
		TexMan.DeleteAll();
		NativeWorld::TearDown();
	}

	VMValue Self() { return VMValue(static_cast<void*>(&font)); }

	int Method(const char* name, std::vector<VMValue> arguments)
	{
		arguments.insert(arguments.begin(), Self());
		return CallInt(Native("FFont", name), std::move(arguments));
	}

	double FloatMethod(const char* name, int code)
	{
		double result = -12345;
		Call(Native("FFont", name), {Self(), code}, {VMReturn(&result)});
		return result;
	}

	FixedFont font;
	FTextureID glyphA;
	FTextureID glyphZero;
};

TEST_F(FontNatives, FontsAreFoundByName)
{
	FixedFont other("SbarOtherFont");
	auto find = [](const char* native, const char* name) {
		void* result = reinterpret_cast<void*>(1);
		Call(Native("FFont", native), {FName(name).GetIndex()}, {VMReturn(&result)});
		return result;
	};
	for (const char* native : {"GetFont", "FindFont"})
	{
		EXPECT_EQ(find(native, "sbartestfont"), &font) << native;
		EXPECT_EQ(find(native, "SBAROTHERFONT"), &other) << native;
		EXPECT_EQ(find(native, "NoSuchFontAnywhere"), nullptr) << native;
		EXPECT_EQ(find(native, "None"), nullptr) << native;
	}
}

TEST_F(FontNatives, FontColorsByName)
{
	struct Case
	{
		const char* name;
		int range;
	};
	const Case cases[] = {{"Red", CR_RED}, {"dArKgReY", CR_DARKGRAY}, {"Grey", CR_GRAY}, {"Gray", CR_GRAY},
		{"Brick", CR_BRICK}, {"Teal", CR_TEAL}, {"Untranslated", CR_UNTRANSLATED}, {"NoSuchColour", 11}, {"None", 11}};
	for (const Case& c : cases)
	{
		EXPECT_EQ(CallInt(Native("FFont", "FindFontColor"), {FName(c.name).GetIndex()}), c.range) << c.name;
	}
}

TEST_F(FontNatives, MetricsOfTheFont)
{
	font.SetDefaultKerning(-1);
	EXPECT_EQ(Method("GetHeight", {}), 10);
	EXPECT_EQ(Method("GetDisplacement", {}), 3);
	EXPECT_EQ(Method("GetDefaultKerning", {}), -1);
	EXPECT_EQ(Method("GetCharWidth", {'A'}), 8);
	EXPECT_EQ(Method("GetCharWidth", {FixedFont::Smiley}), 13);

	EXPECT_EQ(CallString(Native("FFont", "GetCursor"), {Self()}), "_");
	font.SetCursor(0);
	EXPECT_EQ(CallString(Native("FFont", "GetCursor"), {Self()}), "") << "no cursor character";
}

TEST_F(FontNatives, GlyphQueries)
{
	int texture = -1, width = -1;
	EXPECT_EQ(Call(Native("FFont", "GetChar"), {Self(), 'A'}, {VMReturn(&texture), VMReturn(&width)}), 2);
	EXPECT_EQ(texture, glyphA.GetIndex());
	EXPECT_EQ(width, 8);

	// A character the font lacks: no texture, and GetCharWidth's width.
	EXPECT_EQ(Call(Native("FFont", "GetChar"), {Self(), FixedFont::Smiley}, {VMReturn(&texture), VMReturn(&width)}), 2);
	EXPECT_EQ(texture, 0);
	EXPECT_EQ(width, 13);
	width = -1;
	EXPECT_EQ(Call(Native("FFont", "GetChar"), {Self(), 'A'}, {VMReturn(&texture)}), 1);
	EXPECT_EQ(width, -1) << "one result asked, one written";

	EXPECT_EQ(Method("GetGlyphHeight", {'A'}), 6) << "display height 12 / 2";
	EXPECT_EQ(Method("GetGlyphHeight", {'0'}), 10);
	EXPECT_EQ(Method("GetGlyphHeight", {'B'}), 0);

	EXPECT_DOUBLE_EQ(FloatMethod("GetDisplayTopOffset", 'A'), 3) << "top offset 6 at scale 2";
	EXPECT_DOUBLE_EQ(FloatMethod("GetDisplayTopOffset", '0'), 8);
	EXPECT_DOUBLE_EQ(FloatMethod("GetDisplayTopOffset", 'B'), 0);

	// '0' ends 2 below its origin, 'A' 3: 'A' moves up by 1 to sit on the
	// digits' baseline.
	EXPECT_DOUBLE_EQ(FloatMethod("GetBottomAlignOffset", 'A'), -1);
	EXPECT_DOUBLE_EQ(FloatMethod("GetBottomAlignOffset", '0'), 0);
	EXPECT_DOUBLE_EQ(FloatMethod("GetBottomAlignOffset", 'B'), 0);
}

TEST_F(FontNatives, TextMeasures)
{
	const FString dollar = "$ABC";
	EXPECT_EQ(Method("StringWidth", {&dollar, 0}), 32) << "measured literally, $ included";
	const FString twoLines = "AB\nABC\x1c[Red]";
	EXPECT_EQ(Method("StringWidth", {&twoLines, 0}), 24) << "the widest line; escapes take no room";
	font.SetDefaultKerning(2);
	EXPECT_EQ(Method("StringWidth", {&dollar, 0}), 40) << "kerning after every character";
	font.SetDefaultKerning(0);

	const FString ascent = "A0B";
	EXPECT_EQ(Method("GetMaxAscender", {&ascent, 0}), 8);
	const FString noGlyphs = "BCD";
	EXPECT_EQ(Method("GetMaxAscender", {&noGlyphs, 0}), 0);

	const FString printable = "A0 \x1c[Red]A\n";
	const FString missing = "AB";
	const FString empty = "";
	EXPECT_EQ(Method("CanPrint", {&printable, 0}), 1);
	EXPECT_EQ(Method("CanPrint", {&missing, 0}), 0);
	EXPECT_EQ(Method("CanPrint", {&empty, 0}), 1);
}

TEST_F(FontNatives, LocalizedTexts)
{
	const FName label("SBTEST_WIDE");
	LocalStrings.InsertString(0, default_table, label, "A0A0A0");
	LocalStrings.UpdateLanguage(nullptr);

	const FString key = "$SBTEST_WIDE";
	EXPECT_EQ(Method("StringWidth", {&key, 1}), 48) << "the table's text";
	EXPECT_EQ(Method("StringWidth", {&key, 0}), 8 * 12) << "the key as written";
	EXPECT_EQ(Method("GetMaxAscender", {&key, 1}), 8);
	EXPECT_EQ(Method("GetMaxAscender", {&key, 0}), 0) << "the key has no glyphs";
	EXPECT_EQ(Method("CanPrint", {&key, 1}), 1);
	EXPECT_EQ(Method("CanPrint", {&key, 0}), 0);

	// An entry the table lacks measures its own name.
	const FString unknown = "$NOPE";
	EXPECT_EQ(Method("StringWidth", {&unknown, 1}), 32);

	LocalStrings.DeleteString(default_table, label);
	LocalStrings.UpdateLanguage(nullptr);
}

TEST_F(FontNatives, NullSelfAborts)
{
	const FString text = "text";
	const char* methods[] = {"GetCharWidth", "GetHeight", "GetDisplacement", "GetBottomAlignOffset", "StringWidth",
		"GetMaxAscender", "CanPrint", "GetCursor", "GetGlyphHeight", "GetDefaultKerning", "GetDisplayTopOffset",
		"GetChar"};
	for (const char* name : methods)
	{
		VMNativeFunction* function = Native("FFont", name);
		ASSERT_NE(function, nullptr) << name;
		EXPECT_EQ(AbortOf(function, {VMValue(static_cast<void*>(nullptr)), &text, 0}), NullSelf) << name;
		ASSERT_NE(function->DirectEntry, nullptr) << name;
	}
	using HeightEntry = int (*)(FFont*);
	auto direct = reinterpret_cast<HeightEntry>(Native("FFont", "GetHeight")->DirectEntry);
	EXPECT_EQ(vmtest::CatchAbort([&] { direct(nullptr); }).Message, NullSelf);
	EXPECT_EQ(direct(&font), 10);
}

}
