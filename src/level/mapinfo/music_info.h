#pragma once
// MUSINFO: per map, the songs that map scripts and music-changer things pick
// by number, stored in the maps' MAPINFO records.

// Reads every MUSINFO lump in load order into the level records.
void S_ParseMusInfo();
// Reads one MUSINFO lump.
void S_ReadMusInfo(int lump);
