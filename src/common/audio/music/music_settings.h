#pragma once
// The MIDI devices the music library offers, for the sound options' menu.

#include <tonary.h>

// Appends one choice per MIDI device to a menu's option-value list (the
// list is not cleared): the device id as the value, its name as the text.
// A template, because the option-value lists belong to the menus, which sit
// above the music; they instantiate it with their own list type.
template <class OptionValues>
void I_BuildMIDIMenuList(OptionValues* list)
{
	int count = 0;
	const TonaryMidiDevice* devices = Tonary_GetMidiDevices(&count);
	for (int i = 0; i < count; i++)
	{
		auto& pair = list->mValues[list->mValues.Reserve(1)];
		pair.Value = double(float(devices[i].ID));
		pair.Text = devices[i].Name;
	}
}
