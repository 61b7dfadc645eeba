// The 2D command list: merging of compatible commands, the shared vertex and
// index lists, lines, pixels, stencil commands, the clip rectangle and Clear.

#include <gtest/gtest.h>

#include <vector>

#include "draw2d/drawer2d.h"
#include "draw2d/video.h"

namespace
{
std::vector<int> Indices(const F2DDrawer& drawer)
{
	return std::vector<int>(drawer.indices.begin(), drawer.indices.end());
}
} // namespace

TEST(CommandList, CompatibleQuadsMergeIntoOneCommand)
{
	F2DDrawer drawer(640, 480);
	drawer.AddColorOnlyQuad(0, 0, 10, 10, PalEntry(255, 1, 2, 3));
	drawer.AddColorOnlyQuad(20, 20, 10, 10, PalEntry(255, 1, 2, 3));

	ASSERT_EQ(drawer.commands.Size(), 1u);
	const RenderCommand& command = drawer.commands[0];
	EXPECT_EQ(command.vertexCount, 8);
	EXPECT_EQ(command.indexCount, 12);
	EXPECT_EQ(command.firstIndex, 0);
	EXPECT_EQ(Indices(drawer), (std::vector<int>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
	// Corners in the order top-left, bottom-left, top-right, bottom-right.
	EXPECT_EQ(drawer.vertices[5].x, 20);
	EXPECT_EQ(drawer.vertices[5].y, 30);
	EXPECT_EQ(drawer.vertices[6].x, 30);
	EXPECT_EQ(drawer.vertices[6].y, 20);
	EXPECT_TRUE(command.renderStyle == LegacyRenderStyles[STYLE_Translucent]);
	EXPECT_FLOAT_EQ(command.fadeFactor, 1.0f);
}

TEST(CommandList, DifferingStateKeepsCommandsApart)
{
	F2DDrawer drawer(640, 480);
	drawer.AddColorOnlyQuad(0, 0, 10, 10, 0xff000000u);
	drawer.fadeFactor = 0.5f;
	drawer.AddColorOnlyQuad(0, 0, 10, 10, 0xff000000u);
	ASSERT_EQ(drawer.commands.Size(), 2u);
	EXPECT_FLOAT_EQ(drawer.commands[1].fadeFactor, 0.5f);

	// A changed offset changes the transform, which must match too.
	drawer.drawOffset = {3, 4};
	drawer.AddColorOnlyQuad(0, 0, 10, 10, 0xff000000u);
	ASSERT_EQ(drawer.commands.Size(), 3u);
	EXPECT_EQ(drawer.commands[2].transformMatrix.m[0][2], 3);
	EXPECT_EQ(drawer.commands[2].transformMatrix.m[1][2], 4);
}

TEST(CommandList, PrependedQuadComesFirstAndNeverJoinsAcrossItself)
{
	F2DDrawer drawer(640, 480);
	drawer.AddColorOnlyQuad(0, 0, 10, 10, 0xff000000u);
	drawer.AddColorOnlyQuad(0, 0, 640, 480, 0xff000000u, nullptr, true);
	ASSERT_EQ(drawer.commands.Size(), 2u);
	EXPECT_EQ(drawer.commands[0].firstVertex, 4) << "the prepended quad's vertices stay at the end";
	EXPECT_EQ(drawer.commands[0].vertexCount, 4);
	EXPECT_EQ(drawer.commands[1].vertexCount, 4);

	// The next quad matches the last command, but the prepended quad's
	// vertices and indices lie between them: merging would draw them twice.
	drawer.AddColorOnlyQuad(5, 5, 10, 10, 0xff000000u);
	ASSERT_EQ(drawer.commands.Size(), 3u);
	EXPECT_EQ(drawer.commands[1].indexCount, 6);
	EXPECT_EQ(drawer.commands[2].firstIndex, 12);
}

TEST(CommandList, StencilAndShapeCommandsNeverMerge)
{
	F2DDrawer drawer(640, 480);
	drawer.AddEnableStencil(true);
	drawer.AddEnableStencil(true);
	drawer.AddSetStencil(1, 2, 3);
	drawer.AddSetStencil(1, 2, 3);
	drawer.AddClearStencil();
	drawer.AddClearStencil();
	ASSERT_EQ(drawer.commands.Size(), 6u);
	EXPECT_EQ(drawer.commands[0].kind, RenderCommand::EnableStencil);
	EXPECT_TRUE(drawer.commands[0].stencilOn);
	EXPECT_EQ(drawer.commands[2].kind, RenderCommand::SetStencil);
	EXPECT_EQ(drawer.commands[2].stencilOffset, 1);
	EXPECT_EQ(drawer.commands[2].stencilOperation, 2);
	EXPECT_EQ(drawer.commands[2].stencilFlags, 3);
	EXPECT_EQ(drawer.commands[5].kind, RenderCommand::ClearStencil);
}

TEST(CommandList, ClearRespectsTheLockButAlwaysResetsTheFade)
{
	F2DDrawer drawer(640, 480);
	drawer.AddColorOnlyQuad(0, 0, 10, 10, 0xff000000u);
	drawer.fadeFactor = 0.25f;
	drawer.locked = true;
	drawer.firstPass = false;
	drawer.Clear();
	EXPECT_EQ(drawer.commands.Size(), 1u);
	EXPECT_EQ(drawer.vertices.Size(), 4u);
	EXPECT_FALSE(drawer.firstPass);
	EXPECT_FLOAT_EQ(drawer.fadeFactor, 1.0f);

	drawer.locked = false;
	drawer.Clear();
	EXPECT_EQ(drawer.commands.Size(), 0u);
	EXPECT_EQ(drawer.vertices.Size(), 0u);
	EXPECT_EQ(drawer.indices.Size(), 0u);
	EXPECT_TRUE(drawer.firstPass);
}

TEST(CommandList, ThickLineOfNoLengthCollapsesToOnePoint)
{
	F2DDrawer drawer(640, 480);
	drawer.AddThickLine(5, 7, 5, 7, 4, 0x112233, 128);
	ASSERT_EQ(drawer.vertices.Size(), 4u);
	for (const F2DVertex& vertex : drawer.vertices)
	{
		EXPECT_EQ(vertex.x, 5);
		EXPECT_EQ(vertex.y, 7);
		EXPECT_EQ(vertex.color, PalEntry(128, 0x11, 0x22, 0x33));
	}

	drawer.Clear();
	drawer.AddThickLine(0, 0, 10, 0, 4, 0, 255);
	// Widened by half the thickness on both sides, across the line.
	EXPECT_EQ(drawer.vertices[0].y, 2);
	EXPECT_EQ(drawer.vertices[1].y, -2);
	EXPECT_EQ(drawer.vertices[3].x, 10);
}

TEST(CommandList, LineTakesItsClipShiftedByTheDrawerOffset)
{
	F2DDrawer drawer(640, 480);
	drawer.drawOffset = {3.7, 1.2};
	const IntRect clip{10, 20, 100, 50};
	drawer.AddLine(0, 0, 50, 50, &clip, 0xffffff, 77);
	ASSERT_EQ(drawer.commands.Size(), 1u);
	const RenderCommand& line = drawer.commands[0];
	EXPECT_EQ(line.drawType, RenderCommand::DrawLines);
	EXPECT_EQ(line.vertexCount, 2);
	EXPECT_EQ(line.indexCount, 0);
	EXPECT_EQ(line.scissor[0], 13);
	EXPECT_EQ(line.scissor[1], 21);
	EXPECT_EQ(line.scissor[2], 113);
	EXPECT_EQ(line.scissor[3], 71);
	EXPECT_EQ(line.flags, RenderCommand::Flag_Scissor);
	EXPECT_EQ(drawer.vertices[0].color.a, 77);

	drawer.AddLine(0, 0, 1, 1, nullptr, 0xffffff, 255);
	EXPECT_EQ(drawer.commands.Size(), 2u) << "no scissor, so a different state";
}

TEST(CommandList, PixelIsOpaquePoint)
{
	F2DDrawer drawer(640, 480);
	drawer.AddPixel(3, 4, 0x00123456);
	ASSERT_EQ(drawer.commands.Size(), 1u);
	EXPECT_EQ(drawer.commands[0].drawType, RenderCommand::DrawPoints);
	EXPECT_EQ(drawer.vertices[0].color, PalEntry(0xff123456u));
}

TEST(CommandList, ClipRectangleIsKeptInsideTheDrawer)
{
	struct Case
	{
		int x, y, w, h;
		int left, top, width, height;
	};
	const Case cases[] = {
		{-10, 5, 50, 20, 0, 5, 40, 20},
		{10, 5000, 50, 20, 10, 1080, 50, 0},
		{5000, -3, 50, 20, 1920, 0, 0, 17},
	};
	F2DDrawer drawer(1920, 1080);
	for (const Case& c : cases)
	{
		drawer.SetClipRect(c.x, c.y, c.w, c.h);
		int x = -1, y = -1, w = -1, h = -1;
		drawer.GetClipRect(&x, &y, &w, &h);
		EXPECT_EQ(x, c.left);
		EXPECT_EQ(y, c.top);
		EXPECT_EQ(w, c.width);
		EXPECT_EQ(h, c.height);
	}
	int onlyX = -1;
	drawer.GetClipRect(&onlyX, nullptr, nullptr, nullptr);
	EXPECT_EQ(onlyX, 1920);
	drawer.ClearClipRect();
	EXPECT_FALSE(drawer.ClipRectApplies());
}

TEST(CommandList, ClearScreenCoversTheDrawer)
{
	F2DDrawer drawer(320, 200);
	drawer.ClearScreen();
	ASSERT_EQ(drawer.vertices.Size(), 4u);
	EXPECT_EQ(drawer.vertices[3].x, 320);
	EXPECT_EQ(drawer.vertices[3].y, 200);
	EXPECT_EQ(drawer.vertices[0].color, PalEntry(255, 0, 0, 0));
}

TEST(CommandList, ScreenDrawerExistsBeforeVideo)
{
	EXPECT_EQ(screenDrawer.fullscreenScaleMode, 3);
	EXPECT_FLOAT_EQ(screenDrawer.fadeFactor, 1.0f);
	EXPECT_EQ(screenDrawer.clipWidth, -1);
}
