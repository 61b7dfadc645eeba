#include <gtest/gtest.h>

#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"

TEST(DrawOperations, ScalesOnAFullHdDrawer)
{
	F2DDrawer drawer(1920, 1080);
	EXPECT_EQ(GetUIScale(&drawer, 0, 0), 2);
	EXPECT_EQ(GetUIScale(&drawer, 0, 10), 6) << "capped where 320x200 still fits";
	EXPECT_EQ(GetUIScale(&drawer, 3, 10), 3);
	int cleanX = 0, cleanY = 0;
	V_CalcCleanFacs(320, 200, 1920, 1080, &cleanX, &cleanY);
	EXPECT_EQ(cleanX, 4);
	EXPECT_EQ(cleanY, 4);
	V_CalcCleanFacs(320, 200, 640, 400, &cleanX, &cleanY);
	EXPECT_EQ(cleanX, 2);
}

TEST(DrawOperations, DimOpacityAndClip)
{
	F2DDrawer drawer(640, 480);
	Dim(&drawer, PalEntry(0, 10, 20, 30), 0.0f, 0, 0, 100, 100);
	EXPECT_EQ(drawer.commands.Size(), 0u);
	Dim(&drawer, PalEntry(0, 10, 20, 30), 1.5f, 0, 0, 100, 100);
	ASSERT_EQ(drawer.commands.Size(), 1u);
	EXPECT_EQ(drawer.vertices[0].color.a, 255);

	F2DDrawer clipped(640, 480);
	clipped.SetClipRect(50, 50, 20, 20);
	Dim(&clipped, PalEntry(0, 10, 20, 30), 0.5f, 0, 0, 40, 40);
	EXPECT_EQ(clipped.commands.Size(), 0u) << "the rectangle ends before the clip starts";
	Dim(&clipped, PalEntry(0, 10, 20, 30), 0.5f, 40, 40, 100, 100);
	ASSERT_EQ(clipped.vertices.Size(), 4u);
	EXPECT_EQ(clipped.vertices[0].x, 50);
	EXPECT_EQ(clipped.vertices[3].x, 70);
	EXPECT_EQ(clipped.vertices[0].color.a, 127);
}

#include "draw2d/font.h"
#include "draw2d/screen_geometry.h"
#include "draw_test_support.h"

TEST(DrawOperations, ScreenGeometry)
{
	F2DDrawer drawer(1920, 1080);
	EXPECT_EQ(GetConScale(&drawer, 0, 0), 1);
	EXPECT_EQ(GetConScale(&drawer, 0, 10), 3) << "half of 10, capped by max(3, 2)";
	EXPECT_EQ(GetConScale(&drawer, 3, 10), 2);
	EXPECT_EQ(AspectBaseHeight(1.3333334f), 600);
	EXPECT_EQ(AspectMultiplier(1.7777778f), 36);
	EXPECT_EQ(AspectPspriteOffset(1.7777778f), 0);
	EXPECT_NEAR(AspectPspriteOffset(1.25f), (1.3333333333333333 / 1.25 - 1) * 97.5, 1e-6);
	EXPECT_EQ(AspectBaseHeight(1.25f), 640);
}

namespace
{
// A font whose glyphs are pictures 8 wide, for 'A', 'é' and 'ü'.
class GlyphFont
{
public:
	GlyphFont() : font("DrawOpsFont", 10, 8)
	{
		for (int code : {int('A'), 0xE9, 0xFC})
		{
			pictures.push_back(drawtest::Picture(8, 10));
			font.SetGlyph(code, pictures.back().get());
		}
	}
	std::vector<std::unique_ptr<FGameTexture>> pictures;
	FFont font;
};
}

TEST(DrawOperations, TextThroughTheTagParser)
{
	GlyphFont glyphs;
	F2DDrawer drawer(640, 480);
	// Two 2-byte characters and a limit of 3 bytes: the count is tested
	// before each character, so both are drawn.
	DrawText(&drawer, &glyphs.font, CR_UNTRANSLATED, 0, 0, "\xC3\xA9\xC3\xBC", DrawTag_MaxChars, 3, DrawTag_End);
	EXPECT_EQ(drawer.vertices.Size(), 8u);

	// A line feed starts the next line at the x argument, not at the shifted
	// start of the first line.
	F2DDrawer cells(640, 480);
	DrawText(&cells, &glyphs.font, CR_UNTRANSLATED, 100, 0, "A\nA", DrawTag_FixedWidthMode, 3,
		DrawTag_LetterSpacing, 10, DrawTag_End);
	ASSERT_EQ(cells.vertices.Size(), 8u);
	EXPECT_EQ(cells.vertices[0].x, 110 - 8);
	EXPECT_EQ(cells.vertices[4].x, 100 - 8);
	EXPECT_EQ(cells.vertices[4].y, 11) << "one cell height (font height + 1) down";

	// Colour escapes and characters without glyphs draw nothing themselves.
	F2DDrawer escaped(640, 480);
	DrawText(&escaped, &glyphs.font, CR_UNTRANSLATED, 0, 0, "\x1c[Red]A?\x1c", DrawTag_End);
	EXPECT_EQ(escaped.vertices.Size(), 4u);
}

TEST(DrawOperations, CharacterTranslation)
{
	GlyphFont glyphs;
	glyphs.font.LoadTranslations();
	F2DDrawer drawer(640, 480);
	DrawChar(&drawer, &glyphs.font, CR_UNDEFINED, 0, 0, 'A', DrawTag_TranslationRef, 0x30002, DrawTag_End);
	ASSERT_EQ(drawer.commands.Size(), 1u);
	EXPECT_EQ(drawer.commands[0].translation, 0x30002) << "colour -1 keeps the tag's translation";
	F2DDrawer coloured(640, 480);
	DrawChar(&coloured, &glyphs.font, CR_GOLD, 0, 0, 'A', DrawTag_TranslationRef, 0x30002, DrawTag_End);
	ASSERT_EQ(coloured.commands.Size(), 1u);
	EXPECT_EQ(coloured.commands[0].translation, glyphs.font.GetColorTranslation(CR_GOLD));
	F2DDrawer missing(640, 480);
	DrawChar(&missing, &glyphs.font, CR_GOLD, 0, 0, 'Q', DrawTag_End);
	EXPECT_EQ(missing.commands.Size(), 0u);
}

TEST(DrawOperations, RectanglesAndFrames)
{
	F2DDrawer drawer(640, 480);
	drawer.SetClipRect(10, 10, 100, 100);
	ClearRect(&drawer, 0, 0, 50, 60, -1, 0xFF112233);
	ASSERT_EQ(drawer.vertices.Size(), 4u);
	EXPECT_EQ(drawer.vertices[0].x, 10);
	EXPECT_EQ(drawer.vertices[0].y, 10);
	EXPECT_EQ(drawer.vertices[3].x, 50);
	EXPECT_EQ(drawer.vertices[3].y, 60);
	ClearRect(&drawer, 200, 200, 250, 250, -1, 0xFF112233);
	EXPECT_EQ(drawer.vertices.Size(), 8u) << "the limits are the clip's width and height, not its far edges";

	F2DDrawer framed(640, 480);
	DrawFrame(&framed, PalEntry(255, 1, 2, 3), 10, 20, 30, 40, 2);
	ASSERT_EQ(framed.vertices.Size(), 16u);
	EXPECT_EQ(framed.vertices[0].y, 18) << "the top bar sits above the rectangle";
	EXPECT_EQ(framed.vertices[4].x, 8);
}

#include "utility/string_table.h"

TEST(DrawOperations, LocalizedTextAndFirstLineAscender)
{
	GlyphFont glyphs;
	LocalStrings.InsertString(0, default_table, FName("DRAWOPS_THREE"), "AAA");
	LocalStrings.UpdateLanguage(nullptr);
	F2DDrawer localized(640, 480);
	DrawText(&localized, &glyphs.font, CR_UNTRANSLATED, 0, 0, "$DRAWOPS_THREE", DrawTag_Localize, 1, DrawTag_End);
	EXPECT_EQ(localized.vertices.Size(), 12u) << "the table's text";
	F2DDrawer literal(640, 480);
	DrawText(&literal, &glyphs.font, CR_UNTRANSLATED, 0, 0, "$DRAWOPS_THREE", DrawTag_End);
	EXPECT_EQ(literal.vertices.Size(), 4u) << "the key as written: only its one 'A' has a glyph";

	// The script form looks keys up unless its list turns that off.
	const FString key = "$DRAWOPS_THREE";
	drawtest::ScriptTags lookUp;
	lookUp.Tag(DrawTag_End);
	F2DDrawer scripted(640, 480);
	DrawText(&scripted, &glyphs.font, CR_UNTRANSLATED, 0, 0, key, lookUp.List());
	EXPECT_EQ(scripted.vertices.Size(), 12u);
	drawtest::ScriptTags asWritten;
	asWritten.Tag(DrawTag_Localize).Int(0).Tag(DrawTag_End);
	F2DDrawer scriptedLiteral(640, 480);
	DrawText(&scriptedLiteral, &glyphs.font, CR_UNTRANSLATED, 0, 0, key, asWritten.List());
	EXPECT_EQ(scriptedLiteral.vertices.Size(), 4u);

	auto raised = drawtest::Picture(8, 10, 0, 5);
	glyphs.font.SetGlyph('B', raised.get());
	EXPECT_EQ(glyphs.font.GetMaxAscender("B\nA"), 5);
	EXPECT_EQ(glyphs.font.GetMaxAscender("A\nB"), 0) << "the second line does not count";
}

TEST(DrawOperations, BorderTilesAFlatOrFillsWithPaletteEntryZero)
{
	F2DDrawer filled(640, 480);
	DrawBorder(&filled, FTextureID(0), 0, 0, 32, 16);
	ASSERT_EQ(filled.vertices.Size(), 4u);
	EXPECT_EQ(filled.vertices[0].color.a, 255);
	EXPECT_EQ(filled.vertices[3].x, 32);

	const FTextureID flat = TexMan.AddGameTexture(drawtest::Picture(64, 64, 0, 0, TexUse_Flat));
	F2DDrawer tiled(640, 480);
	DrawBorder(&tiled, flat, 0, 0, 200, 100);
	ASSERT_EQ(tiled.Commands().size(), 1u);
	EXPECT_EQ(tiled.Commands()[0].type, F2DCommand::FlatFill);
	EXPECT_EQ(tiled.Commands()[0].localOrigin, -1) << "classic orientation while the setting is on";
}

TEST(DrawOperations, TextWithMadeParmsIsRecordedAndDrawn)
{
	GlyphFont glyphs;
	glyphs.font.LoadTranslations();
	glyphs.font.SetDefaultKerning(2);
	F2DDrawer drawer(640, 480);
	// The console's parameters at scale 2: a 320x240 virtual screen.
	const DrawParms parms = ConsoleScreenParms(&drawer, 2);
	DrawTextParms(&drawer, &glyphs.font, CR_UNTRANSLATED, 10, 5, "AA\n\x1cGA", parms);

	ASSERT_EQ(drawer.Commands().size(), 1u) << "the call stays recorded as it came";
	EXPECT_EQ(drawer.Commands()[0].type, F2DCommand::Text);
	EXPECT_EQ(drawer.Commands()[0].parms.virtualWidth, 320);

	ASSERT_EQ(drawer.vertices.Size(), 12u) << "three glyphs";
	const struct
	{
		float left, top;
	} glyphCorners[] = {
		{20, 10},  // (10, 5) doubled
		{40, 10},  // one glyph (8) and the kerning (2) further, doubled
		{20, 32},  // the line feed: back to x, one cell (10 + 1) down
	};
	for (unsigned i = 0; i < 3; i++)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(drawer.vertices[i * 4].x, glyphCorners[i].left);
		EXPECT_EQ(drawer.vertices[i * 4].y, glyphCorners[i].top);
		EXPECT_EQ(drawer.vertices[i * 4 + 3].x, glyphCorners[i].left + 16) << "drawn at twice its width";
		EXPECT_EQ(drawer.vertices[i * 4 + 3].y, glyphCorners[i].top + 20);
	}
	// The two plain glyphs share one command; the escape's red starts another.
	ASSERT_EQ(drawer.commands.Size(), 2u);
	EXPECT_EQ(drawer.commands[0].translation, glyphs.font.GetColorTranslation(CR_UNTRANSLATED));
	EXPECT_EQ(drawer.commands[1].translation, glyphs.font.GetColorTranslation(CR_RED));
	EXPECT_NE(drawer.commands[1].translation, drawer.commands[0].translation);

	// The console's prompt is a glyph of its own, drawn with the same
	// parameters, though in a text it would be a colour escape.
	auto prompt = drawtest::Picture(8, 10);
	glyphs.font.SetGlyph(0x1c, prompt.get());
	F2DDrawer input(640, 480);
	DrawCharParms(&input, &glyphs.font, CR_ORANGE, 4, 0, 0x1c, parms);
	ASSERT_EQ(input.vertices.Size(), 4u);
	EXPECT_EQ(input.vertices[0].x, 8);
	ASSERT_EQ(input.commands.Size(), 1u);
	EXPECT_EQ(input.commands[0].translation, glyphs.font.GetColorTranslation(CR_ORANGE));
	ASSERT_EQ(input.Commands().size(), 1u);
	EXPECT_EQ(input.Commands()[0].text, U"\x1c");
}
