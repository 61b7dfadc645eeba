#pragma once
// FraggleScript map scripts: the script text of a map (in its header lump)
// is read when the map loads and prepared once its things are spawned.

struct FLevelLocals;
class MapData;

void T_LoadScripts(FLevelLocals* level, MapData* map);
void T_PreprocessScripts(FLevelLocals* level);
