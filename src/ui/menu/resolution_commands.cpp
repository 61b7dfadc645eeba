// The custom resolution of the video-mode menu, which video start-up fills
// with the device's size, and the two commands behind that menu.

#include <cstdlib>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "ui/menu/menu.h"
#include "utility/printf.h"

CVAR(Int, menu_resolution_custom_width, 640, 0)
CVAR(Int, menu_resolution_custom_height, 480, 0)

namespace
{
void SetSetting(const char* name, ECVarType type, UCVarValue value)
{
	if (FBaseCVar* variable = FindCVar(name, nullptr))
	{
		variable->SetGenericRep(value, type);
	}
}

void SetIntSetting(const char* name, int number)
{
	UCVarValue value;
	value.Int = number;
	SetSetting(name, ECVarType::Int, value);
}

void SetFloatSetting(const char* name, float number)
{
	UCVarValue value;
	value.Float = number;
	SetSetting(name, ECVarType::Float, value);
}
} // namespace

CCMD(menu_resolution_set_custom)
{
	if (argv.argc() > 2)
	{
		menu_resolution_custom_width = int(strtol(argv[1], nullptr, 10));
		menu_resolution_custom_height = int(strtol(argv[2], nullptr, 10));
	}
	else
	{
		Printf("This command is not meant to be used outside the menu! But if you want to use it, please specify "
			   "<x> and <y>.\n");
	}
	M_PreviousMenu();
}

CCMD(menu_resolution_commit_changes)
{
	bool fullscreen = vid_fullscreen;
	if (argv.argc() > 1)
	{
		fullscreen = strtol(argv[1], nullptr, 10) != 0;
	}
	if (fullscreen)
	{
		vid_fullscreen = true;
		SetIntSetting("vid_scalemode", 5);
		SetFloatSetting("vid_scalefactor", 1.f);
		SetIntSetting("vid_scale_customwidth", menu_resolution_custom_width);
		SetIntSetting("vid_scale_customheight", menu_resolution_custom_height);
		SetFloatSetting("vid_scale_custompixelaspect", 1.f);
		return;
	}
	SetIntSetting("vid_scalemode", 0);
	SetFloatSetting("vid_scalefactor", 1.f);
	if (activeFrameBuffer != nullptr)
	{
		activeFrameBuffer->SetWindowSize(menu_resolution_custom_width, menu_resolution_custom_height);
		V_OutputResized(activeFrameBuffer->GetClientWidth(), activeFrameBuffer->GetClientHeight());
	}
}
