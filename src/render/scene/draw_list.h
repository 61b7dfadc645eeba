#pragma once
// A list of draw items of one view and one kind (plain walls, masked flats,
// translucent items...). The traversal fills it; the scene passes draw it.

#include "utility/tarray.h"

class HWDrawList
{
public:
	// Empties the list for the next view, keeping its storage.
	void Reset() { drawItems.Clear(); }

	unsigned Size() const { return drawItems.Size(); }

	// The items, copied into the frame's render-data arena, in drawing order.
	TArray<void*> drawItems;
};

// Index of a draw list in a view.
enum EDrawListKind
{
	DrawList_PlainWalls,
	DrawList_PlainFlats,
	DrawList_MaskedWalls,
	DrawList_MaskedFlats,
	DrawList_MaskedWallsOffset,
	DrawList_Models,
	DrawList_Translucent,
	DrawList_TranslucentBorder,
	DrawList_Count,
};
