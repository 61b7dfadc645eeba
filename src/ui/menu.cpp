#include "ui/menu.h"

#include "common/audio/sound/reverb.h"
#include "console/dispatch.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/vm/natives.h"
#include "ui/message_box.h"
#include "utility/engine_errors.h"

int menuactive = MENU_Off;
int DMenu::InMenu = 0;
DObject* menuDelegate = nullptr;

VELMOR_NATIVE_GLOBAL(menuDelegate, menuDelegate)

namespace
{
void MarkMenuDelegate()
{
	GC::Mark(menuDelegate);
}
}

void M_CreateMenuDelegate(FName className)
{
	menuDelegate = nullptr;
	// Game definitions made for tools or tests may leave it unset.
	if (className == NAME_None)
	{
		return;
	}
	PClass* cls = PClass::FindClass(className);
	if (cls == nullptr)
	{
		I_FatalError("%s: Undefined menu delegate class", className.GetChars());
	}
	if (!cls->IsDescendantOf(FName("MenuDelegateBase")))
	{
		I_FatalError("'%s' does not inherit from MenuDelegateBase", className.GetChars());
	}
	menuDelegate = cls->CreateNew();
	// Made again at every start-up from the game's settings.
	menuDelegate->Flags |= FlagTransient;
	GC::WriteBarrier(menuDelegate);
	GC::AddMarkerFunc(&MarkMenuDelegate);
}

void M_StartControlPanel()
{
	// The menu screens arrive with the menu system; until then opening the
	// main menu is the state change the console and input handlers react to.
	menuactive = MENU_On;
	// The main menu is the one menu open until the menu screens arrive.
	if (DMenu::InMenu == 0)
	{
		DMenu::InMenu = 1;
	}
}

void M_Init()
{
	M_ClearMenus();
	// The reverb editor's commands report through message boxes.
	ReverbMenus.StartMessage = [](const char* text) { M_StartMessage(text, 0); };
}

void M_ClearMenus()
{
	menuactive = MENU_Off;
	DMenu::InMenu = 0;
}

CCMD(menu_main)
{
	M_StartControlPanel();
}

bool M_Responder(event_t*)
{
	// The menu screens that would read input arrive with the menu system.
	return false;
}

void UpdateJoystickMenu(IJoystickConfig*)
{
	// No joystick options menu exists yet to rebuild.
}
