#pragma once
// FluidSynth, opened the first time a MIDI song is played instead of linked
// to the program: with glib, JACK, PulseAudio's simple API, libinstpatch and
// readline it was a tenth of the libraries the loader mapped and bound at
// every start, runs that never play MIDI music among them.

#include <string>

#include <fluidsynth.h>

// The functions the MIDI player calls, by their own names.
#define TONARY_FLUID_FUNCTIONS(X) \
	X(delete_fluid_settings) \
	X(delete_fluid_synth) \
	X(fluid_set_log_function) \
	X(fluid_settings_setint) \
	X(fluid_settings_setnum) \
	X(fluid_synth_all_notes_off) \
	X(fluid_synth_cc) \
	X(fluid_synth_channel_pressure) \
	X(fluid_synth_chorus_on) \
	X(fluid_synth_get_active_voice_count) \
	X(fluid_synth_key_pressure) \
	X(fluid_synth_noteoff) \
	X(fluid_synth_noteon) \
	X(fluid_synth_pitch_bend) \
	X(fluid_synth_program_change) \
	X(fluid_synth_reverb_on) \
	X(fluid_synth_set_chorus_group_depth) \
	X(fluid_synth_set_chorus_group_level) \
	X(fluid_synth_set_chorus_group_nr) \
	X(fluid_synth_set_chorus_group_speed) \
	X(fluid_synth_set_chorus_group_type) \
	X(fluid_synth_set_gain) \
	X(fluid_synth_set_interp_method) \
	X(fluid_synth_set_reverb_group_damp) \
	X(fluid_synth_set_reverb_group_level) \
	X(fluid_synth_set_reverb_group_roomsize) \
	X(fluid_synth_set_reverb_group_width) \
	X(fluid_synth_sfload) \
	X(fluid_synth_sysex) \
	X(fluid_synth_system_reset) \
	X(fluid_synth_write_float) \
	X(new_fluid_settings) \
	X(new_fluid_synth)

namespace tonary
{

struct FluidLibrary
{
#define TONARY_FLUID_POINTER(name) decltype(&::name) name = nullptr;
	TONARY_FLUID_FUNCTIONS(TONARY_FLUID_POINTER)
#undef TONARY_FLUID_POINTER

	// Empty once every function is there; else the library's name and why
	// it could not serve (not installed, or lacking a function).
	std::string failure = "not loaded";
	bool available() const { return failure.empty(); }
};

// Opens the library of that name and takes its functions; on failure every
// function is null and failure says why.
void LoadFluidLibrary(FluidLibrary& library, const char* name);

// The process's FluidSynth, opened on the first call (from any thread).
const FluidLibrary& Fluid();

}
