// Dynamic lights as the scene uses them: the 16-float records of surfaces
// and models, the side test of a surface, and the summed light of a sprite.

#include "render/scene/sprite_fixture.h"

#include <cmath>

#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "render/scene/sprite_lights.h"
#include "render/scene/surface_lights.h"

namespace
{

FDynamicLight MakeLight(double x, double y, double z, double radius, uint32_t flags = 0, int r = 255, int g = 255,
	int b = 255)
{
	FDynamicLight light;
	light.Pos = TVector3<double>(x, y, z);
	light.intensity = float(radius);
	light.active = true;
	light.lightFlags = flags;
	light.colorArgs[0] = r;
	light.colorArgs[1] = g;
	light.colorArgs[2] = b;
	return light;
}

const float* Record(const FDynLightData& data, int list, unsigned index = 0)
{
	return &data.arrays[list][index * LightRecordSize];
}

TEST(SurfaceLightsTest, RecordsByKindWithoutShadowMap)
{
	DFrameBuffer* saved = activeFrameBuffer;
	activeFrameBuffer = nullptr;
	struct Case
	{
		uint32_t flags;
		int list;
		float rgb[3];
		float shadowSlot;
	};
	const Case cases[] = {
		{0, 0, {1, 0, 0}, 1025},
		{LF_ATTENUATE, 0, {1, 0, 0}, -1025},
		{LF_SUBTRACTIVE, 1, {0, 1, 1}, 1025},
		{LF_ADDITIVE, 2, {0.2f, 0, 0}, 1025},
	};
	for (const Case& c : cases)
	{
		FDynLightData data;
		FDynamicLight light = MakeLight(10, 20, 30, 50, c.flags, 255, 0, 0);
		AddLightToList(data, 0, &light, false);
		ASSERT_EQ(data.arrays[c.list].Size(), unsigned(LightRecordSize)) << c.flags;
		const float* record = Record(data, c.list);
		EXPECT_FLOAT_EQ(record[0], 10.f);
		EXPECT_FLOAT_EQ(record[1], 30.f) << "height second";
		EXPECT_FLOAT_EQ(record[2], 20.f);
		EXPECT_FLOAT_EQ(record[3], 100.f) << "twice the radius";
		for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(record[4 + i], c.rgb[i]) << c.flags << " " << i;
		EXPECT_FLOAT_EQ(record[7], c.shadowSlot) << c.flags;
		EXPECT_FLOAT_EQ(record[11], 0.f) << "a point light";
	}
	FDynLightData forced;
	FDynamicLight light = MakeLight(0, 0, 0, 10);
	AddLightToList(forced, 0, &light, true);
	EXPECT_FLOAT_EQ(Record(forced, 0)[7], -1025.f);
	activeFrameBuffer = saved;
}

TEST(SurfaceLightsTest, GetLightChecksRadiusAndSide)
{
	// The plane x = 0 facing +x, in (x, z, y, distance) order.
	const float plane[4] = {1, 0, 0, 0};
	struct Case
	{
		double x;
		bool active;
		bool checkSide;
		bool added;
	};
	const Case cases[] = {
		{0, true, true, true},      // on the plane: d = 0 passes the side test
		{-5, true, true, false},    // behind
		{-5, true, false, true},    // behind, no side test
		{30, true, true, false},    // beyond the radius (2 × 10)
		{5, false, true, false},    // switched off: radius 0
	};
	for (const Case& c : cases)
	{
		FDynLightData data;
		FDynamicLight light = MakeLight(c.x, 0, 0, 10);
		light.active = c.active;
		EXPECT_EQ(GetLight(data, 0, plane, &light, c.checkSide), c.added) << c.x << " " << c.active;
		EXPECT_EQ(data.arrays[0].Size(), c.added ? unsigned(LightRecordSize) : 0u);
	}
}

TEST(SpriteLightTest, PointSumByKind)
{
	HWDrawInfo di;
	// Half the reach away: frac 0.5.
	struct Case
	{
		uint32_t flags;
		bool active;
		float rgb[3];
	};
	const Case cases[] = {
		{0, true, {0.5f, 0, 0}},
		{LF_SUBTRACTIVE, true, {0, -0.5f, -0.5f}},
		{LF_ADDITIVE, true, {0.5f, 0, 0}},
		{0, false, {0, 0, 0}},
	};
	for (const Case& c : cases)
	{
		FDynamicLight light = MakeLight(10, 0, 0, 10, c.flags, 255, 0, 0);
		light.active = c.active;
		FLightNode node;
		node.lightsource = &light;
		float out[3] = {9, 9, 9};
		di.GetDynSpriteLight(nullptr, 0, 0, 0, &node, 0, out);
		for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], c.rgb[i], 1e-6) << c.flags << " " << i;
	}
}

class ModelLightTest : public spritetest::SpriteFixture
{
};

TEST_F(ModelLightTest, ModelBlockHasEveryTouchingLightAttenuated)
{
	AActor* thing = Thing(512, 512);
	FSection* section = thing->subsector != nullptr ? static_cast<FSection*>(thing->subsector->section) : nullptr;
	ASSERT_NE(section, nullptr);
	FDynamicLight near = MakeLight(540, 512, 28, 20);
	FDynamicLight far = MakeLight(900, 900, 28, 20);
	FLightNode farNode;
	farNode.lightsource = &far;
	FLightNode nearNode;
	nearNode.lightsource = &near;
	nearNode.nextLight = &farNode;
	FLightNode* savedHead = section->lighthead;
	section->lighthead = &nearNode;

	FDynLightData data;
	data.arrays[2].Push(1.f);
	hw_GetDynModelLight(thing, data);
	EXPECT_EQ(data.arrays[2].Size(), 0u) << "emptied first";
	ASSERT_EQ(data.arrays[0].Size(), unsigned(LightRecordSize)) << "only the light within reach";
	EXPECT_LT(Record(data, 0)[7], 0.f);
	EXPECT_FLOAT_EQ(Record(data, 0)[0], 540.f);

	section->lighthead = savedHead;
}

TEST_F(ModelLightTest, ALightLinksWhatItReachesAndRelinksOnlyWhenItMovesAcross)
{
	AActor* thing = Thing(512, 512);
	int args[5] = {255, 255, 255, 64, 0};
	FDynamicLight* light = FDynamicLight::Create(level, thing);
	light->argsRef = args;
	light->Activate();
	light->UpdateLocation();
	auto* section = static_cast<FSection*>(thing->subsector->section);
	ASSERT_NE(section, nullptr);
	auto holds = [light](FLightNode* head) {
		for (FLightNode* node = head; node != nullptr; node = node->nextLight)
			if (node->lightsource == light) return true;
		return false;
	};
	EXPECT_TRUE(holds(section->lighthead));
	EXPECT_EQ(light->touchingSides, nullptr) << "the walls lie beyond its reach of 128";

	// Rising alone does not relink: the links taken away stay away.
	light->UnlinkLight();
	thing->pos.Z = 20;
	light->UpdateLocation();
	EXPECT_EQ(light->touchingSections, nullptr);
	EXPECT_EQ(light->Pos.Z, 20);

	// Near the east wall the light touches its side, from the front.
	thing->pos.X = 900;
	light->UpdateLocation();
	EXPECT_TRUE(holds(section->lighthead));
	ASSERT_NE(light->touchingSides, nullptr);
	auto* side = static_cast<side_t*>(light->touchingSides->targ);
	EXPECT_TRUE(holds(side->lighthead));
	EXPECT_EQ(light->touchingSides->nextTarget, nullptr) << "only the east wall is within reach";
	EXPECT_FALSE(light->castsShadows) << "no one-sided wall was seen from behind";

	light->UnlinkLight();
	EXPECT_FALSE(holds(section->lighthead));
	EXPECT_FALSE(holds(side->lighthead));
	light->ReleaseLight();
}

} // namespace
