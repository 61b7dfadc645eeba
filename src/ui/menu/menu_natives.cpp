// The framework as scripts and the console see it: the natives of Menu,
// its fields and globals, and the commands that open and close menus.

#include "console/bindings.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "draw2d/video.h"
#include "ui/menu/game_menus.h"
#include "objects/class_registry.h"
#include "platform/input.h"
#include "utility/clock.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"
#include "utility/printf.h"

VELMOR_NATIVE(DMenu, GetCurrentMenu)
{
	return NativeReturnPointer(ret, returnCount, CurrentMenu());
}

VELMOR_NATIVE(DMenu, MenuTime)
{
	return NativeReturnInt(ret, returnCount, MenuTime);
}

VELMOR_NATIVE(DMenu, SetMouseCapture)
{
	if (param[0].i != 0)
	{
		I_SetMouseCapture();
	}
	else
	{
		I_ReleaseMouseCapture();
	}
	return 0;
}

VELMOR_NATIVE(DMenu, Close)
{
	VELMOR_NATIVE_SELF(DMenu);
	self->Close();
	return 0;
}

VELMOR_NATIVE(DMenu, ActivateMenu)
{
	VELMOR_NATIVE_SELF(DMenu);
	M_ActivateMenu(self);
	return 0;
}

VELMOR_NATIVE(DMenu, SetMenu)
{
	M_SetMenu(NativeName(param[0].i), paramCount > 1 ? param[1].i : 0);
	return 0;
}

VELMOR_NATIVE_FIELD(DMenu, mParentMenu)
VELMOR_NATIVE_FIELD(DMenu, mMouseCapture)
VELMOR_NATIVE_FIELD(DMenu, mBackbuttonSelected)
VELMOR_NATIVE_FIELD(DMenu, DontDim)
VELMOR_NATIVE_FIELD(DMenu, DontBlur)
VELMOR_NATIVE_FIELD(DMenu, Animated)
VELMOR_NATIVE_FIELD(DMenu, AnimatedTransition)

VELMOR_NATIVE_GLOBAL(menuactive, menuactive)
VELMOR_NATIVE_GLOBAL(BackbuttonTime, BackbuttonTime)
VELMOR_NATIVE_GLOBAL(BackbuttonAlpha, BackbuttonAlpha)
VELMOR_NATIVE_GLOBAL(menuDelegate, menuDelegate)

CCMD(openmenu)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: openmenu \"menu_name\"\n");
		return;
	}
	M_StartControlPanel(true, false);
	M_SetMenu(FName(argv[1]), -1);
}

CCMD(closemenu)
{
	M_ClearMenus();
}

CCMD(prevmenu)
{
	M_PreviousMenu();
}

CCMD(menuconsole)
{
	M_ClearMenus();
	C_ToggleConsole();
}

CCMD(undocolorpic)
{
	DMenu* menu = CurrentMenu();
	if (menu == nullptr)
	{
		return;
	}
	VMFunction* function = FindVMFunction(menu->GetClass(), "ResetColor");
	if (function != nullptr)
	{
		DMenu::InMenu++;
		VMValue arguments[] = {VMValue(static_cast<DObject*>(menu))};
		try
		{
			VMCall(function, arguments, 1, nullptr, 0);
		}
		catch (...)
		{
			DMenu::InMenu--;
			throw;
		}
		DMenu::InMenu--;
	}
}

VELMOR_NATIVE(DMenu, MenuSound)
{
	M_MenuSound(NativeName(param[0].i).GetChars());
	return 0;
}

VELMOR_NATIVE_GLOBAL(CleanXfac, CleanXfac)
VELMOR_NATIVE_GLOBAL(CleanYfac, CleanYfac)
VELMOR_NATIVE_GLOBAL(CleanWidth, CleanWidth)
VELMOR_NATIVE_GLOBAL(CleanHeight, CleanHeight)
VELMOR_NATIVE_GLOBAL(CleanXfac_1, CleanXfac_1)
VELMOR_NATIVE_GLOBAL(CleanYfac_1, CleanYfac_1)

VELMOR_NATIVE_FIELD_AS(FUiEvent, FUiEvent, Type, Type)
VELMOR_NATIVE_FIELD_AS(FUiEvent, FUiEvent, KeyString, KeyString)
VELMOR_NATIVE_FIELD_AS(FUiEvent, FUiEvent, KeyChar, KeyChar)
VELMOR_NATIVE_FIELD_AS(FUiEvent, FUiEvent, MouseX, MouseX)
VELMOR_NATIVE_FIELD_AS(FUiEvent, FUiEvent, MouseY, MouseY)
VELMOR_NATIVE_FIELD_AS(FUiEvent, FUiEvent, IsShift, IsShift)
VELMOR_NATIVE_FIELD_AS(FUiEvent, FUiEvent, IsCtrl, IsCtrl)
VELMOR_NATIVE_FIELD_AS(FUiEvent, FUiEvent, IsAlt, IsAlt)

VELMOR_NATIVE_GLOBAL(Bindings, Bindings)
VELMOR_NATIVE_GLOBAL(AutomapBindings, AutomapBindings)
