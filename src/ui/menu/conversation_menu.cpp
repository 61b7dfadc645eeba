#include "ui/menu/conversation_menu.h"

#include "level/conversation_pages.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "scripting/vm/call.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "ui/menu/menu.h"
#include "utility/printf.h"
#include "world/player.h"

namespace
{

// Counts the call as menu code for the guarded natives, also when the
// script aborts.
struct InitDispatch
{
	InitDispatch() { DMenu::InMenu++; }
	~InitDispatch() { DMenu::InMenu--; }
	InitDispatch(const InitDispatch&) = delete;
	InitDispatch& operator=(const InitDispatch&) = delete;
};

PClass* ConversationMenuClass()
{
	return PClass::FindClass(FName("ConversationMenu"));
}

}

bool M_OpenConversationMenu(FStrifeDialogueNode* page, player_t* player, int activeReply, int* verticalPosition)
{
	PClass* base = ConversationMenuClass();
	if (base == nullptr)
	{
		Printf("\034GNo conversation menu: the engine archive lacks the class ConversationMenu\n");
		return false;
	}
	FName className = page->MenuClassName;
	if (className == NAME_None) className = gameinfo.defaultconversationmenuclass;
	PClass* cls = className != NAME_None ? PClass::FindClass(className) : nullptr;
	if (cls == nullptr || !cls->IsDescendantOf(base)) cls = base;

	M_StartControlPanel(false, true);
	auto* menu = static_cast<DMenu*>(cls->CreateNew());
	VMFunction* init = nullptr;
	const uint32_t slot = GetVirtualIndex(base, "Init");
	if (slot < cls->Virtuals.Size()) init = cls->Virtuals[slot];
	if (init == nullptr) init = FindVMFunction(cls, "Init");
	int position = 0;
	if (init != nullptr)
	{
		TArray<VMValue> arguments;
		arguments.Push(VMValue(static_cast<DObject*>(menu)));
		arguments.Push(VMValue(static_cast<void*>(page)));
		arguments.Push(VMValue(static_cast<void*>(player)));
		arguments.Push(VMValue(activeReply));
		VMReturn ret(&position);
		InitDispatch dispatch;
		VMCallWithDefaults(init, arguments, &ret, 1);
	}
	*verticalPosition = position;
	M_ActivateMenu(menu);
	menuactive = MENU_OnNoPause;
	return true;
}

void M_CloseConversationMenu()
{
	PClass* base = ConversationMenuClass();
	DMenu* menu = CurrentMenu();
	if (base != nullptr && menu != nullptr && menu->IsKindOf(base)) menu->Close();
}
