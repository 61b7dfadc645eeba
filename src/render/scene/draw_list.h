#pragma once
// A list of draw items of one view and one kind (plain walls, masked flats,
// translucent items...). The traversal fills it with copies made in the
// frame's render-data arena; the scene passes draw it.

#include "utility/tarray.h"

class FRenderState;
struct HWDrawInfo;
struct HWFlat;
class HWSprite;
struct HWWall;

enum HWDrawItemType
{
	DrawType_WALL,
	DrawType_FLAT,
	DrawType_SPRITE,
};

// One entry of the drawing order: the kind and the index into that kind's
// array.
struct HWDrawItem
{
	HWDrawItemType rendertype;
	int index;
};

class HWDrawList
{
public:
	// Empties the list for the next view, keeping its storage.
	void Reset()
	{
		walls.Clear();
		flats.Clear();
		sprites.Clear();
		drawitems.Clear();
	}

	unsigned Size() const { return drawitems.Size(); }

	// An item in the frame's arena, appended to the list for the caller to
	// fill by copying.
	HWWall* NewWall();
	HWFlat* NewFlat();
	HWSprite* NewSprite();

	// Every item in collection order; translucent selects the translucent
	// drawing of each.
	void Draw(HWDrawInfo* di, FRenderState& state, bool translucent);
	void DrawWalls(HWDrawInfo* di, FRenderState& state, bool translucent);
	void DrawFlats(HWDrawInfo* di, FRenderState& state, bool translucent);
	void DoDraw(HWDrawInfo* di, FRenderState& state, bool translucent, int index);

	TArray<HWWall*> walls;
	TArray<HWFlat*> flats;
	TArray<HWSprite*> sprites;
	TArray<HWDrawItem> drawitems;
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
