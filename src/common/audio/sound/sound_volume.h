#pragma once
// The volume and output settings, which the sound renderer, the music and the menus read.

#include "console/cvars.h"

EXTERN_CVAR(Float, snd_mastervolume)
EXTERN_CVAR(Float, snd_sfxvolume)
EXTERN_CVAR(Int, snd_samplerate)
EXTERN_CVAR(Int, snd_hrtf)
EXTERN_CVAR(String, snd_backend)
