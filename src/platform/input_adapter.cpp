#include "platform/input_adapter.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/app_bridge.h"
#include "platform/application.h"
#include "platform/event_queue.h"

// What the user types on the on-screen keyboard is logged in debug builds
// only; a release log must not keep passwords or chat.
#ifdef NDEBUG
#define ADAPTER_LOG(...) ((void)0)
#else
#define ADAPTER_LOG(...) fprintf(stderr, __VA_ARGS__)
#endif

namespace
{

constexpr int KeyShift = 42;
constexpr int KeyCtrl = 29;
constexpr int KeyAlt = 56;
constexpr int KeySpace = 57;
constexpr int KeyEscape = 1;
constexpr int FirstJoystickButtonKey = 264;

struct CodePair
{
	int from;
	int to;
};

const CodePair GuiKeysDown[] = {{1, 27}, {14, 8}, {28, 13}, {59, 14}, {199, 3}, {200, 11}, {201, 2}, {203, 5},
	{205, 6}, {207, 4}, {208, 10}, {209, 1}};
const CodePair GuiKeysUp[] = {{1, 27}, {28, 13}, {59, 14}, {200, 11}, {203, 5}, {205, 6}, {208, 10}, {211, 8}};

const CodePair Characters[] = {{2, '1'}, {3, '2'}, {4, '3'}, {5, '4'}, {6, '5'}, {7, '6'}, {8, '7'}, {9, '8'},
	{10, '9'}, {11, '0'}, {12, '-'}, {13, '='}, {16, 'q'}, {17, 'w'}, {18, 'e'}, {19, 'r'}, {20, 't'}, {21, 'y'},
	{22, 'u'}, {23, 'i'}, {24, 'o'}, {25, 'p'}, {26, '['}, {27, ']'}, {43, '\\'}, {30, 'a'}, {31, 's'}, {32, 'd'},
	{33, 'f'}, {34, 'g'}, {35, 'h'}, {36, 'j'}, {37, 'k'}, {38, 'l'}, {39, ';'}, {40, '\''}, {44, 'z'}, {45, 'x'},
	{46, 'c'}, {47, 'v'}, {48, 'b'}, {49, 'n'}, {50, 'm'}, {51, ','}, {52, '.'}, {53, '/'}, {57, ' '}};

const CodePair ShiftedCharacters[] = {{2, '!'}, {3, '@'}, {4, '#'}, {5, '$'}, {6, '%'}, {7, '^'}, {8, '&'},
	{9, '*'}, {10, '('}, {11, ')'}, {12, '_'}, {13, '+'}, {26, '{'}, {27, '}'}, {39, ':'}, {40, '"'}, {43, '|'},
	{51, '<'}, {52, '>'}, {53, '?'}};

template <size_t N>
int Lookup(const CodePair (&table)[N], intptr_t code)
{
	for (const CodePair& pair : table)
	{
		if (pair.from == code)
			return pair.to;
	}
	return 0;
}

// A control of the overlay: a key posted as it is, or a scan code that goes
// through the GUI-aware key path with its label.
struct ControlKey
{
	int key;
	bool direct;
	const char* label;
};

// By GamepadControl value; key 0 is a control that posts nothing (the D-pad
// has its own road). The tilde button types what the keyboard's tilde key
// types.
const ControlKey Controls[] = {
	{448, true, nullptr}, {449, true, nullptr}, {450, true, nullptr}, {451, true, nullptr},
	{444, true, nullptr}, {445, true, nullptr}, {446, true, nullptr}, {447, true, nullptr},
	{442, true, nullptr}, {443, true, nullptr}, {441, true, nullptr}, {440, true, nullptr},
	{0, true, nullptr}, {256, true, nullptr}, {257, true, nullptr}, {1, false, "ESC"},
	{59, false, "F1"}, {60, false, "F2"}, {61, false, "F3"}, {62, false, "F4"}, {63, false, "F5"},
	{64, false, "F6"}, {65, false, "F7"}, {66, false, "F8"}, {67, false, "F9"}, {68, false, "F10"},
	{87, false, "F11"}, {88, false, "F12"}, {41, false, "~"},
	{2, false, "1"}, {3, false, "2"}, {4, false, "3"}, {5, false, "4"}, {6, false, "5"}, {7, false, "6"},
	{8, false, "7"}, {9, false, "8"}, {10, false, "9"}, {11, false, "0"}, {12, false, "-"}, {13, false, "="},
	{14, false, "BSP"}, {15, false, "TAB"},
	{16, false, "Q"}, {17, false, "W"}, {18, false, "E"}, {19, false, "R"}, {20, false, "T"}, {21, false, "Y"},
	{22, false, "U"}, {23, false, "I"}, {24, false, "O"}, {25, false, "P"},
	{26, false, "["}, {27, false, "]"}, {43, false, "\\"},
	{30, false, "A"}, {31, false, "S"}, {32, false, "D"}, {33, false, "F"}, {34, false, "G"}, {35, false, "H"},
	{36, false, "J"}, {37, false, "K"}, {38, false, "L"}, {39, false, ";"}, {40, false, "'"},
	{28, false, nullptr}, {42, false, "SHIFT"},
	{44, false, "Z"}, {45, false, "X"}, {46, false, "C"}, {47, false, "V"}, {48, false, "B"}, {49, false, "N"},
	{50, false, "M"}, {51, false, ","}, {52, false, "."}, {53, false, "/"},
	{29, false, "CTRL"}, {56, false, "ALT"}, {57, false, " "}, {200, false, "UP"}, {203, false, "LFT"},
	{205, false, "RGT"}, {208, false, "DWN"}, {199, false, "HME"}, {210, false, "INS"}, {207, false, "END"},
	{201, false, "PU"}, {209, false, "PD"}, {211, false, "DEL"},
};
static_assert(std::size(Controls) == GamepadControlLastKnown + 1, "one entry per overlay control");

// By GamepadElement.
const int ElementKeys[] = {448, 449, 450, 451, 444, 445, 447, 446, 436, 437, 438, 439, 441, 440, 442, 443};

void PostKey(int key, bool pressed)
{
	event_t event;
	event.type = pressed ? EV_KeyDown : EV_KeyUp;
	event.data1 = int16_t(key);
	D_PostEvent(&event);
}

}

IOSUtils& IOSUtils::shared()
{
	static IOSUtils instance;
	return instance;
}

int IOSUtils::asciiForScanCode(int code)
{
	return Lookup(Characters, code);
}

int IOSUtils::keyForControl(intptr_t control)
{
	if (control < 0 || control > GamepadControlLastKnown)
		return 0;
	return Controls[control].key;
}

void IOSUtils::keyDownInternal(intptr_t code, const char* label)
{
	ADAPTER_LOG("keyDown: code: %li\n", long(code));
	event_t event;
	event.type = EV_KeyDown;
	event.data1 = int16_t(code);
	if (!IOS_GetGUICapture())
	{
		D_PostEvent(&event);
		return;
	}
	ADAPTER_LOG("GUI Capture is On!\n");
	event.type = EV_GUI_Event;
	event.subtype = EV_GUI_KeyDown;
	if (const int guiKey = Lookup(GuiKeysDown, code))
	{
		event.data1 = int16_t(guiKey);
		D_PostEvent(&event);
		return;
	}
	const int character = Lookup(Characters, code);
	if (character == 0)
	{
		D_PostEvent(&event);
		return;
	}
	ADAPTER_LOG("Found ascii %c (%hhd) for %li\n", character, char(character), long(code));
	const bool shift = modifiersPressed.count(KeyShift) != 0;
	event.data3 = int16_t((shift ? GKM_SHIFT : 0) | (modifiersPressed.count(KeyCtrl) ? GKM_CTRL : 0) |
		(modifiersPressed.count(KeyAlt) ? GKM_ALT : 0));
	event.data1 = int16_t(toupper(character));
	D_PostEvent(&event);

	const int labelCharacter = label != nullptr ? static_cast<unsigned char>(label[0]) : 0;
	event.subtype = EV_GUI_Char;
	event.data2 = 0;
	if (code == KeySpace)
		event.data1 = ' ';
	else if (shift)
		event.data1 = int16_t(Lookup(ShiftedCharacters, code) ? Lookup(ShiftedCharacters, code) : toupper(labelCharacter));
	else
		event.data1 = int16_t(labelCharacter);
	ADAPTER_LOG("Posting GUI Capture key: data1 = %c data3 = %i\n", event.data1, event.data3);
	D_PostEvent(&event);
}

void IOSUtils::keyUpInternal(intptr_t code)
{
	ADAPTER_LOG("keyUp: code: %li\n", long(code));
	event_t event;
	event.type = EV_KeyUp;
	event.data1 = int16_t(code);
	if (!IOS_GetGUICapture())
	{
		D_PostEvent(&event);
		return;
	}
	ADAPTER_LOG("GUI Capture is On!\n");
	event.type = EV_GUI_Event;
	event.subtype = EV_GUI_KeyUp;
	if (const int guiKey = Lookup(GuiKeysUp, code))
	{
		event.data1 = int16_t(guiKey);
	}
	else if (const int character = Lookup(Characters, code))
	{
		ADAPTER_LOG("Found ascii %c (%hhd) for %li\n", character, char(character), long(code));
		event.data1 = int16_t(character);
	}
	if (event.data1 <= 127)
		event.data1 = int16_t(toupper(event.data1));
	D_PostEvent(&event);
}

void IOSUtils::keyDown(const KeyCoded& key)
{
	keyDownInternal(key.keyCode, key.keyLabel);
}

void IOSUtils::keyUp(const KeyCoded& key)
{
	keyUpInternal(key.keyCode);
}

void IOSUtils::mouseMove(double x, double y)
{
	PostMouseMove(int(x), int(y));
}

void IOSUtils::handleLeftThumbstickDirectionalInput(intptr_t direction, bool pressed)
{
	// Key 0 for anything else; no binding uses it.
	const int key = direction >= 0 && direction <= 3 ? int(431 - direction) : 0;
	PostKey(key, pressed);
}

void IOSUtils::handleGameControl(intptr_t control, bool pressed)
{
	if (keyForControl(control) == 0)
		return;
	const ControlKey& entry = Controls[control];
	if (entry.key == 0)
		return;
	if (entry.direct)
		PostKey(entry.key, pressed);
	else if (pressed)
		keyDownInternal(entry.key, entry.label);
	else
		keyUpInternal(entry.key);
}

int IOSUtils::keyForElement(GamepadElement element)
{
	const size_t index = size_t(element);
	return index < std::size(ElementKeys) ? ElementKeys[index] : 0;
}

void IOSUtils::handleGameControllerInput(GamepadElement element, bool pressed)
{
	const int key = keyForElement(element);
	if (key == 0)
		return;
	PostKey(key, pressed);
	I_Application().ControllerInput();
}

void IOSUtils::handleOverlayDPad(intptr_t direction)
{
	switch (direction)
	{
	case DPadUp: PostKey(436, true); break;
	case DPadLeft: PostKey(438, true); break;
	case DPadRight: PostKey(439, true); break;
	case DPadDown: PostKey(437, true); break;
	case DPadCentre:
		for (int key : {436, 438, 439, 437})
			PostKey(key, false);
		break;
	default: break;
	}
}

void IOSUtils::handleGamepadWithJoyButton(intptr_t button, bool pressed)
{
	if (button < 0 || button >= JoystickButtonKeys)
		return;
	PostKey(int(FirstJoystickButtonKey + button), pressed);
}

void IOSUtils::handleOverlayButtonName(const char* name, bool pressed)
{
	if (name == nullptr || strcmp(name, EmulatorKeyboardEscButtonName) != 0)
		return;
	if (pressed)
		keyDownInternal(KeyEscape, name);
	else
		keyUpInternal(KeyEscape);
}

void IOSUtils::handleLeftMouseButton(bool pressed)
{
	PostKey(256, pressed);
}

bool IOSUtils::isModifierEnabled(const KeyCoded& key) const
{
	return modifiersPressed.count(key.keyCode) != 0;
}

void IOSUtils::modifierPressed(const KeyCoded& key, bool enable)
{
	// The key goes out before the set changes, so a modifier's own event
	// never carries its own bit.
	if (enable)
	{
		keyDown(key);
		modifiersPressed.insert(key.keyCode);
	}
	else
	{
		keyUp(key);
		modifiersPressed.erase(key.keyCode);
	}
}
