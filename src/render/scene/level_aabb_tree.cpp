#include "render/scene/level_aabb_tree.h"

#include <algorithm>
#include <cfloat>

#include "level/level_locals.h"

namespace
{
AABBTreeNode BoxOfLine(const line_t& line)
{
	const float x1 = float(line.v1->fX()), y1 = float(line.v1->fY());
	const float x2 = float(line.v2->fX()), y2 = float(line.v2->fY());
	AABBTreeNode node{};
	node.left = std::min(x1, x2);
	node.right = std::max(x1, x2);
	node.top = std::min(y1, y2);
	node.bottom = std::max(y1, y2);
	return node;
}

bool SameSegment(const AABBTreeSegment& a, const AABBTreeSegment& b)
{
	return a.x == b.x && a.y == b.y && a.dx == b.dx && a.dy == b.dy;
}
}

DoomLevelAABBTree::DoomLevelAABBTree(FLevelLocals* level) : Level(level)
{
	TArray<TVector2<float>> centroids;
	centroids.Resize(level->lines.Size());
	for (unsigned i = 0; i < level->lines.Size(); i++)
	{
		const line_t& line = level->lines[i];
		const float x1 = float(line.v1->fX()), y1 = float(line.v1->fY());
		const float x2 = float(line.v2->fX()), y2 = float(line.v2->fY());
		centroids[i] = TVector2<float>((x1 + x2) * 0.5f, (y1 + y2) * 0.5f);
	}

	if (!GenerateTree(centroids, false))
	{
		return;
	}
	dynamicStartNode = int(nodes.Size());
	dynamicStartSegment = int(segments.Size());

	const int staticRoot = int(nodes.Size()) - 1;
	if (GenerateTree(centroids, true))
	{
		const int dynamicRoot = int(nodes.Size()) - 1;
		const AABBTreeNode& a = nodes[unsigned(staticRoot)];
		const AABBTreeNode& b = nodes[unsigned(dynamicRoot)];
		AABBTreeNode root{};
		root.left = std::min(a.left, b.left);
		root.top = std::min(a.top, b.top);
		root.right = std::max(a.right, b.right);
		root.bottom = std::max(a.bottom, b.bottom);
		root.leftNode = staticRoot;
		root.rightNode = dynamicRoot;
		root.lineIndex = -1;
		nodes.Push(root);
	}

	segments.Resize(MapLineIndices.Size());
	for (unsigned i = 0; i < MapLineIndices.Size(); i++)
	{
		segments[i] = SegmentOfLine(MapLineIndices[i]);
	}
}

AABBTreeSegment DoomLevelAABBTree::SegmentOfLine(int lineIndex) const
{
	const line_t& line = Level->lines[unsigned(lineIndex)];
	AABBTreeSegment segment;
	segment.x = float(line.v1->fX());
	segment.y = float(line.v1->fY());
	segment.dx = float(line.v2->fX()) - segment.x;
	segment.dy = float(line.v2->fY()) - segment.y;
	return segment;
}

bool DoomLevelAABBTree::GenerateTree(const TArray<TVector2<float>>& centroids, bool dynamic)
{
	TArray<int> taken;
	for (unsigned i = 0; i < Level->lines.Size(); i++)
	{
		const line_t& line = Level->lines[i];
		if (line.backsector != nullptr)
		{
			continue;
		}
		const bool polyobjectLine = line.sidedef[0] != nullptr && (line.sidedef[0]->Flags & WALLF_POLYOBJ) != 0;
		if (polyobjectLine != dynamic)
		{
			continue;
		}
		taken.Push(int(MapLineIndices.Push(int(i))));
	}
	if (taken.Size() == 0)
	{
		return false;
	}
	TArray<int> work;
	work.Resize(taken.Size() * 2);
	GenerateTreeNode(taken.Data(), int(taken.Size()), centroids, work.Data());
	return true;
}

int DoomLevelAABBTree::GenerateTreeNode(int* lines, int count, const TArray<TVector2<float>>& centroids, int* work)
{
	if (count == 0)
	{
		return -1;
	}

	AABBTreeNode node{};
	node.left = node.top = FLT_MAX;
	node.right = node.bottom = -FLT_MAX;
	TVector2<float> sum(0, 0);
	for (int i = 0; i < count; i++)
	{
		const int mapLine = MapLineIndices[unsigned(lines[i])];
		const line_t& line = Level->lines[unsigned(mapLine)];
		for (const vertex_t* vertex : { line.v1, line.v2 })
		{
			const float x = float(vertex->fX()), y = float(vertex->fY());
			node.left = std::min(node.left, x);
			node.right = std::max(node.right, x);
			node.top = std::min(node.top, y);
			node.bottom = std::max(node.bottom, y);
		}
		sum = sum + centroids[unsigned(mapLine)];
	}
	const TVector2<float> mean = sum * (1.0f / float(count));

	if (count == 1)
	{
		node.leftNode = node.rightNode = -1;
		node.lineIndex = lines[0];
		return int(nodes.Push(node));
	}

	// Splitting across the longer side first keeps the boxes square-ish,
	// which the ray tests prune best.
	const bool yFirst = node.bottom - node.top > node.right - node.left;
	int firstCount = 0, secondCount = 0;
	bool separated = false;
	for (int attempt = 0; attempt < 2 && !separated; attempt++)
	{
		const bool alongY = (attempt == 0) == yFirst;
		firstCount = secondCount = 0;
		for (int i = 0; i < count; i++)
		{
			const TVector2<float>& centroid = centroids[unsigned(MapLineIndices[unsigned(lines[i])])];
			const float side = alongY ? centroid.Y - mean.Y : centroid.X - mean.X;
			if (side >= 0)
			{
				work[firstCount++] = lines[i];
			}
			else
			{
				work[count + secondCount++] = lines[i];
			}
		}
		separated = firstCount != 0 && secondCount != 0;
	}
	if (separated)
	{
		std::copy(work, work + firstCount, lines);
		std::copy(work + count, work + count + secondCount, lines + firstCount);
	}
	else
	{
		// Lines sharing one centre: no plane parts them, so halve the list.
		firstCount = count / 2;
		secondCount = count - firstCount;
	}

	node.leftNode = GenerateTreeNode(lines, firstCount, centroids, work);
	node.rightNode = GenerateTreeNode(lines + firstCount, secondCount, centroids, work);
	node.lineIndex = -1;
	return int(nodes.Push(node));
}

bool DoomLevelAABBTree::Update()
{
	bool changed = false;
	for (unsigned i = unsigned(dynamicStartSegment); i < segments.Size(); i++)
	{
		const AABBTreeSegment current = SegmentOfLine(MapLineIndices[i]);
		if (SameSegment(current, segments[i]))
		{
			continue;
		}
		const TArray<int> path = FindNodePath(i, nodes.Size() - 1);
		if (path.Size() == 0)
		{
			continue;
		}
		AABBTreeNode& leaf = nodes[unsigned(path[0])];
		const AABBTreeNode box = BoxOfLine(Level->lines[unsigned(MapLineIndices[i])]);
		leaf.left = box.left;
		leaf.top = box.top;
		leaf.right = box.right;
		leaf.bottom = box.bottom;
		for (unsigned step = 1; step < path.Size(); step++)
		{
			AABBTreeNode& node = nodes[unsigned(path[step])];
			const AABBTreeNode& a = nodes[unsigned(node.leftNode)];
			const AABBTreeNode& b = nodes[unsigned(node.rightNode)];
			node.left = std::min(a.left, b.left);
			node.top = std::min(a.top, b.top);
			node.right = std::max(a.right, b.right);
			node.bottom = std::max(a.bottom, b.bottom);
		}
		segments[i] = current;
		changed = true;
	}
	return changed;
}
