#pragma once
// Shadows of dynamic lights: a bounding-box tree over the level's line
// segments answers on the CPU whether a wall blocks the path from a light to
// a point, and is uploaded with the list of shadow-casting lights for the
// backends to draw one-dimensional shadow maps from.

#include <cstdint>
#include <functional>

#include "utility/cycle_timer.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class IDataBuffer;

struct AABBTreeNode
{
	float left, top, right, bottom;
	int32_t leftNode;
	int32_t rightNode;
	// The segment of a leaf; -1 for an inner node.
	int32_t lineIndex;
	int32_t padding;
};
static_assert(sizeof(AABBTreeNode) == 32, "tree nodes are read by the shaders as 32-byte records");

struct AABBTreeSegment
{
	float x, y;
	float dx, dy;
};
static_assert(sizeof(AABBTreeSegment) == 16, "tree segments are read by the shaders as 16-byte records");

namespace hwrenderer
{

// Built for a level by the scene front end; the root is the last node and
// the part that moves with the level's geometry lies at the end.
class LevelAABBTree
{
public:
	virtual ~LevelAABBTree() = default;
	// True when the dynamic part changed.
	virtual bool Update() = 0;

	// The fraction along the ray of the first blocking segment; 1 when none.
	double RayTest(const TVector3<double>& rayStart, const TVector3<double>& rayEnd);
	// The nodes from the leaf holding the segment up to the node, leaf first;
	// empty when the segment is not below it.
	TArray<int> FindNodePath(unsigned segment, unsigned node);

	TArray<AABBTreeNode> nodes;
	TArray<AABBTreeSegment> segments;
	int dynamicStartNode = 0;
	int dynamicStartSegment = 0;

protected:
	bool OverlapRayAABB(const TVector2<double>& rayStart, const TVector2<double>& rayEnd, const AABBTreeNode& node);
	double IntersectRayLine(const TVector2<double>& rayStart, const TVector2<double>& rayEnd, int segmentIndex,
		const TVector2<double>& rayDelta, double rayNormalDistance, double rayLengthSquared);
};

} // namespace hwrenderer

class IShadowMap
{
public:
	IShadowMap() = default;
	virtual ~IShadowMap();
	IShadowMap(const IShadowMap&) = delete;
	IShadowMap& operator=(const IShadowMap&) = delete;

	// True when the point is lit.
	bool ShadowTest(const TVector3<double>& lightPosition, const TVector3<double>& point);
	// This frame's GPU data; true when shadow maps are to be drawn.
	bool PerformUpdate();
	void UploadAABBTree();
	void UploadLights();
	void Reset();

	static constexpr int LightCount = 1024;

	TArray<float> lights;
	hwrenderer::LevelAABBTree* aabbTree = nullptr;
	bool newTree = false;
	IDataBuffer* lightListBuffer = nullptr;
	IDataBuffer* nodesBuffer = nullptr;
	IDataBuffer* segmentsBuffer = nullptr;
	std::function<void()> collectLights;

	static glcycle_t updateCycles;
	static int lightsProcessed;
	static int lightsShadowmapped;
};
