#pragma once
// Sounds, textures, colours and fonts belong to subsystems above the object
// runtime, yet scripts hold them as values (numbers or pointers), and
// savegames and string casts need what those values name. Each owning
// subsystem fills its part of this table at start-up. Unset, a value names
// nothing: a sound or texture id has no name and a name finds no id, a colour
// string reads as black, a font pointer saves as no font and a name finds none.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"

class FFont;
class FSerializer;

struct ScriptResourceCallbacks
{
	// Sounds, from the sound engine: the name of an id (NAME_None outside the
	// table), the id of a name (0 when unknown) and the size of the table.
	FName (*SoundName)(int id) = nullptr;
	int (*FindSound)(const char* name) = nullptr;
	int (*NumSounds)() = nullptr;

	// Textures, from the texture manager.
	// Saves or restores a texture id the way the texture serializer does;
	// reading leaves index alone when the key is absent.
	void (*SerializeTexture)(FSerializer& arc, const char* key, int& index) = nullptr;
	// The name a string cast shows for the id's texture; false when the id has
	// none.
	bool (*TextureName)(int index, FString& name) = nullptr;
	// Map keys of type TextureID are saved as "name:usetype" text (the map
	// keeps "invalid" and "null" for itself). TextureKeyText is false when the
	// id has no texture, TextureKeyFromText when the text is not of that form.
	bool (*TextureKeyText)(int index, FString& text) = nullptr;
	bool (*TextureKeyFromText)(const FString& text, uint32_t& key) = nullptr;

	// Fonts, from the 2D drawer: fonts are rebuilt from the game data, so a
	// font pointer is saved by the font's name.
	FName (*FontName)(const FFont* font) = nullptr;
	FFont* (*FindFont)(const char* name) = nullptr;
};

extern ScriptResourceCallbacks ScriptResourceHooks;

// The table's entries with their unset answers.
FName ScriptSoundName(int id);
int ScriptFindSound(const char* name);
int ScriptNumSounds();
