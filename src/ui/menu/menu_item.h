#pragma once
// Menu items: script objects the engine talks to through a few virtual
// functions, and the functions that make the items menus built at run time
// need.

#include <cstddef>

#include "objects/object.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/name.h"

class FFont;
class FKeyBindings;
class IJoystickConfig;
class FBaseCVar;

class DMenuItemBase : public DObject
{
	DECLARE_CLASS(DMenuItemBase, DObject)
public:
	// Each wraps the script virtual of that name; a class without it gives
	// false.
	bool Activate();
	bool SetString(int index, const char* text);
	// Copies at most bufferSize - 1 characters and a terminating zero.
	bool GetString(int index, char* buffer, size_t bufferSize);
	bool SetValue(int index, int value);
	bool GetValue(int index, int* value);

	double mXpos = 0;
	double mYpos = 0;
	FName mAction = NAME_None;
	int32_t mEnabled = 0;
};

DMenuItemBase* CreateOptionMenuItemStaticText(const char* text, int color = -1);
DMenuItemBase* CreateOptionMenuItemJoyConfigMenu(const char* label, IJoystickConfig* joystick);
DMenuItemBase* CreateOptionMenuItemSubmenu(const char* label, FName menu, int param);
DMenuItemBase* CreateOptionMenuItemControl(const char* label, FName command, FKeyBindings* bindings);
// A trusted item's command runs in the trusted context; leave it untrusted
// when a script chose the command.
DMenuItemBase* CreateOptionMenuItemCommand(const char* label, FName command, bool centered = false,
	bool closeOnSelect = false, bool trusted = true);
// The reverb editor's choice whether save-list entry `index` is written.
DMenuItemBase* CreateOptionMenuItemReverbSaveSelect(const char* label, int index, FName values);
DMenuItemBase* CreateListMenuItemPatch(double x, double y, int height, int hotkey, FTextureID texture, FName command,
	int param);
DMenuItemBase* CreateListMenuItemText(double x, double y, int height, int hotkey, const char* text, FFont* font,
	int color1, int color2, FName command, int param);
DMenuItemBase* CreateListMenuItemStaticText(double x, double y, const char* text, FFont* font, int color,
	bool centered);

// Lets a command item run its command in the trusted context; items of
// other kinds are left alone.
void MarkCommandItemSafe(DMenuItemBase* item);

// Gives the variable the text as its description when it has none yet.
void SetCVarDescription(FBaseCVar* variable, const FString& text);
