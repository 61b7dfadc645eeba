// The drawing, font and menu services the status-bar and font natives stand
// on, as far as the natives need them.

#include <cctype>
#include <gtest/gtest.h>
#include <string>

#include "ui/menu/menu.h"
#include "sbar_test_support.h"
#include "draw2d/drawer2d.h"
#include "draw2d/canvas.h"
#include "draw2d/font.h"

using sbartest::FixedFont;

namespace
{

TEST(StatusBarServices, TheDrawerIsLockedOnlyDuringItsPass)
{
	F2DDrawer drawer(320, 200);
	EXPECT_FALSE(drawer.IsLocked());
	drawer.Begin();
	EXPECT_TRUE(drawer.IsLocked());
	drawer.End();
	EXPECT_FALSE(drawer.IsLocked());
}

TEST(StatusBarServices, StringWidthSpacingAndKerning)
{
	FixedFont font;
	// The smiley is 13 wide, every other character 8.
	const char* text = "AB\xe2\x98\xba";
	EXPECT_EQ(font.StringWidth(text), 29);
	EXPECT_EQ(font.StringWidth(text, 2), 35);
	EXPECT_EQ(font.StringWidth(text, -10), 30) << "cells of 10 whatever the widths";
	font.SetDefaultKerning(1);
	EXPECT_EQ(font.StringWidth(text), 32);
	EXPECT_EQ(font.StringWidth(text, -10), 30) << "cells take no kerning";
}

TEST(StatusBarServices, FindFontOnlyFindsExistingFonts)
{
	EXPECT_EQ(FFont::FindFont(FName("SbarTestFont")), nullptr);
	{
		FixedFont font;
		EXPECT_EQ(FFont::FindFont(FName("SBARTESTFONT")), &font);
		EXPECT_EQ(FFont::FindFont(NAME_None), nullptr);
	}
	EXPECT_EQ(FFont::FindFont(FName("SbarTestFont")), nullptr) << "a destroyed font is gone from the list";
}

TEST(StatusBarServices, CanvasesByTextureName)
{
	// Only a canvas texture of the texture table has a canvas; the draw2d
	// tests make one.
	EXPECT_EQ(GetTextureCanvas(FString("SBARCANVAS")), nullptr);
	EXPECT_EQ(GetTextureCanvas(FString()), nullptr);
}

TEST(StatusBarServices, OpeningTheMenuSystemIsNoMenuDispatch)
{
	// The guarded natives trust only a running menu dispatch: opening the
	// menu system alone must not let a script change settings.
	const int previousCount = DMenu::InMenu;
	const int previousState = menuactive;
	DMenu::InMenu = 0;
	M_StartControlPanel(false, false);
	EXPECT_EQ(menuactive, MENU_On);
	EXPECT_EQ(DMenu::InMenu, 0);
	M_PreviousMenu();
	menuactive = MENU_On;
	M_ClearMenus();
	EXPECT_EQ(menuactive, MENU_Off);
	EXPECT_EQ(DMenu::InMenu, 0);
	DMenu::InMenu = previousCount;
	menuactive = previousState;
}

}
