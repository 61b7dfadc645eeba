#pragma once
// Texture ids in saved data: by the texture's name and use type, since ids
// depend on the order the game data was loaded in.

#include "objects/serializer.h"

class FTextureID;

FSerializer& Serialize(FSerializer& arc, const char* key, FTextureID& value, FTextureID* defaultValue);
