#include "ui/menu/message_box.h"

#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/virtual_index.h"
#include "scripting/vm/call.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "ui/menu/menu.h"
#include "utility/engine_errors.h"

DMenu* CreateMessageBoxMenu(DMenu* parent, const char* text, int mode, bool playSound, FName action,
	MessageBoxHandler handler)
{
	PClass* base = PClass::FindClass("MessageBoxMenu");
	if (base == nullptr)
	{
		I_Error("The message box class MessageBoxMenu is missing");
	}
	PClass* cls = PClass::FindClass(gameinfo.MessageBoxClass);
	if (cls == nullptr || !cls->IsDescendantOf(base))
	{
		cls = base;
	}
	auto* box = static_cast<DMenu*>(cls->CreateNew());
	FString message = text;
	TArray<VMValue> arguments;
	arguments.Push(VMValue(static_cast<DObject*>(box)));
	arguments.Push(VMValue(static_cast<DObject*>(parent)));
	arguments.Push(VMValue(&message));
	arguments.Push(VMValue(mode));
	arguments.Push(VMValue(int(playSound)));
	arguments.Push(VMValue(int(action.GetIndex())));
	arguments.Push(VMValue(reinterpret_cast<void*>(handler)));
	VMFunction* init = nullptr;
	const uint32_t slot = GetVirtualIndex(base, "Init");
	if (slot < box->GetClass()->Virtuals.Size())
	{
		init = box->GetClass()->Virtuals[slot];
	}
	if (init == nullptr)
	{
		init = FindVMFunction(box->GetClass(), "Init");
	}
	if (init == nullptr)
	{
		I_Error("The message box class %s has no Init", cls->TypeName());
	}
	DMenu::InMenu++;
	try
	{
		VMCallWithDefaults(init, arguments, nullptr, 0);
	}
	catch (...)
	{
		DMenu::InMenu--;
		throw;
	}
	DMenu::InMenu--;
	return box;
}

void M_StartMessage(const char* text, int mode, FName action)
{
	if (CurrentMenu() == nullptr)
	{
		M_StartControlPanel(menuactive == MENU_Off, false);
	}
	DMenu* parent = CurrentMenu();
	DMenu* box = CreateMessageBoxMenu(parent, text, mode, false, action, nullptr);
	box->mParentMenu = parent;
	GC::WriteBarrier(box, parent);
	M_ActivateMenu(box);
}

VELMOR_NATIVE(DMenu, StartMessage)
{
	M_StartMessage(NativeStringParam(param, 0).GetChars(), param[1].i, NativeName(param[2].i));
	return 0;
}

VELMOR_NATIVE(DMessageBoxMenu, CallHandler)
{
	auto handler = reinterpret_cast<MessageBoxHandler>(param[0].a);
	if (handler != nullptr)
	{
		handler();
	}
	return 0;
}
