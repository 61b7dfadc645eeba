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
