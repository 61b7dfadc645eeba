// The joystick options menu: the fixed items of its template and one item
// per connected controller, rebuilt whenever controllers come and go; and
// the natives through which the per-controller menu changes a controller's
// settings.

#include "console/cvars.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "platform/joysticks.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"

namespace
{
TArray<IJoystickConfig*> Joysticks;

void SetItemValue(DOptionMenuDescriptor* menu, const char* action, int value)
{
	if (DMenuItemBase* item = menu->GetItem(FName(action)))
	{
		item->SetValue(0, value);
	}
}

IJoystickConfig* Device(VMValue* param, int paramCount)
{
	if (paramCount < 1 || param[0].a == nullptr)
	{
		NullParam("\"self\"");
	}
	return static_cast<IJoystickConfig*>(param[0].a);
}

// The device indexes its axis list with the number: one outside the list
// must never reach it.
int CheckedAxis(IJoystickConfig* device, int axis)
{
	if (axis < 0 || axis >= device->GetNumAxes())
	{
		ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Axis %d out of range (the controller has %d)", axis,
			device->GetNumAxes());
	}
	return axis;
}
} // namespace

void UpdateJoystickMenu(IJoystickConfig* selected)
{
	auto* shown = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("JoystickOptions")));
	DMenuDescriptor* templ = GetMenuDescriptor(FName("JoystickOptionsDefaults"));
	if (shown == nullptr || templ == nullptr)
	{
		return;
	}
	I_GetJoysticks(Joysticks);
	int selectIndex = int(Joysticks.Size()) - 1;
	if (selected != nullptr)
	{
		for (unsigned i = 0; i < Joysticks.Size(); i++)
		{
			if (Joysticks[i] == selected)
			{
				selectIndex = int(i);
			}
		}
	}
	if (shown != templ)
	{
		shown->mItems = templ->mItems;
	}
	SetItemValue(shown, "ConfigureMessage", Joysticks.Size() > 0 ? 1 : 0);
	SetItemValue(shown, "ConnectMessage1", use_joystick ? 0 : 1);
	SetItemValue(shown, "ConnectMessage2", use_joystick ? 0 : 1);
	for (unsigned i = 0; i < Joysticks.Size(); i++)
	{
		DMenuItemBase* item = CreateOptionMenuItemJoyConfigMenu(Joysticks[i]->GetName().GetChars(), Joysticks[i]);
		shown->mItems.Push(item);
		GC::WriteBarrier(shown, item);
		if (int(i) == selectIndex)
		{
			shown->mSelectedItem = int(shown->mItems.Size());
		}
	}
	if (shown->mSelectedItem >= int(shown->mItems.Size()))
	{
		shown->mSelectedItem = int(shown->mItems.Size()) - 1;
	}
	DMenu* current = CurrentMenu();
	PClass* configMenu = PClass::FindClass("JoystickConfigMenu");
	if (current != nullptr && configMenu != nullptr && current->IsKindOf(configMenu))
	{
		auto* joy = static_cast<IJoystickConfig**>(current->ScriptVar(FName("mJoy"), nullptr));
		if (joy != nullptr && Joysticks.Find(*joy) == Joysticks.Size())
		{
			current->Close();
		}
	}
}

VELMOR_NATIVE(IJoystickConfig, GetSensitivity)
{
	return NativeReturnFloat(ret, returnCount, Device(param, paramCount)->GetSensitivity());
}

VELMOR_NATIVE(IJoystickConfig, SetSensitivity)
{
	Device(param, paramCount)->SetSensitivity(float(param[1].f));
	return 0;
}

VELMOR_NATIVE(IJoystickConfig, GetAxisScale)
{
	IJoystickConfig* device = Device(param, paramCount);
	return NativeReturnFloat(ret, returnCount, device->GetAxisScale(CheckedAxis(device, param[1].i)));
}

VELMOR_NATIVE(IJoystickConfig, SetAxisScale)
{
	IJoystickConfig* device = Device(param, paramCount);
	device->SetAxisScale(CheckedAxis(device, param[1].i), float(param[2].f));
	return 0;
}

VELMOR_NATIVE(IJoystickConfig, GetAxisDeadZone)
{
	IJoystickConfig* device = Device(param, paramCount);
	return NativeReturnFloat(ret, returnCount, device->GetAxisDeadZone(CheckedAxis(device, param[1].i)));
}

VELMOR_NATIVE(IJoystickConfig, SetAxisDeadZone)
{
	IJoystickConfig* device = Device(param, paramCount);
	device->SetAxisDeadZone(CheckedAxis(device, param[1].i), float(param[2].f));
	return 0;
}

VELMOR_NATIVE(IJoystickConfig, GetAxisMap)
{
	IJoystickConfig* device = Device(param, paramCount);
	return NativeReturnInt(ret, returnCount, device->GetAxisMap(CheckedAxis(device, param[1].i)));
}

VELMOR_NATIVE(IJoystickConfig, SetAxisMap)
{
	IJoystickConfig* device = Device(param, paramCount);
	device->SetAxisMap(CheckedAxis(device, param[1].i), param[2].i);
	return 0;
}

VELMOR_NATIVE(IJoystickConfig, GetName)
{
	return NativeReturnString(ret, returnCount, Device(param, paramCount)->GetName());
}

VELMOR_NATIVE(IJoystickConfig, GetAxisName)
{
	IJoystickConfig* device = Device(param, paramCount);
	return NativeReturnString(ret, returnCount, device->GetAxisName(CheckedAxis(device, param[1].i)));
}

VELMOR_NATIVE(IJoystickConfig, GetNumAxes)
{
	return NativeReturnInt(ret, returnCount, Device(param, paramCount)->GetNumAxes());
}

VELMOR_NATIVE(IJoystickConfig, GetEnabled)
{
	return NativeReturnInt(ret, returnCount, Device(param, paramCount)->GetEnabled());
}

VELMOR_NATIVE(IJoystickConfig, SetEnabled)
{
	Device(param, paramCount)->SetEnabled(param[1].i != 0);
	return 0;
}

VELMOR_NATIVE(IJoystickConfig, AllowsEnabledInBackground)
{
	return NativeReturnInt(ret, returnCount, Device(param, paramCount)->AllowsEnabledInBackground());
}

VELMOR_NATIVE(IJoystickConfig, GetEnabledInBackground)
{
	return NativeReturnInt(ret, returnCount, Device(param, paramCount)->GetEnabledInBackground());
}

VELMOR_NATIVE(IJoystickConfig, SetEnabledInBackground)
{
	Device(param, paramCount)->SetEnabledInBackground(param[1].i != 0);
	return 0;
}
