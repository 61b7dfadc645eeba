// Key binding tables as scripts see them ("KeyBindings"). Reading is free;
// changing a binding is menu work, and a script that tries it elsewhere is
// aborted rather than allowed to take the user's keys.

#include "console/bindings.h"
#include "utility/fstring.h"
#include "ui/menu/menu.h"
#include "utility/tarray.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

VELMOR_NATIVE(FKeyBindings, SetBind)
{
	VELMOR_NATIVE_SELF(FKeyBindings);
	const int key = param[1].i;
	const FString& command = NativeStringParam(param, 2);
	// An abort, not a fatal error: a mod's script must not be able to end
	// the engine.
	if (DMenu::InMenu == 0)
	{
		ThrowAbortException(X_OTHER, "Attempt to change key bindings outside of menu code to '%s'", command.GetChars());
	}
	if (unsigned(key) < unsigned(NUM_KEYS))
	{
		self->SetBind(key, command.GetChars());
	}
	return 0;
}

VELMOR_NATIVE(FKeyBindings, UnbindACommand)
{
	VELMOR_NATIVE_SELF(FKeyBindings);
	const FString& command = NativeStringParam(param, 1);
	if (DMenu::InMenu == 0)
	{
		ThrowAbortException(X_OTHER, "Attempt to unbind key bindings for '%s' outside of menu code", command.GetChars());
	}
	self->UnbindACommand(command.GetChars());
	return 0;
}

VELMOR_NATIVE(FKeyBindings, GetKeysForCommand)
{
	VELMOR_NATIVE_SELF(FKeyBindings);
	int keys[2];
	self->GetKeysForCommand(NativeStringParam(param, 1).GetChars(), &keys[0], &keys[1]);
	int written = 0;
	for (; written < returnCount && written < 2; written++)
	{
		ret[written].SetInt(keys[written]);
	}
	return written;
}

VELMOR_NATIVE(FKeyBindings, GetAllKeysForCommand)
{
	VELMOR_NATIVE_SELF(FKeyBindings);
	auto* keys = static_cast<TArray<int>*>(param[1].a);
	if (keys == nullptr)
	{
		NullParam("\"list\"");
	}
	*keys = self->GetKeysForCommand(NativeStringParam(param, 2).GetChars());
	return 0;
}

VELMOR_NATIVE(FKeyBindings, GetBinding)
{
	VELMOR_NATIVE_SELF(FKeyBindings);
	// The table answers an empty command for a key it does not have.
	const FString binding = self->GetBinding(param[1].i);
	return NativeReturnString(ret, returnCount, binding);
}

VELMOR_NATIVE(FKeyBindings, NameKeys)
{
	// Two key names and the coloured separator; a name is at most 24 bytes.
	char names[128];
	C_NameKeys(names, param[0].i, param[1].i);
	return NativeReturnString(ret, returnCount, FString(names));
}

VELMOR_NATIVE(FKeyBindings, NameAllKeys)
{
	auto* keys = static_cast<const TArray<int>*>(param[0].a);
	if (keys == nullptr)
	{
		NullParam("\"list\"");
	}
	const FString names = C_NameKeys(keys->Data(), int(keys->Size()), param[1].i != 0);
	return NativeReturnString(ret, returnCount, names);
}
