#include <gtest/gtest.h>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"

namespace
{

// The console takes half of a setting or of uiscale, rounded up, and on its
// own one step per 1280x720; the user interface one step per 640x400. Both
// stop where their layout (640x400, 320x200) would no longer fit.
TEST(InterfaceScales, FollowTheSettingUiscaleAndTheScreen)
{
	const struct
	{
		int width, height, setting, uiscaleValue;
		int console, ui;
	} cases[] = {
		{ 640, 480, 4, 0, 1, 2 },
		{ 640, 480, 0, 0, 1, 1 },
		{ 640, 480, -5, 0, 1, 1 },
		{ 1280, 960, 4, 0, 2, 4 },
		{ 1920, 1080, 0, 0, 1, 2 },
		{ 1920, 1080, 0, 10, 3, 6 },
		{ 1920, 1080, 9, 0, 3, 6 },
		{ 2560, 1440, 0, 0, 2, 3 },
	};
	const int savedUiscale = *uiscale;
	for (const auto& c : cases)
	{
		F2DDrawer drawer { c.width, c.height };
		uiscale = c.uiscaleValue;
		EXPECT_EQ(GetConScale(&drawer, c.setting), c.console) << c.width << "x" << c.height << " " << c.setting;
		EXPECT_EQ(GetUIScale(&drawer, c.setting), c.ui) << c.width << "x" << c.height << " " << c.setting;
	}
	uiscale = savedUiscale;
	EXPECT_EQ(GetConScale(nullptr, 3), 1) << "no screen: the smallest scale";
}

}
