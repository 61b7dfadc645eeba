#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/print_capture.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"

namespace
{

// Entry i is the colour (i, 255 − i, i / 2): distinct entries, none of them
// gray except by accident, so index and colour results cannot be confused.
class RemapRanges : public ::testing::Test
{
protected:
	void SetUp() override
	{
		uint8_t colors[768];
		for (int i = 0; i < 256; i++)
		{
			colors[3 * i] = uint8_t(i);
			colors[3 * i + 1] = uint8_t(255 - i);
			colors[3 * i + 2] = uint8_t(i / 2);
		}
		GPalette.Init(TTABLE_Count, nullptr);
		GPalette.SetPalette(colors, -1);
		table.MakeIdentity();
	}

	void TearDown() override
	{
		for (int i = 0; i < 256; i++) GPalette.IndexRemap[i] = uint8_t(i);
	}

	bool Unchanged() const
	{
		FRemapTable identity;
		identity.MakeIdentity();
		return memcmp(&identity, &table, sizeof(table)) == 0;
	}

	static PalEntry Game(int i) { return GPalette.GameColors[i]; }

	FRemapTable table;
};

TEST_F(RemapRanges, IndexRangesMapOntoIndices)
{
	ASSERT_TRUE(table.AddIndexRange(10, 5, 100, 110));
	EXPECT_EQ(table.IndexMap[5], 110);
	EXPECT_EQ(table.IndexMap[10], 100);
	EXPECT_EQ(table.IndexMap[7], 106);
	EXPECT_EQ(table.TargetColors[5], Game(110));

	ASSERT_TRUE(table.AddIndexRange(0, 2, 0, 1));
	EXPECT_EQ(table.IndexMap[0], 0);
	EXPECT_EQ(table.IndexMap[1], 1) << "0.5 rounds up";
	EXPECT_EQ(table.IndexMap[2], 1);
	EXPECT_EQ(table.TargetColors[0].a, 0);
	EXPECT_EQ(table.TargetColors[1], Game(1));

	ASSERT_TRUE(table.AddIndexRange(50, 50, 60, 70));
	EXPECT_EQ(table.IndexMap[50], 60) << "a single entry takes the first index";
}

TEST_F(RemapRanges, ColorRangesRunLinearly)
{
	ASSERT_TRUE(table.AddColorRange(0, 2, 0, 0, 0, 255, 255, 255));
	EXPECT_EQ(table.TargetColors[1], PalEntry(255, 127, 127, 127));
	EXPECT_EQ(table.TargetColors[2], PalEntry(255, 255, 255, 255));
	EXPECT_EQ(table.TargetColors[0], PalEntry(0, 0, 0, 0));
	EXPECT_EQ(table.IndexMap[1], paletteMatcher.PickColor(127, 127, 127));

	ASSERT_TRUE(table.AddColorRange(20, 10, 200, 0, 0, 100, 0, 0));
	EXPECT_EQ(table.TargetColors[20].r, 200) << "the start index keeps the first colour";
	EXPECT_EQ(table.TargetColors[10].r, 100);
	EXPECT_EQ(table.TargetColors[15].r, 150);
}

TEST_F(RemapRanges, DesaturationColourisationTintAndColors)
{
	ASSERT_TRUE(table.AddDesaturation(30, 30, 5.0, 0, 0, 5.0, 1.0, 0.5));
	const PalEntry source = Game(30);
	const double gray = (source.r * 77 + source.g * 143 + source.b * 37) / 256.0;
	EXPECT_EQ(table.TargetColors[30].r, 255) << "factors limit at 2 and channels at 255";
	EXPECT_EQ(table.TargetColors[30].g, int(gray));
	EXPECT_EQ(table.TargetColors[30].b, int(0.5 * gray));

	GPalette.GameColors[255] = PalEntry(255, 255, 255, 255);
	ASSERT_TRUE(table.AddDesaturation(255, 255, 2.0, 2.0, 2.0, 0, 0, 0));
	EXPECT_EQ(table.TargetColors[255].g, 0) << "a white gray above 255 does not wrap";

	ASSERT_TRUE(table.AddColourisation(40, 42, 200, 100, 0));
	const PalEntry c40 = Game(40);
	const double y = (c40.r * 0.299 + c40.g * 0.587 + c40.b * 0.114) / 255.0;
	EXPECT_EQ(table.TargetColors[40], PalEntry(255, uint8_t(int(y * 200)), uint8_t(int(y * 100)), 0));
	EXPECT_EQ(table.IndexMap[42], 42) << "the end is excluded";

	ASSERT_TRUE(table.AddTint(60, 61, 0, 0, 255, 50));
	const PalEntry c60 = Game(60);
	EXPECT_EQ(table.TargetColors[60].r, int(0.5f * float(c60.r)));
	EXPECT_EQ(table.TargetColors[60].b, int(0.5f * 255 + 0.5f * float(c60.b)));

	const uint8_t colors[6] = {1, 2, 3, 4, 5, 6};
	ASSERT_TRUE(table.AddColors(70, 2, colors, 71));
	EXPECT_EQ(table.TargetColors[70], PalEntry(255, 1, 2, 3));
	EXPECT_EQ(table.TargetColors[71], PalEntry(0, 4, 5, 6)) << "the transparent index";
}

TEST_F(RemapRanges, EmptyRangesChangeNothing)
{
	const uint8_t colors[3] = {1, 2, 3};
	EXPECT_TRUE(table.AddColourisation(0, 0, 255, 0, 0));
	EXPECT_TRUE(table.AddColourisation(9, 3, 255, 0, 0));
	EXPECT_TRUE(table.AddTint(5, 5, 255, 0, 0, 50));
	EXPECT_TRUE(table.AddColors(255, 0, colors));
	EXPECT_TRUE(Unchanged());
}

TEST_F(RemapRanges, PositionZeroEndsTransparent)
{
	const uint8_t colors[3] = {9, 9, 9};
	const std::function<bool(FRemapTable&)> operations[] = {
		[](FRemapTable& t) { return t.AddIndexRange(0, 3, 10, 20); },
		[](FRemapTable& t) { return t.AddIndexRange(0, 0, 10, 10); },
		[](FRemapTable& t) { return t.AddColorRange(0, 3, 10, 20, 30, 40, 50, 60); },
		[](FRemapTable& t) { return t.AddDesaturation(0, 3, 1, 1, 1, 0, 0, 0); },
		[](FRemapTable& t) { return t.AddColourisation(0, 3, 255, 255, 255); },
		[](FRemapTable& t) { return t.AddTint(0, 3, 255, 255, 255, 100); },
	};
	for (size_t i = 0; i < std::size(operations); i++)
	{
		FRemapTable fresh;
		fresh.MakeIdentity();
		ASSERT_TRUE(operations[i](fresh)) << i;
		EXPECT_EQ(fresh.TargetColors[0].a, 0) << "operation " << i;
		EXPECT_EQ(fresh.TargetColors[1].a, 255) << "operation " << i;
	}
	ASSERT_TRUE(table.AddColors(0, 1, colors, -1));
	EXPECT_EQ(table.TargetColors[0].a, 255) << "AddColors follows its transparent index";
}

TEST_F(RemapRanges, IndicesGoThroughTheIndexRemap)
{
	GPalette.IndexRemap[5] = 6;
	ASSERT_TRUE(table.AddColorRange(5, 5, 1, 2, 3, 1, 2, 3));
	EXPECT_EQ(table.TargetColors[6], PalEntry(255, 1, 2, 3));
	EXPECT_EQ(table.TargetColors[5], Game(5)) << "position 5 itself is left alone";
}

TEST_F(RemapRanges, OutOfRangeIndicesAreReportedEach)
{
	PrintCapture capture;
	const uint8_t colors[6] = {};
	EXPECT_FALSE(table.AddIndexRange(-1, 10, 0, 300));
	EXPECT_EQ(capture.Take(),
		"\x1cIPalette index -1 is out of range [0..255]\n\x1cIPalette index 300 is out of range [0..255]\n");
	EXPECT_FALSE(table.AddColorRange(0, 256, 0, 0, 0, 0, 0, 0));
	EXPECT_FALSE(table.AddDesaturation(256, 0, 0, 0, 0, 0, 0, 0));
	EXPECT_FALSE(table.AddColourisation(0, 1000, 0, 0, 0));
	EXPECT_FALSE(table.AddTint(-5, 0, 0, 0, 0, 0));
	EXPECT_FALSE(table.AddColors(255, 2, colors));
	EXPECT_FALSE(table.AddColors(256, 0, colors));
	EXPECT_TRUE(Unchanged());
}

TEST_F(RemapRanges, TranslationTextDrivesTheOperations)
{
	struct Case
	{
		const char* text;
		std::function<void(FRemapTable&)> expected;
	};
	const Case cases[] = {
		{"112:127=96:111", [](FRemapTable& t) { t.AddIndexRange(112, 127, 96, 111); }},
		{" 112 : 127 = 96 : 111 ", [](FRemapTable& t) { t.AddIndexRange(112, 127, 96, 111); }},
		{"0:255=%[0,0,0]:[1.5,1.5,1.5]", [](FRemapTable& t) { t.AddDesaturation(0, 255, 0, 0, 0, 1.5, 1.5, 1.5); }},
		{"1:2=%[1,0.25,0]:[0,0,2]", [](FRemapTable& t) { t.AddDesaturation(1, 2, 1, 0.25, 0, 0, 0, 2); }},
		{"16:47=#[255,128,0]", [](FRemapTable& t) { t.AddColourisation(16, 47, 255, 128, 0); }},
		{"32:63=@50[0,0,255]", [](FRemapTable& t) { t.AddTint(32, 63, 0, 0, 255, 50); }},
		{"5:9=[10,20,30]:[40,50,60]", [](FRemapTable& t) { t.AddColorRange(5, 9, 10, 20, 30, 40, 50, 60); }},
	};
	for (const Case& c : cases)
	{
		FRemapTable parsed;
		parsed.MakeIdentity();
		FRemapTable direct;
		direct.MakeIdentity();
		ASSERT_TRUE(parsed.AddToTranslation(c.text)) << c.text;
		c.expected(direct);
		EXPECT_EQ(memcmp(&parsed, &direct, sizeof(parsed)), 0) << c.text;
		EXPECT_NE(memcmp(&parsed, &table, sizeof(table)), 0) << c.text << " changed the table";
	}
}

TEST_F(RemapRanges, TranslationTextErrors)
{
	try
	{
		table.AddToTranslation("300:310=0:1");
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		const std::string message = error.GetMessage();
		EXPECT_NE(message.find("Palette index out of range"), std::string::npos) << message;
		EXPECT_NE(message.find("translation"), std::string::npos) << message;
	}
	EXPECT_TRUE(Unchanged());

	{
		PrintCapture capture;
		EXPECT_FALSE(table.AddToTranslation("0:10=0:300"));
		EXPECT_EQ(capture.Take(), "\x1cIPalette index 300 is out of range [0..255]\n");
		EXPECT_TRUE(Unchanged());
	}

	const char* const malformed[] = {
		"", "0", "0:10", "0:10=", "0:10=$", "0:10=-1:5", "0:10=5", "0:10=5:", "0:10=[1,2,3]", "0:10=[1,2]:[1,2,3]",
		"0:10=[1,2,3]:[4,5,6", "0:10=@[1,2,3]", "0:10=@5", "0:10=#1,2,3]", "0:10=%[a,0,0]:[0,0,0]",
		"0:10=%[0,0,0]", "0:10=%[0,0,0]:[0,0,x]", "a:b=0:1", "0.5:10=0:1", "0:10=1.5:2", "1=2",
	};
	for (const char* text : malformed)
	{
		EXPECT_THROW(table.AddToTranslation(text), CRecoverableError) << '"' << text << '"';
	}
	EXPECT_TRUE(Unchanged());
}

}
