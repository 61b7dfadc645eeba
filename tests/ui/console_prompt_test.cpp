// The console's input line in the engine archive's console font: the prompt
// in front of the text is an arrow pointing right, and the cursor a block,
// not the pictures of the control codes the line draws them with.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/command_buffer.h"
#include "console/printf.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/hex_font.h"
#include "draw2d/video.h"
#include "support/engine_archive.h"
#include "textures/image.h"
#include "textures/textures.h"
#include "ui/console_input.h"

namespace
{

// A glyph's pixels, column after column as the hex fonts keep them; the
// console font's own pixels are 2 and above, its drop shadow 1.
struct Glyph
{
	int width = 0;
	int height = 0;
	TArray<uint8_t> pixels;

	bool Lit(int x, int y) const { return pixels[unsigned(x * height + y)] >= 2; }
};

Glyph Pixels(FGameTexture* texture)
{
	Glyph glyph;
	FImageSource* image = texture->GetTexture()->GetSourceImage();
	glyph.width = image->GetWidth();
	glyph.height = image->GetHeight();
	glyph.pixels = image->GetPalettedPixels(0);
	return glyph;
}

struct Bounds
{
	int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

Bounds LitBounds(const Glyph& glyph)
{
	Bounds box;
	for (int x = 0; x < glyph.width; x++)
	{
		for (int y = 0; y < glyph.height; y++)
		{
			if (!glyph.Lit(x, y)) continue;
			box.left = std::min(box.left, x);
			box.right = std::max(box.right, x);
			box.top = std::min(box.top, y);
			box.bottom = std::max(box.bottom, y);
		}
	}
	return box;
}

class ConsolePrompt : public ::testing::Test
{
protected:
	void SetUp() override
	{
		VELMOR_SKIP_WITHOUT_ENGINE_ARCHIVE();
		LoadHexFont(VELMOR_ENGINE_ARCHIVE);
		font = CreateHexLumpFont("NewConsoleFont", -1);
		savedFont = CurrentConsoleFont;
		savedDrawer = drawer2D;
		CurrentConsoleFont = font;
		drawer2D = &drawer;
	}

	void TearDown() override
	{
		if (font == nullptr) return;
		CurrentConsoleFont = savedFont;
		drawer2D = savedDrawer;
		V_ClearFonts();
	}

	FFont* font = nullptr;
	FFont* savedFont = nullptr;
	F2DDrawer* savedDrawer = nullptr;
	F2DDrawer drawer { 640, 480 };
};

} // namespace

TEST_F(ConsolePrompt, TheInputLineDrawsAPromptArrowAndABlockCursor)
{
	FCommandBuffer line;
	line.text = U"ab";
	line.cursorPos = line.cursorCells = 1;
	drawer.Begin();
	line.Draw(8, 100, 1, true);
	drawer.End();
	// The prompt, the two letters, the cursor: one picture each.
	std::vector<FGameTexture*> drawn;
	for (const RenderCommand& command : drawer.commands)
	{
		if (command.texture != nullptr) drawn.push_back(command.texture);
	}
	ASSERT_EQ(drawn.size(), 4u);
	EXPECT_EQ(drawn[0], font->GetChar(0x1C, CR_UNDEFINED, nullptr));
	EXPECT_EQ(drawn[3], font->GetChar(0x0B, CR_UNDEFINED, nullptr));

	// The prompt: one narrow cell whose lit rows mirror each other about the
	// middle row and shorten towards the right, to a point.
	const Glyph prompt = Pixels(drawn[0]);
	EXPECT_EQ(font->GetCharWidth(0x1C), font->GetCharWidth('a')) << "a narrow cell";
	const Bounds arrow = LitBounds(prompt);
	ASSERT_GE(arrow.right, arrow.left) << "the prompt is blank";
	for (int x = arrow.left; x <= arrow.right; x++)
	{
		for (int y = arrow.top; y <= arrow.bottom; y++)
		{
			EXPECT_EQ(prompt.Lit(x, y), prompt.Lit(x, arrow.top + arrow.bottom - y)) << x << "," << y;
		}
	}
	int previous = prompt.height + 1;
	for (int x = arrow.left; x <= arrow.right; x++)
	{
		int column = 0;
		for (int y = 0; y < prompt.height; y++) column += prompt.Lit(x, y);
		EXPECT_LT(column, previous) << "column " << x;
		previous = column;
	}
	EXPECT_EQ(previous, 1) << "the arrow ends in a point";

	// The cursor: a filled block as wide as the letters' cells.
	const Glyph cursor = Pixels(drawn[3]);
	EXPECT_EQ(font->GetCharWidth(0x0B), font->GetCharWidth('a'));
	const Bounds block = LitBounds(cursor);
	EXPECT_EQ(block.right - block.left + 1, 8);
	EXPECT_GE(block.bottom - block.top + 1, 10);
	for (int x = block.left; x <= block.right; x++)
	{
		for (int y = block.top; y <= block.bottom; y++)
		{
			EXPECT_TRUE(cursor.Lit(x, y)) << x << "," << y;
		}
	}
}

// The console is laid out when the video starts, before the fonts are made;
// a line longer than the screen then still scrolls so that its end and the
// cursor stay on the screen, at 640 x 480 and at 1280 x 720 (where the line
// is drawn twice as large).
TEST_F(ConsolePrompt, ALongLineKeepsItsCursorOnTheScreen)
{
	const FCommandBuffer saved = ConsoleInput;
	const int savedColumns = ConsoleInput.columns;
	for (const int width : {640, 1280})
	{
		SCOPED_TRACE(width);
		F2DDrawer screen{width, width * 9 / 16};
		drawer2D = &screen;
		CurrentConsoleFont = nullptr;
		C_SetInputColumns(width - 16);
		CurrentConsoleFont = font;
		const int scale = GetConScale(&screen, con_scale);
		ConsoleInput.SetString(std::string(200, 'x').c_str());
		screen.Begin();
		ConsoleInput.Draw(8, 100, scale, true);
		screen.End();
		FGameTexture* cursor = font->GetChar(0x0B, CR_UNDEFINED, nullptr);
		double cursorRight = -1;
		double rightmost = 0;
		for (const RenderCommand& command : screen.commands)
		{
			for (int i = command.firstVertex; i < command.firstVertex + command.vertexCount; i++)
			{
				rightmost = std::max(rightmost, double(screen.vertices[i].x));
				if (command.texture == cursor) cursorRight = std::max(cursorRight, double(screen.vertices[i].x));
			}
		}
		EXPECT_GT(cursorRight, width / 2) << "the cursor at the end of the line, right of the middle";
		EXPECT_LE(cursorRight, width) << "the cursor on the screen";
		EXPECT_LE(rightmost, width) << "the line ends at the cursor, on the screen";
	}
	drawer2D = &drawer;
	ConsoleInput = saved;
	ConsoleInput.columns = savedColumns;
}
