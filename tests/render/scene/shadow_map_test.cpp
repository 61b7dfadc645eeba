// The shadow map's tree: rays against segments, the depth limit of the
// search, the node paths the level's refit uses, and what is uploaded.

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/recording_backend.h"
#include "render/scene/shadow_map.h"
#include "support/print_capture.h"
#include "utility/stats.h"

using scenetest::ActiveDevice;
using scenetest::RecordingFrameBuffer;

namespace
{

// A tree built by hand: leaves for the given segments under a chain of
// inner nodes, the root last.
class HandBuiltTree : public hwrenderer::LevelAABBTree
{
public:
	bool Update() override
	{
		updates++;
		return changed;
	}

	int AddLeaf(float x, float y, float dx, float dy)
	{
		segments.Push({x, y, dx, dy});
		AABBTreeNode leaf = {std::min(x, x + dx), std::min(y, y + dy), std::max(x, x + dx), std::max(y, y + dy), -1,
			-1, int(segments.Size()) - 1, 0};
		nodes.Push(leaf);
		return int(nodes.Size()) - 1;
	}
	int AddInner(int left, int right)
	{
		const AABBTreeNode& a = nodes[left];
		const AABBTreeNode& b = nodes[right];
		AABBTreeNode inner = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
			std::max(a.bottom, b.bottom), left, right, -1, 0};
		nodes.Push(inner);
		return int(nodes.Size()) - 1;
	}

	bool changed = false;
	int updates = 0;
};

} // namespace

TEST(ShadowMapTree, RaysAgainstAWall)
{
	HandBuiltTree tree;
	// A wall across x = 50 from y = -100 to 100, and one far away.
	const int wall = tree.AddLeaf(50, -100, 0, 200);
	const int far = tree.AddLeaf(1000, 1000, 10, 0);
	tree.AddInner(wall, far);

	EXPECT_DOUBLE_EQ(tree.RayTest({0, 0, 0}, {100, 0, 0}), 0.5);
	EXPECT_EQ(tree.RayTest({0, 0, 0}, {40, 0, 0}), 1.0);
	// Shorter than one map unit: never blocked.
	EXPECT_EQ(tree.RayTest({49.8, 0, 0}, {50.3, 0, 0}), 1.0);
	// A hit at the very start of the ray does not count.
	EXPECT_EQ(tree.RayTest({50, 0, 0}, {100, 0, 0}), 1.0);

	const TArray<int> path = tree.FindNodePath(0, 2);
	ASSERT_EQ(path.Size(), 2u);
	EXPECT_EQ(path[0], wall);
	EXPECT_EQ(path[1], 2);
	EXPECT_EQ(tree.FindNodePath(1, unsigned(wall)).Size(), 0u);
}

TEST(ShadowMapTree, SegmentsBelowTheStackDepthNeverBlock)
{
	HandBuiltTree tree;
	// A chain: each inner node holds a far leaf on its left and the rest of
	// the chain on its right; the blocking wall sits at the given depth.
	auto chainWithWallAt = [](HandBuiltTree& chain, int depth) {
		int below = chain.AddLeaf(50, -100, 0, 200);
		for (int level = 0; level < depth; level++)
		{
			const int side = chain.AddLeaf(-500, -500 - level, 1, 0);
			below = chain.AddInner(side, below);
		}
	};
	chainWithWallAt(tree, 20);
	EXPECT_DOUBLE_EQ(tree.RayTest({0, 0, 0}, {100, 0, 0}), 0.5);

	HandBuiltTree deep;
	chainWithWallAt(deep, 40);
	EXPECT_EQ(deep.RayTest({0, 0, 0}, {100, 0, 0}), 1.0);
}

TEST(ShadowMap, TestsUploadsAndTheStatisticsPage)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	IShadowMap shadowMap;
	HandBuiltTree tree;
	const int wall = tree.AddLeaf(50, -100, 0, 200);
	tree.AddInner(wall, tree.AddLeaf(1000, 1000, 10, 0));
	tree.dynamicStartNode = 1;
	tree.dynamicStartSegment = 1;

	gl_light_shadowmap = false;
	EXPECT_TRUE(shadowMap.ShadowTest({0, 0, 0}, {100, 0, 0}));
	gl_light_shadowmap = true;
	EXPECT_TRUE(shadowMap.ShadowTest({0, 0, 0}, {100, 0, 0}));
	shadowMap.aabbTree = &tree;
	shadowMap.newTree = true;
	EXPECT_FALSE(shadowMap.ShadowTest({0, 0, 0}, {100, 0, 0}));
	EXPECT_TRUE(shadowMap.ShadowTest({0, 0, 0}, {40, 0, 0}));
	gl_light_shadowmap = false;

	// No light collector: nothing to draw, nothing uploaded.
	EXPECT_FALSE(shadowMap.PerformUpdate());
	EXPECT_EQ(device.log.events.size(), 0u);

	int collected = 0;
	shadowMap.collectLights = [&] {
		collected++;
		shadowMap.lights[0] = 7;
		IShadowMap::lightsProcessed = 3;
	};
	EXPECT_TRUE(shadowMap.PerformUpdate());
	IShadowMap::updateCycles.Unclock();
	EXPECT_EQ(collected, 1);
	EXPECT_FALSE(shadowMap.newTree);
	EXPECT_EQ(device.log.Count("SetData", shadowMap.nodesBuffer), 1);
	EXPECT_EQ(device.log.Count("SetData", shadowMap.segmentsBuffer), 1);
	EXPECT_EQ(device.log.Count("SetData", shadowMap.lightListBuffer), 1);
	EXPECT_EQ(dynamic_cast<scenetest::RecordingBuffer*>(shadowMap.lightListBuffer)->Size(), 16384u);
	EXPECT_EQ(tree.updates, 0);

	// An unchanged tree uploads nothing of itself.
	EXPECT_TRUE(shadowMap.PerformUpdate());
	EXPECT_EQ(tree.updates, 1);
	EXPECT_EQ(device.log.Count("SetData", shadowMap.nodesBuffer), 1);
	EXPECT_EQ(device.log.Count("SetSubData"), 0);

	tree.changed = true;
	EXPECT_TRUE(shadowMap.PerformUpdate());
	EXPECT_EQ(device.log.Count("SetSubData", shadowMap.nodesBuffer), 1);
	EXPECT_EQ(device.log.events.back().operation, "SetData");

	FStat* page = FStat::FindStat("shadowmap");
	ASSERT_NE(page, nullptr);
	EXPECT_NE(page->GetStats().IndexOf("  lights=3  shadowmapped=0"), -1) << page->GetStats().GetChars();

	shadowMap.Reset();
	EXPECT_EQ(shadowMap.nodesBuffer, nullptr);
	EXPECT_EQ(device.log.Count("delete"), 3);
}
