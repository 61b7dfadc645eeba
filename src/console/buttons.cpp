#include "console/buttons.h"

#include <cstdio>
#include <cstring>

#include "console/tab_completion.h"
#include "utility/cmdlib.h"
#include "console/printf.h"

ButtonMap buttonMap;

bool FButtonStatus::PressKey(int key)
{
	key &= 0x7FFF;
	if (key == 0)
	{
		HeldKeys[0] = CONSOLE_KEY;
		for (int i = 1; i < MAX_KEYS; i++)
		{
			HeldKeys[i] = 0;
		}
	}
	else
	{
		int freeSlot = -1;
		for (int i = 0; i < MAX_KEYS; i++)
		{
			if (HeldKeys[i] == key)
			{
				return false;
			}
			if (HeldKeys[i] == 0 && freeSlot < 0)
			{
				freeSlot = i;
			}
		}
		if (freeSlot < 0)
		{
			Printf("More than %u keys pressed for a single action!\n", unsigned(MAX_KEYS));
			return false;
		}
		HeldKeys[freeSlot] = uint16_t(key);
	}
	const bool wasDown = IsDown;
	IsDown = true;
	WentDown = true;
	return !wasDown;
}

bool FButtonStatus::ReleaseKey(int key)
{
	key &= 0x7FFF;
	const bool wasDown = IsDown;
	if (key == 0)
	{
		for (uint16_t& held : HeldKeys)
		{
			held = 0;
		}
		WentUp = true;
		IsDown = false;
	}
	else
	{
		int occupied = 0;
		int slot = -1;
		for (int i = 0; i < MAX_KEYS; i++)
		{
			if (HeldKeys[i] != 0)
			{
				occupied++;
				if (HeldKeys[i] == key && slot < 0)
				{
					slot = i;
				}
			}
		}
		if (slot < 0)
		{
			return false;
		}
		HeldKeys[slot] = 0;
		WentUp = true;
		if (occupied == 1)
		{
			IsDown = false;
		}
	}
	return wasDown && !IsDown;
}

void ButtonMap::SetButtons(const char** names, int count)
{
	ButtonStates.Resize(unsigned(count));
	ButtonNames.Resize(unsigned(count));
	NameIndex.Clear();
	generation++;
	for (int i = 0; i < count; i++)
	{
		ButtonStates[i] = FButtonStatus();
		NameIndex.Insert(FName(names[i]), i);
		ButtonNames[i] = names[i];
	}
}

int ButtonMap::FindButtonIndex(const char* name, int len) const
{
	if (name == nullptr)
	{
		return -1;
	}
	const FName key = len == -1 ? FName(name, true) : FName(name, size_t(len), true);
	const int* index = NameIndex.CheckKey(key);
	return index == nullptr ? -1 : *index;
}

FButtonStatus* ButtonMap::FindButton(const char* name, int len)
{
	const int index = FindButtonIndex(name, len);
	return index < 0 ? nullptr : &ButtonStates[index];
}

int ButtonMap::ListActionCommands(const char* pattern)
{
	int lines = 0;
	for (const FString& name : ButtonNames)
	{
		for (const char sign : { '+', '-' })
		{
			char form[32];
			snprintf(form, sizeof(form), "%c%s", sign, name.GetChars());
			if (pattern == nullptr || CheckWildcards(pattern, form))
			{
				Printf("%c%s\n", sign, name.GetChars());
				lines++;
			}
		}
	}
	return lines;
}

void ButtonMap::ResetButtonTriggers()
{
	for (FButtonStatus& button : ButtonStates)
	{
		button.WentDown = button.WentUp = false;
	}
}

void ButtonMap::ResetButtonStates()
{
	for (FButtonStatus& button : ButtonStates)
	{
		if (!button.ReleaseLocked)
		{
			for (uint16_t& held : button.HeldKeys)
			{
				held = 0;
			}
			button.IsDown = false;
		}
		button.WentDown = button.WentUp = false;
	}
}

void ButtonMap::AddButtonTabCommands()
{
	for (const FString& name : ButtonNames)
	{
		C_AddTabCommand(("+" + name).GetChars());
		C_AddTabCommand(("-" + name).GetChars());
	}
}
