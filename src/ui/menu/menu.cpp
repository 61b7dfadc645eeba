// The menu framework: opening, activating and closing menus, the slide
// between two menus, ticking and drawing the current one, and the script
// virtuals the engine calls on it.

#include "ui/menu/menu.h"

#include <cmath>

#include "console/buttons.h"
#include "console/events.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/virtual_index.h"
#include "platform/input.h"
#include "utility/clock.h"
#include "scripting/vm/call.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "ui/console_pane.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_input.h"
#include "ui/menu/menu_item.h"
#include "ui/menu/message_box.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/system_hooks.h"

IMPLEMENT_CLASS(DMenu, false, true)
IMPLEMENT_POINTERS_START(DMenu)
IMPLEMENT_POINTER(mParentMenu)
IMPLEMENT_POINTERS_END

int menuactive = MENU_Off;
int MenuTime = 0;
int BackbuttonTime = 0;
float BackbuttonAlpha = 0;
float MenuBlurAmount = 0;
int DMenu::InMenu = 0;
DObject* menuDelegate = nullptr;
MenuTransition transition;

namespace
{
DMenu* currentMenu = nullptr;
bool menuEnabled = true;

// The clean-scaling values saved while the menus use their own.
struct MenuScaleOverride
{
	int savedXfac, savedYfac, savedWidth, savedHeight;
};
MenuScaleOverride* scaleOverride = nullptr;

void RestoreScaleOverride()
{
	if (scaleOverride == nullptr)
	{
		return;
	}
	CleanXfac = scaleOverride->savedXfac;
	CleanYfac = scaleOverride->savedYfac;
	CleanWidth = scaleOverride->savedWidth;
	CleanHeight = scaleOverride->savedHeight;
	delete scaleOverride;
	scaleOverride = nullptr;
}

double TransitionClock()
{
	return double(I_nsTime()) * 1.2e-7;
}

void SetCurrentMenu(DMenu* menu)
{
	currentMenu = menu;
	GC::WriteBarrier(menu);
}

// The steps of closing the menu system that follow emptying the chain.
void FinishClosing()
{
	menuactive = MENU_Off;
	RestoreScaleOverride();
	if (SystemHooks.MenuClosed != nullptr)
	{
		SystemHooks.MenuClosed();
	}
}

// The function the object's class uses for a virtual declared in the
// native menu class; null when the class has none.
VMFunction* MenuVirtual(DObject* self, const char* name)
{
	PClass* cls = self->GetClass();
	const uint32_t slot = GetVirtualIndex(RUNTIME_CLASS(DMenu), name);
	if (cls == nullptr || slot >= cls->Virtuals.Size())
	{
		return nullptr;
	}
	return cls->Virtuals[slot];
}

// Counts the dispatch as menu code for the guarded natives, also when the
// script aborts.
struct MenuDispatch
{
	MenuDispatch() { DMenu::InMenu++; }
	~MenuDispatch() { DMenu::InMenu--; }
	MenuDispatch(const MenuDispatch&) = delete;
	MenuDispatch& operator=(const MenuDispatch&) = delete;
};

bool CallBoolVirtual(DMenu* self, const char* name, VMValue* arguments, int count, bool fallback)
{
	VMFunction* function = MenuVirtual(self, name);
	if (function == nullptr)
	{
		return fallback;
	}
	int result = 0;
	VMReturn ret(&result);
	VMCall(function, arguments, count, &ret, 1);
	return result != 0;
}

void CallVoidVirtual(DMenu* self, const char* name, VMValue* arguments, int count)
{
	VMFunction* function = MenuVirtual(self, name);
	if (function != nullptr)
	{
		VMCall(function, arguments, count, nullptr, 0);
	}
}

// "Init" as the base class declares it: the object's override when it is
// virtual there, else the first variant the object's class sees.
void CallInit(DObject* object, const char* baseClass, TArray<VMValue>& arguments)
{
	PClass* base = PClass::FindClass(baseClass);
	PClass* cls = object->GetClass();
	VMFunction* function = nullptr;
	if (base != nullptr)
	{
		const uint32_t slot = GetVirtualIndex(base, "Init");
		if (slot < cls->Virtuals.Size())
		{
			function = cls->Virtuals[slot];
		}
	}
	if (function == nullptr)
	{
		function = FindVMFunction(cls, "Init");
	}
	if (function == nullptr)
	{
		I_Error("Class %s has no Init function", cls->TypeName());
	}
	VMCallWithDefaults(function, arguments, nullptr, 0);
}

DMenu* CreateMenuOfClass(PClass* cls, const char* initClass, DMenuDescriptor* descriptor)
{
	auto* menu = static_cast<DMenu*>(cls->CreateNew());
	TArray<VMValue> arguments;
	arguments.Push(VMValue(static_cast<DObject*>(menu)));
	arguments.Push(VMValue(static_cast<DObject*>(currentMenu)));
	if (descriptor != nullptr)
	{
		arguments.Push(VMValue(static_cast<DObject*>(descriptor)));
	}
	{
		MenuDispatch dispatch;
		CallInit(menu, initClass, arguments);
	}
	return menu;
}

// The class to make for a descriptor: its own, else the default, else the
// kind's base class.
PClass* MenuClassFor(PClass* own, PClass* fallback, const char* baseName)
{
	if (own != nullptr)
	{
		return own;
	}
	if (fallback != nullptr)
	{
		return fallback;
	}
	return PClass::FindClass(baseName);
}
} // namespace

DMenu::DMenu(DMenu* parent)
{
	mParentMenu = parent;
	GC::WriteBarrier(this, parent);
}

size_t DMenu::PropagateMark()
{
	GC::Mark(mParentMenu);
	return Super::PropagateMark();
}

DMenu* DMenu::ParentMenu()
{
	if (mParentMenu != nullptr && (mParentMenu->Flags & FlagDestroyed) != 0)
	{
		mParentMenu = nullptr;
	}
	return mParentMenu;
}

void DMenu::Close()
{
	if (currentMenu == nullptr)
	{
		return;
	}
	DMenu* parent = ParentMenu();
	SetCurrentMenu(parent);
	if (parent != nullptr)
	{
		VMValue arguments[] = {VMValue(static_cast<DObject*>(parent))};
		{
			MenuDispatch dispatch;
			CallVoidVirtual(parent, "OnReturn", arguments, 1);
		}
		if (transition.StartTransition(this, parent, MenuTransition::Return))
		{
			return;
		}
	}
	Destroy();
	if (currentMenu == nullptr && menuactive != MENU_Off)
	{
		transition.Reset();
		FinishClosing();
	}
}

bool DMenu::CallResponder(const event_t* event)
{
	MenuDispatch dispatch;
	if (event->type == EV_GUI_Event)
	{
		FUiEvent uiEvent(event);
		VMValue arguments[] = {VMValue(static_cast<DObject*>(this)), VMValue(static_cast<void*>(&uiEvent))};
		return CallBoolVirtual(this, "OnUIEvent", arguments, 2, false);
	}
	FInputEvent inputEvent(event);
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this)), VMValue(static_cast<void*>(&inputEvent))};
	return CallBoolVirtual(this, "OnInputEvent", arguments, 2, false);
}

bool DMenu::CallMenuEvent(int key, bool fromController)
{
	MenuDispatch dispatch;
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this)), VMValue(key), VMValue(int(fromController))};
	return CallBoolVirtual(this, "MenuEvent", arguments, 3, false);
}

void DMenu::CallTicker()
{
	MenuDispatch dispatch;
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this))};
	CallVoidVirtual(this, "Ticker", arguments, 1);
}

void DMenu::CallDrawer()
{
	{
		MenuDispatch dispatch;
		VMValue arguments[] = {VMValue(static_cast<DObject*>(this))};
		CallVoidVirtual(this, "Drawer", arguments, 1);
	}
	// A script must not leave its clipping behind for whatever draws next.
	F2DDrawer* drawer = drawer2D != nullptr ? drawer2D : &screenDrawer;
	drawer->ClearClipRect();
}

bool DMenu::TranslateKeyboardEvents()
{
	MenuDispatch dispatch;
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this))};
	return CallBoolVirtual(this, "TranslateKeyboardEvents", arguments, 1, true);
}

bool MenuTransition::StartTransition(DMenu* from, DMenu* to, int type)
{
	if (from == nullptr || to == nullptr || !from->AnimatedTransition || !to->AnimatedTransition || type == None)
	{
		return false;
	}
	startTime = TransitionClock();
	duration = 30;
	direction = type == Advance ? 1 : -1;
	destroyOutgoing = type == Return;
	outgoing = from;
	incoming = to;
	GC::WriteBarrier(from);
	GC::WriteBarrier(to);
	return true;
}

bool MenuTransition::Draw()
{
	const double now = TransitionClock();
	if (now < startTime + duration)
	{
		F2DDrawer* drawer = drawer2D != nullptr ? drawer2D : &screenDrawer;
		const int width = activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : drawer->GetWidth();
		const double factor = double(width / 2);
		const double phase = (now - startTime) / duration * M_PI + M_PI / 2;
		drawer->drawOffset = {(std::sin(phase) - 1) * factor * direction, 0};
		if (outgoing != nullptr)
		{
			outgoing->CallDrawer();
		}
		drawer->drawOffset = {(std::sin(phase) + 1) * factor * direction, 0};
		if (incoming != nullptr)
		{
			incoming->CallDrawer();
		}
		drawer->drawOffset = {0, 0};
		return true;
	}
	if (destroyOutgoing && outgoing != nullptr)
	{
		outgoing->Destroy();
	}
	outgoing = nullptr;
	incoming = nullptr;
	direction = 0;
	return false;
}

void MenuTransition::Reset()
{
	direction = 0;
	outgoing = nullptr;
	incoming = nullptr;
}

DMenu* CurrentMenu()
{
	return currentMenu;
}

FMenuCleanScale::FMenuCleanScale()
{
	// With the override in place the factors are the design's already, and
	// it puts the interface's back itself when the menus close, which may
	// happen inside this scope: restoring here would undo that.
	if (scaleOverride == nullptr)
	{
		scale.emplace();
	}
}

void M_StartControlPanel(bool makeSound, bool scaleOverrideWanted)
{
	OnMenuOpen(makeSound);
	if (currentMenu != nullptr)
	{
		return;
	}
	buttonMap.ResetButtonStates();
	M_ReleaseMenuKeys();
	C_HideConsole();
	menuactive = MENU_On;
	BackbuttonTime = 0;
	BackbuttonAlpha = 0;
	if (scaleOverrideWanted && scaleOverride == nullptr)
	{
		scaleOverride = new MenuScaleOverride{CleanXfac, CleanYfac, CleanWidth, CleanHeight};
		if (drawer2D != nullptr && drawer2D->GetWidth() > 0 && drawer2D->GetHeight() > 0)
		{
			V_CalcCleanFacs(320, 200, drawer2D->GetWidth(), drawer2D->GetHeight(), &CleanXfac, &CleanYfac);
			CleanWidth = drawer2D->GetWidth() / CleanXfac;
			CleanHeight = drawer2D->GetHeight() / CleanYfac;
		}
	}
	else if (!scaleOverrideWanted)
	{
		RestoreScaleOverride();
	}
}

void M_ActivateMenu(DMenu* menu)
{
	if (menuactive == MENU_Off)
	{
		menuactive = MENU_On;
	}
	if (currentMenu != nullptr)
	{
		if (currentMenu->mMouseCapture)
		{
			currentMenu->mMouseCapture = false;
			I_ReleaseMouseCapture();
		}
		transition.StartTransition(currentMenu, menu, MenuTransition::Advance);
	}
	SetCurrentMenu(menu);
}

void M_SetMenu(FName menuName, int param)
{
	if (!M_SetSpecialMenu(menuName, param))
	{
		return;
	}
	DMenuDescriptor* descriptor = GetMenuDescriptor(menuName);
	if (descriptor != nullptr)
	{
		if (descriptor->IsKindOf(RUNTIME_CLASS(DListMenuDescriptor)))
		{
			auto* list = static_cast<DListMenuDescriptor*>(descriptor);
			if (list->mAutoselect >= 0 && list->mAutoselect < int(list->mItems.Size()))
			{
				MenuDispatch dispatch;
				list->mItems[list->mAutoselect]->Activate();
				return;
			}
			PClass* cls = MenuClassFor(list->mClass, DefaultListMenuClass, "ListMenu");
			M_ActivateMenu(CreateMenuOfClass(cls, "ListMenu", list));
			return;
		}
		if (descriptor->IsKindOf(RUNTIME_CLASS(DOptionMenuDescriptor)))
		{
			PClass* cls = MenuClassFor(descriptor->mClass, DefaultOptionMenuClass, "OptionMenu");
			M_ActivateMenu(CreateMenuOfClass(cls, "OptionMenu", descriptor));
			return;
		}
		if (descriptor->IsKindOf(RUNTIME_CLASS(DImageScrollerDescriptor)))
		{
			PClass* cls = MenuClassFor(descriptor->mClass, nullptr, "ImageScrollerMenu");
			M_ActivateMenu(CreateMenuOfClass(cls, "ImageScrollerMenu", descriptor));
		}
		return;
	}
	PClass* generic = PClass::FindClass(menuName);
	if (generic != nullptr && generic->IsDescendantOf(FName("GenericMenu")))
	{
		M_ActivateMenu(CreateMenuOfClass(generic, "GenericMenu", nullptr));
		return;
	}
	Printf("Attempting to open menu of unknown type '%s'\n", menuName.GetChars());
	M_ClearMenus();
}

void M_ClearMenus()
{
	if (menuactive == MENU_Off)
	{
		return;
	}
	transition.Reset();
	while (currentMenu != nullptr)
	{
		DMenu* parent = currentMenu->ParentMenu();
		currentMenu->Destroy();
		SetCurrentMenu(parent);
	}
	FinishClosing();
}

void M_PreviousMenu()
{
	if (currentMenu == nullptr)
	{
		return;
	}
	DMenu* parent = currentMenu->ParentMenu();
	currentMenu->Destroy();
	SetCurrentMenu(parent);
	// Left open with no menu, the game would stay paused behind nothing.
	if (currentMenu == nullptr && menuactive != MENU_Off)
	{
		transition.Reset();
		FinishClosing();
	}
}

void M_Ticker()
{
	MenuTime++;
	const FMenuCleanScale scale;
	if (currentMenu != nullptr && menuactive != MENU_Off)
	{
		currentMenu->CallTicker();
	}
	if (currentMenu != nullptr && menuactive != MENU_Off)
	{
		M_RepeatMenuKeys(currentMenu);
		if (BackbuttonTime > 0)
		{
			BackbuttonAlpha = std::min(BackbuttonAlpha + 0.1f, 1.f);
			BackbuttonTime--;
		}
		else
		{
			BackbuttonAlpha = std::max(BackbuttonAlpha - 0.1f, 0.f);
		}
	}
}

void M_Drawer()
{
	if (currentMenu == nullptr || menuactive == MENU_Off)
	{
		return;
	}
	if (!currentMenu->DontBlur && activeFrameBuffer != nullptr)
	{
		activeFrameBuffer->BlurScene(MenuBlurAmount);
	}
	if (!currentMenu->DontDim)
	{
		System_M_Dim();
	}
	const FMenuCleanScale scale;
	if (transition.outgoing != nullptr && transition.Draw())
	{
		return;
	}
	if (currentMenu != nullptr)
	{
		currentMenu->CallDrawer();
	}
}

bool M_IsAnimated()
{
	if (ConsoleState == c_down || currentMenu == nullptr)
	{
		return false;
	}
	return currentMenu->Animated || transition.direction != 0;
}

void M_EnableMenu(bool on)
{
	menuEnabled = on;
}

bool M_MenuEnabled()
{
	return menuEnabled;
}

void M_MarkMenus()
{
		for (auto& pair : MenuDescriptors)
	{
		GC::Mark(pair.Value);
	}
	GC::Mark(currentMenu);
	GC::Mark(menuDelegate);
	GC::Mark(transition.outgoing);
	GC::Mark(transition.incoming);
	MarkMenuDefDefaults();
}

namespace
{
void AddMenuMarker()
{
	GC::AddMarkerFunc(&M_MarkMenus);
}
}

void M_Init()
{
	AddMenuMarker();
	MenuBlurAmount = gameinfo.bluramount;
	try
	{
		M_ParseMenuDefs();
	}
	catch (CVMAbortException& error)
	{
		menuDelegate = nullptr;
		Printf("%s", error.GetMessage());
		Printf(0x4C8, "%s", CVMAbortException::stacktrace.GetChars());
		I_FatalError("Failed to initialize menus");
	}
	catch (...)
	{
		menuDelegate = nullptr;
		throw;
	}
	M_CreateMenus();
}

void DeinitMenus()
{
	M_ClearMenus();
	ClearMenuTables();
	if (menuDelegate != nullptr)
	{
		menuDelegate->Destroy();
		menuDelegate = nullptr;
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
	AddMenuMarker();
}
