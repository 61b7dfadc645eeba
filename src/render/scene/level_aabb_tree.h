#pragma once
// The bounding-box tree over a level's one-sided lines that the shadow maps
// test light rays against. Polyobject lines, which move, form a subtree of
// their own under the root, whose boxes Update refreshes.

#include "render/scene/shadow_map.h"

struct FLevelLocals;

class DoomLevelAABBTree : public hwrenderer::LevelAABBTree
{
public:
	explicit DoomLevelAABBTree(FLevelLocals* level);
	// True when a moved line changed any box.
	bool Update() override;

	// The level line of each tree segment, in the same order.
	TArray<int> MapLineIndices;
	FLevelLocals* Level;

private:
	// Takes the static (or, with dynamic, the polyobject) lines and builds
	// their subtree; false when there is none.
	bool GenerateTree(const TArray<TVector2<float>>& centroids, bool dynamic);
	// The node over the lines (tree segment indices; rewritten in place);
	// -1 for none.
	int GenerateTreeNode(int* lines, int count, const TArray<TVector2<float>>& centroids, int* work);
	// The segment of a level line from its vertices as they are now.
	AABBTreeSegment SegmentOfLine(int lineIndex) const;
};
