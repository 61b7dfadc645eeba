#pragma once
// FraggleScript map scripts: the script text of a map (in its header lump)
// is read when the map loads and prepared once its things are spawned.

class AActor;
struct FLevelLocals;
class MapData;

void T_LoadScripts(FLevelLocals* level, MapData* map);
void T_PreprocessScripts(FLevelLocals* level);
// Registers the actor spawned for the next map thing (null keeps the
// numbering) with the level's FraggleScript thinker, when it has one.
void T_AddSpawnedThing(FLevelLocals* level, AActor* actor);
