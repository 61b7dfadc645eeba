#pragma once
// Level post-processors: script classes derived from LevelPostProcessor fix
// maps that compatibility options cannot (a moved vertex, a flipped line, a
// missing tag, an extra thing). Each class's Apply (checksum name, map name)
// runs once per map load, after the geometry and the map things are read and
// before nodes, blockmap and thing spawning, through the natives of this
// class.

#include "objects/object.h"

struct FLevelLocals;
class MapLoader;

class DLevelPostProcessor : public DObject
{
	DECLARE_CLASS(DLevelPostProcessor, DObject)
public:
	// The load in progress; scripts do not see it.
	MapLoader* loader = nullptr;
	// Script field "Level".
	FLevelLocals* Level = nullptr;
};
