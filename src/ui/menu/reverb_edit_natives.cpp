// The reverb editor's menus: the natives its script items call to read and
// change the environment being edited, and the menus of environments to
// select and to save, which only the running list can fill.

#include "common/audio/sound/reverb.h"
#include "console/quoted_argument.h"
#include "objects/garbage_collector.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"
#include "ui/menu/reverb_edit_menus.h"

namespace
{
FString EnvironmentLabel(const ReverbContainer* environment)
{
	FString label;
	label.Format("(%d, %d) %s", environment->ID >> 8, environment->ID & 0xFF, environment->Name);
	return label;
}

void AddItem(DOptionMenuDescriptor* menu, DMenuItemBase* item)
{
	menu->mItems.Push(item);
	GC::WriteBarrier(menu, item);
}

DOptionMenuDescriptor* DescriptorParam(VMValue* param, int paramCount, int index)
{
	if (paramCount <= index || param[index].a == nullptr)
	{
		NullParam("desc");
	}
	return static_cast<DOptionMenuDescriptor*>(param[index].a);
}
} // namespace

void ReverbEditFillSelectMenu(const FString& command, DOptionMenuDescriptor* menu)
{
	menu->mItems.Clear();
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		// Names come from add-on REVERBS lumps: quoted so that they stay one
		// argument; a name no command can carry gets no item.
		FString quoted;
		if (!C_QuoteArgument(environment->Name, quoted))
		{
			continue;
		}
		FString text;
		text.Format("%s %s", command.GetChars(), quoted.GetChars());
		AddItem(menu, CreateOptionMenuItemCommand(EnvironmentLabel(environment).GetChars(), FName(text.GetChars()),
			false, true, false));
	}
}

void ReverbEditFillSaveMenu(DOptionMenuDescriptor* menu)
{
	if (menu->mItems.Size() > 4)
	{
		menu->mItems.Resize(4);
	}
	ReverbEditFillSaveList();
	int index = 0;
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		if (!environment->Builtin)
		{
			AddItem(menu, CreateOptionMenuItemReverbSaveSelect(EnvironmentLabel(environment).GetChars(), index++,
				FName("OnOff")));
		}
	}
}

VELMOR_NATIVE(DReverbEdit, GetValue)
{
	return NativeReturnFloat(ret, returnCount, ReverbEditGetValue(param[0].i));
}

VELMOR_NATIVE(DReverbEdit, SetValue)
{
	return NativeReturnFloat(ret, returnCount, ReverbEditSetValue(param[0].i, param[1].f));
}

VELMOR_NATIVE(DReverbEdit, GrayCheck)
{
	return NativeReturnInt(ret, returnCount, CurrentEnvironment != nullptr && CurrentEnvironment->Builtin);
}

VELMOR_NATIVE(DReverbEdit, GetSelectedEnvironment)
{
	const FString name = CurrentEnvironment != nullptr ? FString(CurrentEnvironment->Name) : FString();
	const int id = CurrentEnvironment != nullptr ? CurrentEnvironment->ID : -1;
	if (returnCount > 0)
	{
		ret[0].SetString(name);
	}
	if (returnCount > 1)
	{
		ret[1].SetInt(id);
	}
	return returnCount < 2 ? returnCount : 2;
}

VELMOR_NATIVE(DReverbEdit, FillSelectMenu)
{
	ReverbEditFillSelectMenu(NativeStringParam(param, 0), DescriptorParam(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(DReverbEdit, FillSaveMenu)
{
	ReverbEditFillSaveMenu(DescriptorParam(param, paramCount, 0));
	return 0;
}

VELMOR_NATIVE(DReverbEdit, GetSaveSelection)
{
	return NativeReturnInt(ret, returnCount, ReverbEditGetSaveSelection(param[0].i));
}

VELMOR_NATIVE(DReverbEdit, ToggleSaveSelection)
{
	ReverbEditToggleSaveSelection(param[0].i);
	return 0;
}
