#pragma once
// The engine's action buttons: the named states behind the console's "+name"
// and "-name" commands. Several keys may hold one button at once; it stays
// down until the last of them lets go.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FButtonStatus
{
	static constexpr int MAX_KEYS = 6;
	// Marks a press made without a key (from the console); only a release
	// without a key lets it go.
	static constexpr uint16_t CONSOLE_KEY = 0xFFFF;

	uint16_t HeldKeys[MAX_KEYS] = {};
	bool IsDown = false;
	bool WentDown = false;
	bool WentUp = false;
	bool ReleaseLocked = false;
	void (*OnPress)() = nullptr;
	void (*OnRelease)() = nullptr;

	// True when the button was up before.
	bool PressKey(int key);
	// True when the button went up now.
	bool ReleaseKey(int key);
};

class ButtonMap
{
public:
	void SetButtons(const char** names, int count);
	int NumButtons() const { return int(ButtonStates.Size()); }
	FButtonStatus* GetButton(int index) { return &ButtonStates[index]; }
	// Changes whenever SetButtons replaces the buttons, so that an index
	// looked up once stays valid until then.
	unsigned Generation() const { return generation; }
	const FString& GetButtonName(int index) const { return ButtonNames[index]; }

	// -1 for a null name or one that is no button; len -1 takes the whole text.
	int FindButtonIndex(const char* name, int len = -1) const;
	FButtonStatus* FindButton(const char* name, int len = -1);
	// Prints the "+name" and "-name" forms matching a wildcard pattern (all of
	// them without one); returns the number of lines printed.
	int ListActionCommands(const char* pattern);
	void ResetButtonTriggers();
	void ResetButtonStates();
	void AddButtonTabCommands();

private:
	TArray<FButtonStatus> ButtonStates;
	TArray<FString> ButtonNames;
	TMap<FName, int> NameIndex;
	unsigned generation = 0;
};

extern ButtonMap buttonMap;
