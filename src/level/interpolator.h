#pragma once
// The level's running interpolations: the floors, ceilings, wall textures
// and polyobjects that move this tic, which the renderer draws between their
// old and new positions. The list is chained through its entries; the level
// marks its head for the collector.

class DThinker;

struct FInterpolator
{
	DThinker* Head = nullptr;
	int count = 0;

	int CountInterpolations() const { return count; }
};
