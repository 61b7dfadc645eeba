// Extraction into the level object's map arrays.

#include "level/level_locals.h"
#include "level/nodes/node_builder.h"

void FNodeBuilder::Extract(FLevelLocals& level)
{
	Extract(level.vertexes, level.subsectors, level.nodes, level.segs, level.lines, level.sides);
}
