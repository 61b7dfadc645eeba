#pragma once
// The map elements in a level document. A loaded map is always rebuilt from
// its lumps before a document is read, so each element is written as its
// difference from the element as loaded: a key equal to the loaded value is
// left out, and an absent key keeps the loaded value.

#include "level/level_document.h"
#include "level/level_locals.h"
#include "objects/serializer.h"

struct ReverbContainer;

FSerializer& Serialize(FSerializer& arc, const char* key, TextureManipulation& value, TextureManipulation* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, side_t::part& value, side_t::part* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, side_t& value, side_t* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, line_t& value, line_t* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, secplane_t& value, secplane_t* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, sector_t::splane& value, sector_t::splane* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FColormap& value, FColormap* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FLinkedSector& value, FLinkedSector* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, sector_t& value, sector_t* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FLinePortal& value, FLinePortal* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FSectorPortal& value, FSectorPortal* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FPolyObj& value, FPolyObj* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, zone_t& value, zone_t* defaultValue);
// Written as the environment's id (0 for none), read back by id.
FSerializer& Serialize(FSerializer& arc, const char* key, ReverbContainer*& value, ReverbContainer** defaultValue);
