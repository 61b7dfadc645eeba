// Textured commands: the quad of a placed texture, its render state and
// vertex colour, scissoring, polygons and tiled flat fills.

#include <gtest/gtest.h>

#include "support/fake_frame_buffer.h"
#include "draw2d/draw.h"
#include "draw2d/draw_parms.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "draw_test_support.h"

using drawtest::Picture;
using drawtest::White;

namespace
{

class TexturedCommands : public ::testing::Test
{
protected:
	F2DDrawer drawer{640, 480};
	std::unique_ptr<FGameTexture> picture = Picture(64, 32);
	DrawParms parms;

	// The command the draw ended in (it may have joined an earlier one).
	template<class... Tags>
	RenderCommand Draw(double x, double y, Tags... tags)
	{
		const bool accepted = ParseDrawTextureTagsV(&drawer, picture.get(), x, y, &parms, DrawKind_Texture, White,
			1.0, false, tags...);
		EXPECT_TRUE(accepted);
		drawer.AddTexture(picture.get(), parms);
		return drawer.commands.Last();
	}
	// A corner of the quad drawn last.
	const F2DVertex& Vertex(const RenderCommand&, int corner) const
	{
		return drawer.vertices[drawer.vertices.Size() - 4 + corner];
	}
};
} // namespace

TEST_F(TexturedCommands, QuadCoversThePlacedRectangle)
{
	const RenderCommand command = Draw(10, 20, DrawTag_End);
	EXPECT_EQ(command.texture, picture.get());
	EXPECT_EQ(command.vertexCount, 4);
	EXPECT_EQ(command.indexCount, 6);
	EXPECT_EQ(command.flags, 0);
	EXPECT_EQ(command.drawMode, RenderCommand::DrawMode_Normal);
	EXPECT_EQ(Vertex(command, 0).x, 10);
	EXPECT_EQ(Vertex(command, 0).y, 20);
	EXPECT_EQ(Vertex(command, 3).x, 74);
	EXPECT_EQ(Vertex(command, 3).y, 52);
	EXPECT_EQ(Vertex(command, 0).u, 0);
	EXPECT_EQ(Vertex(command, 3).u, 1);
	EXPECT_EQ(Vertex(command, 0).color, White);
	EXPECT_EQ(command.translation, 0);

	// A second draw of the same texture joins the first command.
	Draw(100, 20, DrawTag_End);
	EXPECT_EQ(drawer.commands.Size(), 1u);
}

TEST_F(TexturedCommands, MirroringSwapsTextureCoordinates)
{
	const RenderCommand mirrored = Draw(0, 0, DrawTag_MirrorX, 1, DrawTag_End);
	EXPECT_EQ(Vertex(mirrored, 0).u, 1);
	EXPECT_EQ(Vertex(mirrored, 2).u, 0);
	EXPECT_EQ(Vertex(mirrored, 0).v, 0);

	const RenderCommand flipped = Draw(0, 0, DrawTag_MirrorY, 1, DrawTag_End);
	EXPECT_EQ(Vertex(flipped, 0).v, 1);
	EXPECT_EQ(Vertex(flipped, 1).v, 0);
}

TEST_F(TexturedCommands, VisibleColumnsNarrowTheQuad)
{
	const RenderCommand command = Draw(0, 0, DrawTag_TargetWidth, 128, DrawTag_VisibleLeft, 8, DrawTag_End);
	EXPECT_EQ(Vertex(command, 0).x, 16) << "8 columns at a scale of 2";
	EXPECT_EQ(Vertex(command, 2).x, 128);
	EXPECT_FLOAT_EQ(Vertex(command, 0).u, 0.125f);
	EXPECT_FLOAT_EQ(Vertex(command, 2).u, 1.0f);

	const RenderCommand right = Draw(0, 0, DrawTag_VisibleRight, 48, DrawTag_End);
	EXPECT_EQ(Vertex(right, 2).x, 48);
	EXPECT_FLOAT_EQ(Vertex(right, 2).u, 0.75f);
}

TEST_F(TexturedCommands, ScissorOnlyWhereTheQuadLeavesItsLimits)
{
	drawer.drawOffset = {3.7, 1.2};
	const RenderCommand inside = Draw(10, 10, DrawTag_End);
	EXPECT_EQ(inside.flags & RenderCommand::Flag_Scissor, 0);
	EXPECT_EQ(inside.scissor[2], 0);

	const RenderCommand outside = Draw(-10, 10, DrawTag_End);
	EXPECT_EQ(outside.flags & RenderCommand::Flag_Scissor, RenderCommand::Flag_Scissor);
	EXPECT_EQ(outside.scissor[0], 3);
	EXPECT_EQ(outside.scissor[1], 1);
	EXPECT_EQ(outside.scissor[2], 643);
	EXPECT_EQ(outside.scissor[3], 481);

	// A rotated quad always carries the scissor.
	const RenderCommand rotated = Draw(100, 100, DrawTag_Angle, 90.0, DrawTag_End);
	EXPECT_EQ(rotated.flags & RenderCommand::Flag_Scissor, RenderCommand::Flag_Scissor);
	EXPECT_EQ(rotated.scissor[2], 643);
	// Turned a quarter counter-clockwise about the position.
	EXPECT_NEAR(Vertex(rotated, 2).x, 100, 1e-4);
	EXPECT_NEAR(Vertex(rotated, 2).y, 36, 1e-4);

	// Drawing without the drawer offset leaves the offset for the next draw.
	const RenderCommand unshifted = Draw(-10, 10, DrawTag_IgnoreDrawerOffset, 1, DrawTag_End);
	EXPECT_EQ(unshifted.scissor[0], 0);
	EXPECT_EQ(unshifted.transformMatrix.m[0][2], 0);
	EXPECT_EQ(drawer.drawOffset.X, 3.7);
}

TEST_F(TexturedCommands, FuzzDrawsAsTranslucentStencilButKeepsItsStyle)
{
	const RenderCommand command = Draw(0, 0, DrawTag_LegacyStyle, int(STYLE_Fuzzy), DrawTag_End);
	EXPECT_EQ(command.drawMode, RenderCommand::DrawMode_Stencil);
	EXPECT_EQ(Vertex(command, 0).color, PalEntry(76, 0, 0, 0));
	EXPECT_TRUE(command.renderStyle == LegacyRenderStyles[STYLE_Fuzzy]);
}

TEST_F(TexturedCommands, RenderStateFromTheParameters)
{
	const RenderCommand stencil = Draw(0, 0, DrawTag_SolidColor, int(0x00204080), DrawTag_Opacity, 0.5,
		DrawTag_End);
	EXPECT_EQ(stencil.drawMode, RenderCommand::DrawMode_Stencil);
	EXPECT_EQ(Vertex(stencil, 0).color, PalEntry(127, 0x20, 0x40, 0x80));

	const RenderCommand shaded = Draw(0, 0, DrawTag_SolidColor, 0, DrawTag_AlphaMask, 1, DrawTag_End);
	EXPECT_EQ(shaded.drawMode, RenderCommand::DrawMode_AlphaTexture);

	const RenderCommand opaque = Draw(0, 0, DrawTag_Masked, 0, DrawTag_End);
	EXPECT_EQ(opaque.drawMode, RenderCommand::DrawMode_Opaque);

	// An overlay darkens the vertex by its alpha and is added premultiplied.
	const RenderCommand overlaid = Draw(0, 0, DrawTag_OverlayColor, int(0x80ff0000u), DrawTag_End);
	EXPECT_EQ(overlaid.overlayColor, PalEntry(0, 127, 0, 0));
	EXPECT_EQ(Vertex(overlaid, 0).color, PalEntry(255, 127, 127, 127));

	const RenderCommand tinted = Draw(0, 0, DrawTag_TextColor, int(0xff808080u), DrawTag_Desaturation, 40,
		DrawTag_TranslationRef, 7, DrawTag_InternalFlag, DrawTag_End);
	EXPECT_EQ(Vertex(tinted, 0).color, PalEntry(255, 128, 128, 128));
	EXPECT_EQ(tinted.desaturation, 40);
	EXPECT_EQ(tinted.translation, 7);
	EXPECT_EQ(tinted.flags & RenderCommand::Flag_Burn, RenderCommand::Flag_Burn);

	const RenderCommand indexed = Draw(0, 0, DrawTag_PaletteIndexed, 1, DrawTag_TextColor, int(0xff102030u),
		DrawTag_End);
	EXPECT_EQ(indexed.flags & RenderCommand::Flag_Indexed, RenderCommand::Flag_Indexed);
	EXPECT_EQ(Vertex(indexed, 0).color, White);
	EXPECT_EQ(indexed.lightLevel, (77 * 0x10 + 143 * 0x20 + 37 * 0x30) >> 8);

	const unsigned before = drawer.commands.Size();
	Draw(0, 0, DrawTag_LegacyStyle, int(STYLE_None), DrawTag_End);
	EXPECT_EQ(drawer.commands.Size(), before) << "a style that draws nothing adds nothing";
}

// Engine code passes its colours as PalEntry values through the typed tag
// templates; those above the int range (opaque white, any alpha of 0x80 or
// more) must keep their bits, or a white multiplier turns pictures into
// half-opaque black shapes.
TEST_F(TexturedCommands, TypedTagsKeepColoursAboveTheIntRange)
{
	struct Case
	{
		const char* what;
		PalEntry textColor;
		PalEntry overlay;
		PalEntry vertex;
		PalEntry overlayAdded;
	};
	const Case cases[] = {
		{"white multiplier", PalEntry(0xffffffffu), PalEntry(0), PalEntry(255, 255, 255, 255), PalEntry(0)},
		{"grey multiplier", PalEntry(0xff808080u), PalEntry(0), PalEntry(255, 128, 128, 128), PalEntry(0)},
		{"dim overlay", PalEntry(0xffffffffu), PalEntry(170, 0, 0, 0), PalEntry(255, 85, 85, 85), PalEntry(0)},
		{"red overlay", PalEntry(0xffffffffu), PalEntry(0x80ff0000u), PalEntry(255, 127, 127, 127),
			PalEntry(0, 127, 0, 0)},
	};
	for (const Case& c : cases)
	{
		const unsigned before = drawer.commands.Size();
		DrawTexture(&drawer, picture.get(), 0, 0, DrawTag_TextColor, c.textColor, DrawTag_OverlayColor, c.overlay,
			DrawTag_SolidColor, -1, DrawTag_LegacyStyle, int(STYLE_Translucent), DrawTag_End);
		ASSERT_EQ(drawer.commands.Size(), before + 1) << c.what;
		const RenderCommand& command = drawer.commands.Last();
		EXPECT_EQ(drawer.vertices[command.firstVertex].color, c.vertex) << c.what;
		EXPECT_EQ(command.overlayColor, c.overlayAdded) << c.what;
		drawer.Clear();
	}
}

TEST_F(TexturedCommands, CanvasTexturesIgnoreTranslations)
{
	FGameTexture canvas(std::make_unique<FCanvasTexture>(64, 64), "CANVAS", TexUse_Wall);
	ASSERT_TRUE(ParseDrawTextureTagsV(&drawer, &canvas, 0, 0, &parms, DrawKind_Texture, White, 1.0, false,
		DrawTag_TranslationRef, 9, DrawTag_End));
	drawer.AddTexture(&canvas, parms);
	EXPECT_EQ(drawer.commands.Last().translation, 0);
}

TEST_F(TexturedCommands, PolygonWithTextureMapping)
{
	const float points[4][2] = {{0, 0}, {64, 0}, {64, 32}, {0, 32}};
	FPolyColormap colormap;
	colormap.lightColor = PalEntry(255, 200, 100, 50);
	colormap.fadeColor = PalEntry(0, 40, 80, 120);
	colormap.desaturation = 12;
	drawer.AddPoly(picture.get(), points, 4, 0, 0, 1, 1, 0, colormap, 0, 1.0);
	const RenderCommand faded = drawer.commands.Last();
	EXPECT_EQ(drawer.vertices[faded.firstVertex].color, PalEntry(255, 0, 0, 0));
	EXPECT_EQ(faded.overlayColor, PalEntry(0, 40, 80, 120));
	EXPECT_EQ(faded.desaturation, 12);
	EXPECT_EQ(faded.flags, RenderCommand::Flag_Wrap);
	EXPECT_EQ(faded.indexCount, 6) << "a fan of two triangles";
	EXPECT_EQ(drawer.indices[faded.firstIndex + 5], faded.firstVertex + 3);
	EXPECT_FLOAT_EQ(drawer.vertices[faded.firstVertex + 2].u, 63.5f / 64);

	drawer.AddPoly(picture.get(), points, 4, 0, 0, 1, 1, 0, colormap, 0, 0.5);
	const RenderCommand half = drawer.commands.Last();
	EXPECT_EQ(drawer.vertices[half.firstVertex].color, PalEntry(255, 100, 50, 25));
	EXPECT_EQ(half.overlayColor, PalEntry(0, 20, 40, 60));
}

TEST_F(TexturedCommands, PolygonWithGivenCoordinates)
{
	const float points[3][4] = {{0, 0, 0, 0}, {10, 0, 1, 0}, {0, 10, 0, 1}};
	const IntRect clip{1, 2, 3, 4};
	drawer.AddPoly(picture.get(), points, 3, nullptr, 0, 5, PalEntry(0xff00ff00u), FRenderStyle(), &clip);
	const RenderCommand command = drawer.commands.Last();
	EXPECT_EQ(command.translation, 5);
	EXPECT_EQ(command.indexCount, 3);
	EXPECT_EQ(command.scissor[2], 4);
	EXPECT_EQ(command.flags, RenderCommand::Flag_Wrap | RenderCommand::Flag_Scissor);
	EXPECT_EQ(drawer.vertices[command.firstVertex + 1].u, 1);

	auto nothing = Picture(8, 8, 0, 0, TexUse_Null);
	drawer.AddPoly(nothing.get(), points, 3, nullptr, 0, 5, PalEntry(0xff00ff00u), FRenderStyle(), nullptr);
	drawer.AddPoly(nullptr, points, 3, nullptr, 0, 5, PalEntry(0xff00ff00u), FRenderStyle(), nullptr);
	EXPECT_EQ(drawer.commands.Size(), 1u);
}

TEST_F(TexturedCommands, FlatFillOrientations)
{
	// orientation: the (u, v) expected at the four corners, for a 64x32
	// rectangle over a 64x32 flat at scale 1.
	const struct
	{
		int orientation;
		float corners[4][2];
	} cases[] = {
		{0, {{0.25f, 0.5f}, {0.25f, 1.5f}, {1.25f, 0.5f}, {1.25f, 1.5f}}},
		{1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
		{2, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
		{4, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
		{5, {{0, 0}, {0.5f, 0}, {0, 2}, {0.5f, 2}}},
	};
	for (const auto& c : cases)
	{
		drawer.Clear();
		drawer.AddFlatFill(16, 16, 80, 48, picture.get(), c.orientation, 1.0, White, STYLE_Normal);
		ASSERT_EQ(drawer.vertices.Size(), 4u);
		for (int corner = 0; corner < 4; corner++)
		{
			EXPECT_FLOAT_EQ(drawer.vertices[corner].u, c.corners[corner][0]) << c.orientation << " " << corner;
			EXPECT_FLOAT_EQ(drawer.vertices[corner].v, c.corners[corner][1]) << c.orientation << " " << corner;
		}
	}
	EXPECT_TRUE(drawer.commands[0].renderStyle == LegacyRenderStyles[STYLE_Normal]);
	EXPECT_EQ(drawer.commands[0].flags, RenderCommand::Flag_Wrap);
	ASSERT_EQ(drawer.Commands().size(), 1u);
	EXPECT_EQ(drawer.Commands()[0].type, F2DCommand::FlatFill);
}

TEST_F(TexturedCommands, ClassicFlatScalarsFollowTheScreen)
{
	testsupport::FakeFrameBuffer frame(1280, 960);
	activeFrameBuffer = &frame;
	EXPECT_FLOAT_EQ(drawer.GetClassicFlatScalarWidth(), 0.25f);
	EXPECT_FLOAT_EQ(drawer.GetClassicFlatScalarHeight(), 200.0f / 960);
	drawer.AddFlatFill(0, 0, 640, 480, picture.get(), -2, 2.0, White, STYLE_Normal);
	EXPECT_FLOAT_EQ(drawer.vertices[3].u, 640 / 64.0f * 0.5f * 0.25f);
	activeFrameBuffer = nullptr;
}
