// Menu items as the engine sees them: the script virtuals it calls on an
// item, and the items it makes for menus built at run time.

#include "ui/menu/menu_item.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "console/cvars.h"
#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "scripting/vm/call.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "utility/engine_errors.h"

IMPLEMENT_CLASS(DMenuItemBase, false, false)

namespace
{
VMFunction* ItemVirtual(DMenuItemBase* item, const char* name)
{
	const uint32_t slot = GetVirtualIndex(RUNTIME_CLASS(DMenuItemBase), name);
	PClass* cls = item->GetClass();
	return cls != nullptr && slot < cls->Virtuals.Size() ? cls->Virtuals[slot] : nullptr;
}

// Makes an object of the script class and calls the given function that
// the class itself declares, with the item first.
DMenuItemBase* CreateItem(const char* className, const char* initName, TArray<VMValue>& arguments)
{
	PClass* cls = PClass::FindClass(className);
	if (cls == nullptr)
	{
		I_Error("Menu item class %s is missing", className);
	}
	auto* init = dynamic_cast<PFunction*>(cls->FindSymbol(FName(initName), false));
	if (init == nullptr || init->Variants.Size() == 0 || init->Variants[0].Implementation == nullptr)
	{
		I_Error("%s has no %s function", className, initName);
	}
	auto* item = static_cast<DMenuItemBase*>(cls->CreateNew());
	arguments.Insert(0, VMValue(static_cast<DObject*>(item)));
	VMCallWithDefaults(init->Variants[0].Implementation, arguments, nullptr, 0);
	return item;
}

TArray<VMValue> ArgList(std::initializer_list<VMValue> values)
{
	TArray<VMValue> list;
	for (const VMValue& value : values)
	{
		list.Push(value);
	}
	return list;
}

VMValue NameArg(FName name)
{
	return VMValue(int(name.GetIndex()));
}
} // namespace

bool DMenuItemBase::Activate()
{
	VMFunction* function = ItemVirtual(this, "Activate");
	if (function == nullptr)
	{
		return false;
	}
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this))};
	int result = 0;
	VMReturn ret(&result);
	VMCall(function, arguments, 1, &ret, 1);
	return result != 0;
}

bool DMenuItemBase::SetString(int index, const char* text)
{
	VMFunction* function = ItemVirtual(this, "SetString");
	if (function == nullptr)
	{
		return false;
	}
	FString copy = text;
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this)), VMValue(index), VMValue(&copy)};
	int result = 0;
	VMReturn ret(&result);
	VMCall(function, arguments, 3, &ret, 1);
	return result != 0;
}

bool DMenuItemBase::GetString(int index, char* buffer, size_t bufferSize)
{
	VMFunction* function = ItemVirtual(this, "GetString");
	if (function == nullptr || bufferSize == 0)
	{
		return false;
	}
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this)), VMValue(index)};
	int result = 0;
	FString text;
	VMReturn ret[2] = {VMReturn(&result), VMReturn(&text)};
	VMCall(function, arguments, 2, ret, 2);
	const size_t length = std::min(text.Len(), bufferSize - 1);
	memcpy(buffer, text.GetChars(), length);
	buffer[length] = '\0';
	return result != 0;
}

bool DMenuItemBase::SetValue(int index, int value)
{
	VMFunction* function = ItemVirtual(this, "SetValue");
	if (function == nullptr)
	{
		return false;
	}
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this)), VMValue(index), VMValue(value)};
	int result = 0;
	VMReturn ret(&result);
	VMCall(function, arguments, 3, &ret, 1);
	return result != 0;
}

bool DMenuItemBase::GetValue(int index, int* value)
{
	VMFunction* function = ItemVirtual(this, "GetValue");
	if (function == nullptr)
	{
		return false;
	}
	VMValue arguments[] = {VMValue(static_cast<DObject*>(this)), VMValue(index)};
	int result = 0;
	int number = 0;
	VMReturn ret[2] = {VMReturn(&result), VMReturn(&number)};
	VMCall(function, arguments, 2, ret, 2);
	if (value != nullptr)
	{
		*value = number;
	}
	return result != 0;
}

DMenuItemBase* CreateOptionMenuItemStaticText(const char* text, int color)
{
	FString label = text;
	TArray<VMValue> arguments = ArgList({VMValue(&label), VMValue(color)});
	return CreateItem("OptionMenuItemStaticText", "Init", arguments);
}

DMenuItemBase* CreateOptionMenuItemJoyConfigMenu(const char* label, IJoystickConfig* joystick)
{
	FString text = label;
	TArray<VMValue> arguments = ArgList({VMValue(&text), VMValue(static_cast<void*>(joystick))});
	return CreateItem("OptionMenuItemJoyConfigMenu", "Init", arguments);
}

DMenuItemBase* CreateOptionMenuItemSubmenu(const char* label, FName menu, int param)
{
	FString text = label;
	TArray<VMValue> arguments = ArgList({VMValue(&text), NameArg(menu), VMValue(param), VMValue(0)});
	return CreateItem("OptionMenuItemSubmenu", "Init", arguments);
}

DMenuItemBase* CreateOptionMenuItemControl(const char* label, FName command, FKeyBindings* bindings)
{
	FString text = label;
	TArray<VMValue> arguments = ArgList({VMValue(&text), NameArg(command), VMValue(static_cast<void*>(bindings))});
	return CreateItem("OptionMenuItemControlBase", "Init", arguments);
}

DMenuItemBase* CreateOptionMenuItemCommand(const char* label, FName command, bool centered, bool closeOnSelect,
	bool trusted)
{
	FString text = label;
	TArray<VMValue> arguments =
		ArgList({VMValue(&text), NameArg(command), VMValue(int(centered)), VMValue(int(closeOnSelect))});
	DMenuItemBase* item = CreateItem("OptionMenuItemCommand", "Init", arguments);
	if (trusted)
	{
		MarkCommandItemSafe(item);
	}
	return item;
}

DMenuItemBase* CreateOptionMenuItemReverbSaveSelect(const char* label, int index, FName values)
{
	FString text = label;
	TArray<VMValue> arguments = ArgList({VMValue(&text), VMValue(index), NameArg(values)});
	return CreateItem("OptionMenuItemReverbSaveSelect", "Init", arguments);
}

DMenuItemBase* CreateListMenuItemPatch(double x, double y, int height, int hotkey, FTextureID texture, FName command,
	int param)
{
	FString key;
	if (hotkey != 0)
	{
		key.AppendCharacter(hotkey);
	}
	TArray<VMValue> arguments = ArgList({VMValue(x), VMValue(y), VMValue(height), VMValue(texture.GetIndex()), VMValue(&key),
		NameArg(command), VMValue(param)});
	return CreateItem("ListMenuItemPatchItem", "InitDirect", arguments);
}

DMenuItemBase* CreateListMenuItemText(double x, double y, int height, int hotkey, const char* text, FFont* font,
	int color1, int color2, FName command, int param)
{
	FString key;
	if (hotkey != 0)
	{
		key.AppendCharacter(hotkey);
	}
	FString label = text;
	TArray<VMValue> arguments = ArgList({VMValue(x), VMValue(y), VMValue(height), VMValue(&key), VMValue(&label),
		VMValue(static_cast<void*>(font)), VMValue(color1), VMValue(color2), NameArg(command), VMValue(param)});
	return CreateItem("ListMenuItemTextItem", "InitDirect", arguments);
}

DMenuItemBase* CreateListMenuItemStaticText(double x, double y, const char* text, FFont* font, int color,
	bool centered)
{
	FString label = text;
	TArray<VMValue> arguments = ArgList({VMValue(x), VMValue(y), VMValue(&label), VMValue(static_cast<void*>(font)),
		VMValue(color), VMValue(int(centered))});
	return CreateItem("ListMenuItemStaticText", "InitDirect", arguments);
}

void MarkCommandItemSafe(DMenuItemBase* item)
{
	PClass* cls = item->GetClass();
	if (cls == nullptr || dynamic_cast<PField*>(cls->FindSymbol(FName("mUnsafe"), true)) == nullptr)
	{
		return;
	}
	if (auto* unsafe = static_cast<bool*>(item->ScriptVar(FName("mUnsafe"), nullptr)))
	{
		*unsafe = false;
	}
}

void SetCVarDescription(FBaseCVar* variable, const FString& text)
{
	if (variable != nullptr && variable->GetDescription().IsEmpty())
	{
		variable->SetDescription(text);
	}
}

VELMOR_NATIVE_DIRECT(_OptionMenuItemOption, SetCVarDescription, SetCVarDescription)
{
	SetCVarDescription(static_cast<FBaseCVar*>(param[0].a), NativeStringParam(param, 1));
	return 0;
}

VELMOR_NATIVE_FIELD(DMenuItemBase, mXpos)
VELMOR_NATIVE_FIELD(DMenuItemBase, mYpos)
VELMOR_NATIVE_FIELD(DMenuItemBase, mAction)
VELMOR_NATIVE_FIELD(DMenuItemBase, mEnabled)
