#pragma once
// Whether the files a savegame was made with are loaded.

class FSerializer;
class FString;

// True when the resource files that the savegame's "Game WAD" and "Map WAD"
// name are loaded; missing (when given) receives what is missing, empty
// when nothing is.
bool G_CheckSaveGameWads(FSerializer& arc, FString* missing = nullptr);
