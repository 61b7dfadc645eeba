#include "render/scene/shadow_map.h"

#include <cmath>

#include "console/cvars.h"
#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/hardware_settings.h"
#include "utility/stats.h"

glcycle_t IShadowMap::updateCycles;
int IShadowMap::lightsProcessed = 0;
int IShadowMap::lightsShadowmapped = 0;

namespace hwrenderer
{

double LevelAABBTree::RayTest(const TVector3<double>& rayStart3, const TVector3<double>& rayEnd3)
{
	const TVector2<double> rayStart(rayStart3.X, rayStart3.Y);
	const TVector2<double> rayEnd(rayEnd3.X, rayEnd3.Y);
	const TVector2<double> delta = rayEnd - rayStart;
	const double lengthSquared = delta.X * delta.X + delta.Y * delta.Y;
	if (lengthSquared < 1.0 || nodes.Size() == 0)
	{
		return 1.0;
	}
	const double normalDistance = rayStart.X * delta.Y - delta.X * rayStart.Y;

	// Subtrees deeper than the stack are skipped: their segments never block.
	constexpr int StackSize = 32;
	int stack[StackSize];
	int depth = 1;
	stack[0] = int(nodes.Size()) - 1;
	double hit = 1.0;
	while (depth > 0)
	{
		const int nodeIndex = stack[depth - 1];
		const AABBTreeNode& node = nodes[nodeIndex];
		if (!OverlapRayAABB(rayStart, rayEnd, node))
		{
			depth--;
		}
		else if (node.lineIndex != -1)
		{
			const double t = IntersectRayLine(rayStart, rayEnd, node.lineIndex, delta, normalDistance, lengthSquared);
			hit = std::min(hit, t);
			depth--;
		}
		else if (depth == StackSize)
		{
			depth--;
		}
		else
		{
			stack[depth - 1] = node.leftNode;
			stack[depth] = node.rightNode;
			depth++;
		}
	}
	return hit;
}

bool LevelAABBTree::OverlapRayAABB(const TVector2<double>& rayStart, const TVector2<double>& rayEnd,
	const AABBTreeNode& node)
{
	const TVector2<double> center((rayStart.X + rayEnd.X) * 0.5, (rayStart.Y + rayEnd.Y) * 0.5);
	const TVector2<double> halfRay = rayEnd - center;
	const TVector2<double> halfBox((double(node.right) - node.left) * 0.5, (double(node.bottom) - node.top) * 0.5);
	const TVector2<double> boxCenter((double(node.right) + node.left) * 0.5, (double(node.bottom) + node.top) * 0.5);
	const TVector2<double> offset = center - boxCenter;
	if (std::fabs(offset.X) > std::fabs(halfRay.X) + halfBox.X) return false;
	if (std::fabs(offset.Y) > std::fabs(halfRay.Y) + halfBox.Y) return false;
	if (std::fabs(offset.X * halfRay.Y - offset.Y * halfRay.X) >
		halfBox.X * std::fabs(halfRay.Y) + halfBox.Y * std::fabs(halfRay.X))
		return false;
	return true;
}

double LevelAABBTree::IntersectRayLine(const TVector2<double>& rayStart, const TVector2<double>& /*rayEnd*/,
	int segmentIndex, const TVector2<double>& rayDelta, double rayNormalDistance, double rayLengthSquared)
{
	if (segmentIndex < 0 || unsigned(segmentIndex) >= segments.Size())
	{
		return 1.0;
	}
	const AABBTreeSegment& segment = segments[segmentIndex];
	const TVector2<double> normal(rayDelta.Y, -rayDelta.X);
	const TVector2<double> point(segment.x, segment.y);
	const TVector2<double> direction(segment.dx, segment.dy);
	const double denominator = normal.X * direction.X + normal.Y * direction.Y;
	if (std::fabs(denominator) <= 1e-7)
	{
		return 1.0;
	}
	const double lineT = (rayNormalDistance - (normal.X * point.X + normal.Y * point.Y)) / denominator;
	if (lineT < 0.0 || lineT > 1.0)
	{
		return 1.0;
	}
	const TVector2<double> hitPoint = point + direction * lineT - rayStart;
	const double t = (rayDelta.X * hitPoint.X + rayDelta.Y * hitPoint.Y) / rayLengthSquared;
	return t > 0.0 ? t : 1.0;
}

TArray<int> LevelAABBTree::FindNodePath(unsigned segment, unsigned nodeIndex)
{
	TArray<int> path;
	if (nodeIndex >= nodes.Size() || segment >= segments.Size())
	{
		return path;
	}
	const AABBTreeNode& node = nodes[nodeIndex];
	const AABBTreeSegment& line = segments[segment];
	if (line.x < node.left || line.x > node.right || line.y < node.top || line.y > node.bottom)
	{
		return path;
	}
	if (node.lineIndex == -1)
	{
		path = FindNodePath(segment, unsigned(node.leftNode));
		if (path.Size() == 0)
		{
			path = FindNodePath(segment, unsigned(node.rightNode));
		}
		if (path.Size() != 0)
		{
			path.Push(int(nodeIndex));
		}
	}
	else if (unsigned(node.lineIndex) == segment)
	{
		path.Push(int(nodeIndex));
	}
	return path;
}

} // namespace hwrenderer

IShadowMap::~IShadowMap()
{
	Reset();
}

bool IShadowMap::ShadowTest(const TVector3<double>& lightPosition, const TVector3<double>& point)
{
	if (aabbTree != nullptr && gl_light_shadowmap)
	{
		return aabbTree->RayTest(lightPosition, point) >= 1.0;
	}
	return true;
}

bool IShadowMap::PerformUpdate()
{
	updateCycles.Reset();
	lightsProcessed = 0;
	lightsShadowmapped = 0;
	if (!collectLights)
	{
		return false;
	}
	// Stopped by the backend once the shadow map is drawn.
	updateCycles.Clock();
	UploadAABBTree();
	UploadLights();
	return true;
}

void IShadowMap::UploadAABBTree()
{
	if (aabbTree == nullptr || activeFrameBuffer == nullptr)
	{
		return;
	}
	if (newTree)
	{
		newTree = false;
		if (nodesBuffer == nullptr)
		{
			nodesBuffer = activeFrameBuffer->CreateDataBuffer(4, true, false);
		}
		if (nodesBuffer != nullptr)
		{
			nodesBuffer->SetData(aabbTree->nodes.Size() * sizeof(AABBTreeNode),
				aabbTree->nodes.Size() > 0 ? &aabbTree->nodes[0] : nullptr, BufferUsage_Static);
		}
		if (segmentsBuffer == nullptr)
		{
			segmentsBuffer = activeFrameBuffer->CreateDataBuffer(5, true, false);
		}
		if (segmentsBuffer != nullptr)
		{
			segmentsBuffer->SetData(aabbTree->segments.Size() * sizeof(AABBTreeSegment),
				aabbTree->segments.Size() > 0 ? &aabbTree->segments[0] : nullptr, BufferUsage_Static);
		}
		return;
	}
	if (!aabbTree->Update())
	{
		return;
	}
	const unsigned firstNode = unsigned(aabbTree->dynamicStartNode);
	const unsigned firstSegment = unsigned(aabbTree->dynamicStartSegment);
	if (nodesBuffer != nullptr && firstNode < aabbTree->nodes.Size())
	{
		nodesBuffer->SetSubData(firstNode * sizeof(AABBTreeNode),
			(aabbTree->nodes.Size() - firstNode) * sizeof(AABBTreeNode), &aabbTree->nodes[firstNode]);
	}
	if (segmentsBuffer != nullptr && firstSegment < aabbTree->segments.Size())
	{
		segmentsBuffer->SetSubData(firstSegment * sizeof(AABBTreeSegment),
			(aabbTree->segments.Size() - firstSegment) * sizeof(AABBTreeSegment), &aabbTree->segments[firstSegment]);
	}
}

void IShadowMap::UploadLights()
{
	lights.Resize(LightCount * 4);
	collectLights();
	if (lightListBuffer == nullptr && activeFrameBuffer != nullptr)
	{
		lightListBuffer = activeFrameBuffer->CreateDataBuffer(6, true, false);
	}
	if (lightListBuffer != nullptr)
	{
		lightListBuffer->SetData(lights.Size() * sizeof(float), &lights[0], BufferUsage_Stream);
	}
}

void IShadowMap::Reset()
{
	delete lightListBuffer;
	lightListBuffer = nullptr;
	delete nodesBuffer;
	nodesBuffer = nullptr;
	delete segmentsBuffer;
	segmentsBuffer = nullptr;
}

namespace
{

class Stat_shadowmap : public FStat
{
public:
	Stat_shadowmap() : FStat("shadowmap") {}
	FString GetStats() override
	{
		FString text;
		text.Format("upload=%04.2f ms  lights=%d  shadowmapped=%d", IShadowMap::updateCycles.TimeMS(),
			IShadowMap::lightsProcessed, IShadowMap::lightsShadowmapped);
		return text;
	}
};

Stat_shadowmap statShadowmap;

} // namespace
