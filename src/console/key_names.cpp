// The names of the input keys.

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <strings.h>

#include "console/bindings.h"

namespace
{

std::string LowerCase(const char* text)
{
	std::string lower(text);
	for (char& c : lower)
	{
		c = char(tolower(static_cast<unsigned char>(c)));
	}
	return lower;
}

struct KeyNames
{
	const char* names[NUM_KEYS] = {};
	// Joystick, hat and axis names are built once, here.
	char built[NUM_KEYS][24] = {};
	// Lower-case name to key.
	std::unordered_map<std::string, int> byName;

	KeyNames()
	{
		static const char* const keyboard[] = {
			nullptr, "Escape", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace", "Tab",
			"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter", "Ctrl", "A", "S",
			"D", "F", "G", "H", "J", "K", "L", ";", "'", "`", "Shift", "\\", "Z", "X", "C", "V",
			"B", "N", "M", ",", ".", "/", "RShift", "KP*", "Alt", "Space", "CapsLock", "F1", "F2", "F3", "F4", "F5",
			"F6", "F7", "F8", "F9", "F10", "NumLock", "Scroll", "KP7", "KP8", "KP9", "KP-", "KP4", "KP5", "KP6", "KP+", "KP1",
			"KP2", "KP3", "KP0", "KP.",
		};
		for (int key = 0; key < int(sizeof(keyboard) / sizeof(keyboard[0])); key++)
		{
			names[key] = keyboard[key];
		}
		static const struct
		{
			int key;
			const char* name;
		} scattered[] = {
			{86, "OEM102"}, {87, "F11"}, {88, "F12"}, {112, "Kana"}, {115, "Abnt_C1"}, {121, "Convert"},
			{123, "NoConvert"}, {125, "Yen"}, {126, "Abnt_C2"}, {141, "KP="}, {144, "Circumflex"}, {145, "@"},
			{146, ":"}, {147, "_"}, {148, "Kanji"}, {149, "Stop"}, {150, "Ax"}, {151, "Unlabeled"},
			{153, "PrevTrack"}, {156, "KP-Enter"}, {157, "RCtrl"}, {160, "Mute"}, {161, "Calculator"},
			{162, "Play"}, {164, "Stop"}, {174, "VolDown"}, {176, "VolUp"}, {178, "WebHome"}, {179, "KP,"},
			{181, "KP/"}, {183, "SysRq"}, {184, "RAlt"}, {197, "Pause"}, {199, "Home"}, {200, "UpArrow"},
			{201, "PgUp"}, {203, "LeftArrow"}, {205, "RightArrow"}, {207, "End"}, {208, "DownArrow"},
			{209, "PgDn"}, {210, "Ins"}, {211, "Del"}, {219, "Command"}, {221, "Apps"}, {222, "Power"},
			{223, "Sleep"}, {227, "Wake"}, {229, "Search"}, {230, "Favorites"}, {231, "Refresh"},
			{232, "WebStop"}, {233, "WebForward"}, {234, "WebBack"}, {235, "MyComputer"}, {236, "Mail"},
			{237, "MediaSelect"}, {408, "MWheelUp"}, {409, "MWheelDown"}, {410, "MWheelRight"},
			{411, "MWheelLeft"}, {428, "LStickRight"}, {429, "LStickLeft"}, {430, "LStickDown"},
			{431, "LStickUp"}, {432, "RStickRight"}, {433, "RStickLeft"}, {434, "RStickDown"}, {435, "RStickUp"},
			{436, "DPadUp"}, {437, "DPadDown"}, {438, "DPadLeft"}, {439, "DPadRight"}, {440, "Pad_Start"},
			{441, "Pad_Back"}, {442, "LThumb"}, {443, "RThumb"}, {444, "LShoulder"}, {445, "RShoulder"},
			{446, "LTrigger"}, {447, "RTrigger"}, {448, "Pad_A"}, {449, "Pad_B"}, {450, "Pad_X"}, {451, "Pad_Y"},
		};
		for (const auto& entry : scattered)
		{
			names[entry.key] = entry.name;
		}
		for (int key = 100; key <= 111; key++)
		{
			Build(key, "F%d", key - 87);
		}
		for (int button = 1; button <= 8; button++)
		{
			Build(255 + button, "Mouse%d", button);
		}
		for (int button = 1; button <= 128; button++)
		{
			Build(263 + button, "Joy%d", button);
		}
		static const char* const directions[] = {"Up", "Right", "Down", "Left"};
		for (int hat = 1; hat <= 4; hat++)
		{
			for (int direction = 0; direction < 4; direction++)
			{
				Build(392 + 4 * (hat - 1) + direction, "POV%d%s", hat, directions[direction]);
			}
		}
		for (int axis = 1; axis <= 8; axis++)
		{
			Build(412 + 2 * (axis - 1), "Axis%dPlus", axis);
			Build(413 + 2 * (axis - 1), "Axis%dMinus", axis);
		}
		IndexNames();
	}

	// Saving the bindings asks for every key's name and looks each name up
	// again: a walk over all names per lookup made that most of the time a
	// quit took.
	void IndexNames()
	{
		for (int key = 1; key < NUM_KEYS; key++)
		{
			if (names[key] != nullptr)
			{
				// The lowest key of a name wins ("Stop" is 149 and 164).
				byName.emplace(LowerCase(names[key]), key);
			}
		}
	}

	template<class... Args>
	void Build(int key, const char* format, Args... args)
	{
		snprintf(built[key], sizeof(built[key]), format, args...);
		names[key] = built[key];
	}
};

const KeyNames& Names()
{
	static const KeyNames table;
	return table;
}

// Keys whose own names cannot stand as INI keys are written under these.
const struct
{
	const char* configName;
	const char* keyName;
} ConfigNames[] = {
	{"LeftBracket", "["},
	{"RightBracket", "]"},
	{"Equals", "="},
	{"KP-Equals", "KP="},
};

// Keys the table cannot name are written by number under this form, which is
// also what KeyName shows for a key without a name; no table name starts so.
constexpr const char* NumberedConfigKeyFormat = "Key_%d";

// Only the exact form written ("Key_84", in any case), so that no other text
// reads as a key.
int NumberedConfigKey(const char* name)
{
	if (strncasecmp(name, "Key_", 4) != 0 || name[4] < '1' || name[4] > '9')
	{
		return 0;
	}
	char* end = nullptr;
	const long number = strtol(name + 4, &end, 10);
	if (*end != '\0' || number < 1 || number >= NUM_KEYS)
	{
		return 0;
	}
	return int(number);
}

}

const char* KeyName(int key)
{
	static char buffer[24];
	if (key >= 0 && key < NUM_KEYS && Names().names[key] != nullptr)
	{
		return Names().names[key];
	}
	snprintf(buffer, sizeof(buffer), "Key_%d", key);
	return buffer;
}

int FKeyBindings::GetKeyFromName(const char* name)
{
	if (name == nullptr || *name == '\0')
	{
		return 0;
	}
	if (name[0] == '#')
	{
		char* end = nullptr;
		const long number = strtol(name + 1, &end, 10);
		if (end == name + 1 || *end != '\0' || number < 1 || number >= NUM_KEYS)
		{
			return 0;
		}
		return int(number);
	}
	const auto found = Names().byName.find(LowerCase(name));
	if (found != Names().byName.end())
	{
		return found->second;
	}
	// The name the binding list shows and the configuration file writes for
	// a key without a name of its own: "bind" must take back what it shows.
	return NumberedConfigKey(name);
}

int FindKeyByName(const char* name)
{
	const int key = FKeyBindings::GetKeyFromName(name);
	if (key != 0 || name == nullptr)
	{
		return key;
	}
	for (const auto& entry : ConfigNames)
	{
		if (strcasecmp(entry.configName, name) == 0)
		{
			return FKeyBindings::GetKeyFromName(entry.keyName);
		}
	}
	return 0;
}

FString ConfigKeyName(int key)
{
	const char* name = KeyName(key);
	for (const auto& entry : ConfigNames)
	{
		if (strcmp(entry.keyName, name) == 0)
		{
			return entry.configName;
		}
	}
	// A second key of an earlier key's name (164 "Stop") and a key without a
	// name would read back as another key or as none at all. The console's
	// "#164" cannot stand in the file either: the reader takes a line that
	// starts with "#" for a comment.
	if (FindKeyByName(name) != key)
	{
		FString number;
		number.Format(NumberedConfigKeyFormat, key);
		return number;
	}
	return name;
}

void C_NameKeys(char* out, int first, int second)
{
	*out = '\0';
	if (first != 0)
	{
		strcpy(out, KeyName(first));
	}
	if (second != 0 && second != first)
	{
		if (first != 0)
		{
			strcat(out, "\x1c" "M, \x1c-");
		}
		strcat(out, KeyName(second));
	}
}

FString C_NameKeys(const int* keys, int count, bool colors)
{
	FString result;
	for (int i = 0; i < count; i++)
	{
		const int key = keys[i];
		if (key == 0)
		{
			continue;
		}
		bool repeated = false;
		for (int j = 0; j < i; j++)
		{
			repeated = repeated || keys[j] == key;
		}
		if (repeated)
		{
			continue;
		}
		if (result.IsNotEmpty())
		{
			result += colors ? "\x1c" "M, \x1c-" : ", ";
		}
		result += KeyName(key);
	}
	return result;
}
