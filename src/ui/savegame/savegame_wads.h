#pragma once
// Whether the files a savegame was made with are loaded.

class FSerializer;

// True when the resource files that the savegame's "Game WAD" and "Map WAD"
// name are loaded; printwarn prints what is missing.
bool G_CheckSaveGameWads(FSerializer& arc, bool printwarn);
