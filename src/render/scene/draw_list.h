#pragma once
// A list of draw items of one view and one kind (plain walls, masked flats,
// translucent items...). The traversal fills it with copies made in the
// frame's render-data arena; the scene passes draw it, the opaque lists in
// collection order or grouped by texture, the translucent list sorted back
// to front through a tree of the planes and walls it holds.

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

// A node of the translucent sort tree. left holds what lies farther from
// the viewer than the node's item, right what lies closer, equal the
// items drawn with it; next chains the nodes still to be sorted.
struct SortNode
{
	int itemindex;
	SortNode* parent;
	SortNode* next;
	SortNode* left;
	SortNode* equal;
	SortNode* right;

	void UnlinkFromChain();
	void Link(SortNode** head);
	void AddToEqual(SortNode* node);
	void AddToLeft(SortNode* node);
	void AddToRight(SortNode* node);
};

// The nodes of every list's sort, made once and reused frame after frame.
class StaticSortNodeArray
{
public:
	~StaticSortNodeArray();
	SortNode* GetNew();
	unsigned Size() const { return usecount; }
	void Release(unsigned first) { usecount = first; }
	SortNode* operator[](unsigned index) { return nodes[index]; }

private:
	TArray<SortNode*> nodes;
	unsigned usecount = 0;
};

extern StaticSortNodeArray SortNodes;

class HWDrawList
{
public:
	// Empties the list for the next view, keeping its storage, and gives its
	// sort nodes back to the pool.
	void Reset();

	unsigned Size() const { return drawitems.Size(); }

	// An item in the frame's arena, appended to the list for the caller to
	// fill by copying.
	HWWall* NewWall();
	HWFlat* NewFlat();
	HWSprite* NewSprite();

	// Group the opaque items by texture.
	void SortWalls();
	void SortFlats();

	// The translucent sort.
	void Sort(HWDrawInfo* di);
	void MakeSortList();
	SortNode* DoSort(HWDrawInfo* di, SortNode* head);
	SortNode* FindSortPlane(SortNode* head);
	SortNode* FindSortWall(SortNode* head);
	void SortPlaneIntoPlane(SortNode* head, SortNode* sort);
	void SortWallIntoPlane(HWDrawInfo* di, SortNode* head, SortNode* sort);
	void SortSpriteIntoPlane(SortNode* head, SortNode* sort);
	void SortWallIntoWall(HWDrawInfo* di, SortNode* head, SortNode* sort);
	void SortSpriteIntoWall(HWDrawInfo* di, SortNode* head, SortNode* sort);
	SortNode* SortSpriteList(SortNode* head);

	// Every item in collection order; translucent selects the translucent
	// drawing of each.
	void Draw(HWDrawInfo* di, FRenderState& state, bool translucent);
	void DrawWalls(HWDrawInfo* di, FRenderState& state, bool translucent);
	void DrawFlats(HWDrawInfo* di, FRenderState& state, bool translucent);
	void DoDraw(HWDrawInfo* di, FRenderState& state, bool translucent, int index);
	// The translucent list back to front, sorting it first when needed.
	void DrawSorted(HWDrawInfo* di, FRenderState& state);
	void DrawSorted(HWDrawInfo* di, FRenderState& state, SortNode* head);

	TArray<HWWall*> walls;
	TArray<HWFlat*> flats;
	TArray<HWSprite*> sprites;
	TArray<HWDrawItem> drawitems;
	// This list's first node in the pool.
	int SortNodeStart = -1;
	// The view's eye height when the list was sorted.
	float SortZ = 0;
	SortNode* sorted = nullptr;
	// Sprites of equal depth draw in descending spawn order.
	bool reverseSort = false;

private:
	// A copy of the item at the end of the list, with a node of its own.
	SortNode* CopyItem(const HWDrawItem& item);
	HWWall* WallOf(SortNode* node) { return walls[unsigned(drawitems[unsigned(node->itemindex)].index)]; }
	HWFlat* FlatOf(SortNode* node) { return flats[unsigned(drawitems[unsigned(node->itemindex)].index)]; }
	HWSprite* SpriteOf(SortNode* node) { return sprites[unsigned(drawitems[unsigned(node->itemindex)].index)]; }
	HWDrawItemType KindOf(SortNode* node) const { return drawitems[unsigned(node->itemindex)].rendertype; }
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
