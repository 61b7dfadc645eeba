#include <gtest/gtest.h>

#include "level/dynamic_light.h"

namespace
{

// Each node sits in the light's list and in its element's list at once.
int CountElementNodes(FLightNode* head)
{
	int count = 0;
	for (FLightNode* node = head; node != nullptr; node = node->nextLight) count++;
	return count;
}

int CountLightNodes(FLightNode* head)
{
	int count = 0;
	for (FLightNode* node = head; node != nullptr; node = node->nextTarget) count++;
	return count;
}

} // namespace

TEST(LightNodes, ALightKeepsOneNodePerElementAndRemovalUnlinksBothLists)
{
	int wall = 0, floor = 0;
	FLightNode* wallHead = nullptr;
	FLightNode* floorHead = nullptr;
	FLightNode* lightHead = nullptr;
	auto* light = reinterpret_cast<FDynamicLight*>(&wall);

	AddLightNode(&wallHead, &wall, light, lightHead);
	AddLightNode(&floorHead, &floor, light, lightHead);
	AddLightNode(&wallHead, &wall, light, lightHead);
	EXPECT_EQ(CountLightNodes(lightHead), 2);
	EXPECT_EQ(CountElementNodes(wallHead), 1);
	EXPECT_EQ(CountElementNodes(floorHead), 1);

	RemoveLightNode(wallHead);
	EXPECT_EQ(wallHead, nullptr);
	ASSERT_EQ(CountLightNodes(lightHead), 1);
	EXPECT_EQ(lightHead->targ, &floor);
	RemoveLightNode(lightHead);
	EXPECT_EQ(lightHead, nullptr);
	EXPECT_EQ(floorHead, nullptr);
}

TEST(LightNodes, ANodeLetGoOfIsTheNextOneLinked)
{
	// A light swinging across the edge of a side's reach gains and loses its
	// node every tic: the node must come back rather than be allocated anew.
	int wall = 0;
	FLightNode* wallHead = nullptr;
	FLightNode* lightHead = nullptr;
	auto* light = reinterpret_cast<FDynamicLight*>(&wall);
	AddLightNode(&wallHead, &wall, light, lightHead);
	FLightNode* first = lightHead;
	for (int swing = 0; swing < 3; swing++)
	{
		RemoveLightNode(lightHead);
		AddLightNode(&wallHead, &wall, light, lightHead);
		EXPECT_EQ(lightHead, first);
		EXPECT_EQ(wallHead, first);
		EXPECT_EQ(first->lightsource, light);
		EXPECT_EQ(first->nextTarget, nullptr);
		EXPECT_EQ(first->nextLight, nullptr);
	}
	RemoveLightNode(lightHead);
}
