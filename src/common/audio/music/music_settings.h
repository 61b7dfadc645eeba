#pragma once
// The MIDI devices the music library offers, for the sound options' menu.

#include <tonary.h>

#include "console/cvars.h"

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

EXTERN_CVAR(Int, adl_bank)
EXTERN_CVAR(Bool, adl_use_custom_bank)
EXTERN_CVAR(String, adl_custom_bank)
EXTERN_CVAR(String, fluid_patchset)
EXTERN_CVAR(Float, fluid_gain)
EXTERN_CVAR(Bool, fluid_reverb)
EXTERN_CVAR(Int, fluid_voices)
EXTERN_CVAR(Int, opl_core)
EXTERN_CVAR(Bool, opn_use_custom_bank)
EXTERN_CVAR(String, opn_custom_bank)
EXTERN_CVAR(String, midi_config)
EXTERN_CVAR(String, timidity_config)
EXTERN_CVAR(String, wildmidi_config)
EXTERN_CVAR(Int, mod_samplerate)
EXTERN_CVAR(Float, mod_dumb_mastervolume)
EXTERN_CVAR(Int, snd_mididevice)
