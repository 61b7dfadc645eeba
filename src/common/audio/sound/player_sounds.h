#pragma once
// Player sounds: template sounds such as "*pain100" whose concrete sound
// depends on the player's sound class (player class or skin) and gender.
// What exists so far is the table of concrete sounds per class and gender
// that skins fill; SNDINFO's player-sound keywords will add to it.

#include "common/audio/sound/sound_engine.h"

// Defines the concrete sound of a template for a class and gender: a new
// sound named class"gender"template that plays the lump. From a skin, the
// call is remembered so that a reload of the sound definitions repeats it.
// Returns the new sound; no sound for an invalid template.
FSoundID S_AddPlayerSound(const char* soundClass, int gender, FSoundID templateSound, int lump, bool fromSkin = false);
// Makes an existing sound the class's sound for the template; returns it.
FSoundID S_AddPlayerSoundExisting(const char* soundClass, int gender, FSoundID templateSound, FSoundID existing,
	bool fromSkin = false);
// The concrete sound of a template for the class and gender. A class
// without sounds uses the first class defined; a sound that cannot be heard
// is looked for in the class's male list, then in the first class's. The
// template itself when nothing serves.
FSoundID S_LookupPlayerSound(const char* soundClass, int gender, FSoundID templateSound);
// Marks for caching every sound of every gender list of the sound class
// (the first class defined when this one has no sounds; nothing when there
// is no class at all).
void S_MarkPlayerSounds(const char* soundClass);
// Puts the class table in name order once every class is known.
void S_ShrinkPlayerSoundLists();
// Forgets every class; the skin sounds stay remembered.
void S_ClearPlayerSounds();
// Forgets the skin sounds; a fresh start of the definitions calls it.
void S_ForgetSkinPlayerSounds();
// Defines the remembered skin sounds again after the definitions were
// reloaded.
void S_ReapplySkinPlayerSounds();
