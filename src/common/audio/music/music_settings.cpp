// The music variables: each change goes to the music library under its
// setting number, the value the library accepted is written back, and the
// song restarts when the library asks for it. The MIDI device and its list.

#include <tonary.h>

#include "common/audio/music/music.h"
#include "common/audio/music/music_settings.h"
#include "common/audio/music/replay_gain.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/printf.h"

namespace
{

TonarySong CurrentSong()
{
	return mus_playing.handle;
}

void ForwardInt(FIntCVar& variable, int id)
{
	int accepted = variable;
	const int restart = ChangeMusicSettingInt(id, CurrentSong(), variable, &accepted);
	variable = accepted;
	if (restart) S_MIDIDeviceChanged(-1);
}

void ForwardBool(FBoolCVar& variable, int id)
{
	int accepted = variable ? 1 : 0;
	const int restart = ChangeMusicSettingInt(id, CurrentSong(), accepted, &accepted);
	variable = accepted != 0;
	if (restart) S_MIDIDeviceChanged(-1);
}

void ForwardFloat(FFloatCVar& variable, int id)
{
	float accepted = variable;
	const int restart = ChangeMusicSettingFloat(id, CurrentSong(), variable, &accepted);
	variable = accepted;
	if (restart) S_MIDIDeviceChanged(-1);
}

void ForwardString(FStringCVar& variable, int id)
{
	if (ChangeMusicSettingString(id, CurrentSong(), *variable)) S_MIDIDeviceChanged(-1);
}

// Replay gain sets the level of its own: the synthesizers' gains stay at a
// fixed 0.5 meanwhile and the variables keep what the user typed.
void ForwardGain(FFloatCVar& variable, int id)
{
	if (mus_usereplaygain)
	{
		ChangeMusicSettingFloat(id, CurrentSong(), 0.5f, nullptr);
		return;
	}
	ForwardFloat(variable, id);
}

}

CUSTOM_CVAR(Int, adl_chips_count, 6, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 0);
}

CUSTOM_CVAR(Int, adl_emulator_id, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 1);
}

CUSTOM_CVAR(Bool, adl_run_at_pcm_rate, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 2);
}

CUSTOM_CVAR(Bool, adl_fullpan, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 3);
}

CUSTOM_CVAR(Int, adl_bank, 14, Archived | NoCallbackReentry)
{
	ForwardInt(self, 4);
}

CUSTOM_CVAR(Bool, adl_use_custom_bank, false, Archived | NoCallbackReentry)
{
	ForwardBool(self, 5);
}

CUSTOM_CVAR(String, adl_custom_bank, "", Archived | NoCallbackReentry)
{
	ForwardString(self, 2000);
}

CUSTOM_CVAR(Int, adl_volume_model, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 6);
}

CUSTOM_CVAR(String, fluid_lib, "", Archived | NoCallbackReentry | GlobalSection)
{
	ForwardString(self, 2001);
}

CUSTOM_CVAR(String, fluid_patchset, "velmor", Archived | NoCallbackReentry | GlobalSection)
{
	ForwardString(self, 2002);
}

CUSTOM_CVAR(Float, fluid_gain, 0.5f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardGain(self, 1000);
}

CUSTOM_CVAR(Bool, fluid_reverb, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 7);
}

CUSTOM_CVAR(Bool, fluid_chorus, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 8);
}

CUSTOM_CVAR(Int, fluid_voices, 128, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 9);
}

CUSTOM_CVAR(Int, fluid_interp, 1, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 10);
}

CUSTOM_CVAR(Int, fluid_samplerate, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 11);
}

CUSTOM_CVAR(Int, fluid_threads, 1, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 12);
}

CUSTOM_CVAR(Float, fluid_reverb_roomsize, 0.61f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1001);
}

CUSTOM_CVAR(Float, fluid_reverb_damping, 0.23f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1002);
}

CUSTOM_CVAR(Float, fluid_reverb_width, 0.76f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1003);
}

CUSTOM_CVAR(Float, fluid_reverb_level, 0.57f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1004);
}

CUSTOM_CVAR(Int, fluid_chorus_voices, 3, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 13);
}

CUSTOM_CVAR(Float, fluid_chorus_level, 1.2f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1005);
}

CUSTOM_CVAR(Float, fluid_chorus_speed, 0.3f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1006);
}

CUSTOM_CVAR(Float, fluid_chorus_depth, 8.f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1007);
}

CUSTOM_CVAR(Int, fluid_chorus_type, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 14);
}

CUSTOM_CVAR(Int, opl_numchips, 2, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 15);
}

CUSTOM_CVAR(Int, opl_core, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 16);
}

CUSTOM_CVAR(Bool, opl_fullpan, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 17);
}

CUSTOM_CVAR(Int, opn_chips_count, 8, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 18);
}

CUSTOM_CVAR(Int, opn_emulator_id, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 19);
}

CUSTOM_CVAR(Bool, opn_run_at_pcm_rate, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 20);
}

CUSTOM_CVAR(Bool, opn_fullpan, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 21);
}

CUSTOM_CVAR(Bool, opn_use_custom_bank, false, Archived | NoCallbackReentry)
{
	ForwardBool(self, 22);
}

CUSTOM_CVAR(String, opn_custom_bank, "", Archived | NoCallbackReentry)
{
	ForwardString(self, 2003);
}

CUSTOM_CVAR(String, midi_config, "", Archived | NoCallbackReentry | GlobalSection)
{
	ForwardString(self, 2004);
}

CUSTOM_CVAR(Bool, midi_dmxgus, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 23);
}

CUSTOM_CVAR(String, gus_patchdir, "", Archived | NoCallbackReentry | GlobalSection)
{
	ForwardString(self, 2005);
}

CUSTOM_CVAR(Int, midi_voices, 32, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 24);
}

CUSTOM_CVAR(Int, gus_memsize, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 25);
}

CUSTOM_CVAR(Bool, timidity_modulation_wheel, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 26);
}

CUSTOM_CVAR(Bool, timidity_portamento, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 27);
}

CUSTOM_CVAR(Int, timidity_reverb, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 28);
}

CUSTOM_CVAR(Int, timidity_reverb_level, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 29);
}

CUSTOM_CVAR(Int, timidity_chorus, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 30);
}

CUSTOM_CVAR(Bool, timidity_surround_chorus, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 31);
}

CUSTOM_CVAR(Bool, timidity_channel_pressure, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 32);
}

CUSTOM_CVAR(Int, timidity_lpf_def, 1, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 33);
}

CUSTOM_CVAR(Bool, timidity_temper_control, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 34);
}

CUSTOM_CVAR(Bool, timidity_modulation_envelope, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 35);
}

CUSTOM_CVAR(Bool, timidity_overlap_voice_allow, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 36);
}

CUSTOM_CVAR(Bool, timidity_drum_effect, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 37);
}

CUSTOM_CVAR(Bool, timidity_pan_delay, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 38);
}

CUSTOM_CVAR(Float, timidity_drum_power, 1.f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1008);
}

CUSTOM_CVAR(Int, timidity_key_adjust, 0, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 39);
}

CUSTOM_CVAR(Float, timidity_tempo_adjust, 1.f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1009);
}

CUSTOM_CVAR(Float, timidity_min_sustain_time, 5000.f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1010);
}

CUSTOM_CVAR(String, timidity_config, "velmor", Archived | NoCallbackReentry | GlobalSection)
{
	ForwardString(self, 2006);
}

CUSTOM_CVAR(String, wildmidi_config, "", Archived | NoCallbackReentry | GlobalSection)
{
	ForwardString(self, 2007);
}

CUSTOM_CVAR(Bool, wildmidi_reverb, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 40);
}

CUSTOM_CVAR(Bool, wildmidi_enhanced_resampling, true, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 41);
}

CUSTOM_CVAR(Bool, snd_midiprecache, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 42);
}

CUSTOM_CVAR(Float, gme_stereodepth, 0.f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardFloat(self, 1011);
}

CUSTOM_CVAR(Int, snd_streambuffersize, 64, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 50);
}

CUSTOM_CVAR(Int, mod_samplerate, 0, Archived | NoCallbackReentry | GlobalSection)
{
	switch (self)
	{
	case 0:
	case 11025:
	case 22050:
	case 44100:
	case 48000:
		ForwardInt(self, 43);
		break;
	default:
		self = 0;
		break;
	}
}

CUSTOM_CVAR(Int, mod_volramp, 2, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 44);
}

CUSTOM_CVAR(Int, mod_interp, 2, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 45);
}

CUSTOM_CVAR(Bool, mod_autochip, false, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardBool(self, 46);
}

CUSTOM_CVAR(Int, mod_autochip_size_force, 100, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 47);
}

CUSTOM_CVAR(Int, mod_autochip_size_scan, 500, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 48);
}

CUSTOM_CVAR(Int, mod_autochip_scan_threshold, 12, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardInt(self, 49);
}

CUSTOM_CVAR(Float, mod_dumb_mastervolume, 1.f, Archived | NoCallbackReentry | GlobalSection)
{
	ForwardGain(self, 1012);
}

CUSTOM_CVAR(Int, snd_mididevice, -5, Archived | GlobalSection | NoInitialCallback)
{
	int count = 0;
	const TonaryMidiDevice* devices = Tonary_GetMidiDevices(&count);
	for (int i = 0; i < count; i++)
	{
		if (devices[i].ID != self) continue;
		if (ChangeMusicSettingInt(51, nullptr, self, nullptr)) S_MIDIDeviceChanged(self);
		return;
	}
	if (self != 0 && self != -1) Printf("ID out of range. Using default device.\n");
	if (self != -5) self = -5;
}

CCMD(snd_listmididevices)
{
	static const char* const technologies[] = { "MIDIPORT", "SYNTH", "SQSYNTH", "FMSYNTH", "MAPPER", "WAVETABLE",
		"SWSYNTH" };
	int count = 0;
	const TonaryMidiDevice* devices = Tonary_GetMidiDevices(&count);
	for (int i = 0; i < count; i++)
	{
		if (devices[i].ID == *snd_mididevice) Printf("\x1c+");
		Printf("% 2d. %s : ", devices[i].ID, devices[i].Name);
		if (devices[i].Technology >= 1 && devices[i].Technology <= 7) Printf("%s", technologies[devices[i].Technology - 1]);
		Printf("\x1c-\n");
	}
}
