// The touch layer's painter over the engine's 2D drawer: a text is drawn in
// the console font (here a hex font of the test's own), at the point size
// it is given, and never past the width of its box.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "platform/touch_painter.h"
#include "support/fixtures.h"
#include "support/tempdir.h"

namespace
{

// 'A' as an 8-pixel glyph of a 16-pixel line.
std::string HexFontOfA()
{
	return "0041:FF" + std::string(28, '0') + "80\n";
}

class TouchPainterText : public ::testing::Test
{
protected:
	void SetUp() override
	{
		testsupport::ZipBuilder zip;
		zip.member("newconsolefont.hex", HexFontOfA());
		std::vector<std::string> files{dir.write("engine.pk3", zip.build()).string()};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		V_InitFonts();
		ASSERT_NE(NewConsoleFont, nullptr);
		ConFont = NewConsoleFont;
	}

	void TearDown() override
	{
		ConFont = nullptr;
		V_ClearFonts();
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
	}

	// The columns the text's glyphs cover, drawn in the box.
	std::pair<float, float> DrawnColumns(const std::string& text, double pointSize, const Rect& box)
	{
		F2DDrawer drawer(400, 200);
		drawer.Begin();
		F2DTouchPainter painter(drawer, 400, 200);
		painter.drawText(text, Font::named("PerfectDOSVGA437", pointSize), Color::white(), box, TextAlignment::center, {});
		drawer.End();
		EXPECT_GT(drawer.vertices.Size(), 0u) << text;
		float left = 1e9f, right = -1e9f;
		for (const F2DVertex& vertex : drawer.vertices)
		{
			left = std::min(left, vertex.x);
			right = std::max(right, vertex.x);
		}
		return {left, right};
	}

	testsupport::TempDir dir;
};

}

TEST_F(TouchPainterText, ATextWiderThanItsBoxIsDrawnSmallerToFitIt)
{
	// Ten glyphs of 9 pixels (8 and the gap) at 16 pixels a line: 112.5
	// pixels wide at 20 points.
	const std::string text(10, 'A');
	const Rect wide(50, 20, 300, 40);
	const auto [wideLeft, wideRight] = DrawnColumns(text, 20, wide);
	EXPECT_NEAR(wideRight - wideLeft, 112.5, 0.5) << "the size given";
	EXPECT_NEAR((wideLeft + wideRight) / 2, wide.center().x, 0.5) << "centred";

	const Rect narrow(150, 20, 60, 40);
	const auto [left, right] = DrawnColumns(text, 20, narrow);
	EXPECT_NEAR(left, narrow.minX(), 0.5) << "the text runs past its box, or is smaller than it must be";
	EXPECT_NEAR(right, narrow.maxX(), 0.5) << "the text runs past its box, or is smaller than it must be";
}
