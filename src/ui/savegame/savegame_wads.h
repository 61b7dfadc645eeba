#pragma once
// Whether the files a savegame was made with are loaded.

class FSerializer;
class FString;

// True when the resource files that the savegame's "Game WAD" and "Map WAD"
// name are loaded; printwarn prints what is missing, and missing (when
// given) receives that text, empty when nothing is.
bool G_CheckSaveGameWads(FSerializer& arc, bool printwarn, FString* missing = nullptr);
