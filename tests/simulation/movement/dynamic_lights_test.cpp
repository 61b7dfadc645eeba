// Dynamic lights of actors: how each light type changes its intensity from
// tic to tic, where a light sits against floors, which lights an actor gets
// from its own definitions, its class and its state, and the script
// operations that give and take them.

#include <gtest/gtest.h>

#include <set>

#include "level/level_locals.h"
#include "simulation/movement/dynamic_lights.h"
#include "simulation/movement/movement_actors.h"
#include "world/actor_info.h"
#include "world/light_defaults.h"
#include "world/state_lights.h"
#include "world/states.h"

using movementtest::MoverTest;

namespace
{

class DynamicLightTest : public MoverTest
{
protected:
	void SetUp() override
	{
		MoverTest::SetUp();
		map.AddSector(0, 128);
		map.Box(0, 0, 1024, 1024, 0);
		map.Finish();
		map.level.sectors[0].lightlevel = 200;
		holder = Put(map, 512, 512);
		state.sprite = 3;
		holder->curstate = &state;
		savedDefinitions = LightDefinitions;
	}

	void TearDown() override
	{
		LightDefinitions = savedDefinitions;
		ActorInfo(thingClass)->LightAssociations.Clear();
		map.level.ClearLevelData(false);
		MoverTest::TearDown();
	}

	// A light on the holder with its own arguments.
	FDynamicLight* Light(int type, int intensity, int secondary, double param = 0)
	{
		args[LIGHT_INTENSITY] = intensity;
		args[LIGHT_SECONDARY_INTENSITY] = secondary;
		FDynamicLight* light = FDynamicLight::Create(&map.level, holder);
		light->argsRef = args;
		light->lighttype = uint8_t(type);
		light->typeParam = param;
		light->Activate();
		light->UpdateLocation();
		return light;
	}

	testsupport::LevelBuilder map;
	AActor* holder = nullptr;
	FState state {};
	int args[5] = { 255, 128, 0, 0, 0 };
	TArray<FLightDefaults*> savedDefinitions;
};

TEST_F(DynamicLightTest, EachTypeChangesItsIntensityItsOwnWay)
{
	// A pulse from 32 to 64 over two seconds stays between its bounds and
	// reaches both.
	FDynamicLight* pulse = Light(PulseLight, 64, 32, 70);
	float low = 1000, high = 0;
	for (int tic = 1; tic <= 140; tic++)
	{
		map.level.maptime = tic;
		pulse->Tick();
		low = std::min(low, pulse->intensity);
		high = std::max(high, pulse->intensity);
	}
	EXPECT_GE(low, 32.f);
	EXPECT_LE(high, 64.f);
	EXPECT_LT(low, 33.f);
	EXPECT_GT(high, 63.f);

	// A random flicker picks anew on every tic with parameter 0, on every
	// fifth with 4, and keeps its value in between.
	struct Case
	{
		double param;
		int period;
	};
	for (const Case& c : { Case{ 0, 1 }, Case{ 4, 5 } })
	{
		FDynamicLight* flicker = Light(RandomFlickerLight, 0, 255, c.param);
		std::set<float> seen;
		float previous = -1;
		for (int tic = 0; tic < 60; tic++)
		{
			flicker->Tick();
			if (tic % c.period != 0)
			{
				EXPECT_EQ(flicker->intensity, previous) << "parameter " << c.param << " tic " << tic;
			}
			previous = flicker->intensity;
			seen.insert(previous);
		}
		EXPECT_GE(seen.size(), size_t(60 / c.period / 2)) << "parameter " << c.param;
	}

	// A sector light scales its sector's light by an eighth of its first
	// intensity, 0 counting as 1, and stops at 255.
	for (const auto& [intensity, expected] : { std::pair{ 0, 200.f }, std::pair{ 16, 255.f }, std::pair{ 4, 100.f } })
	{
		FDynamicLight* sector = Light(SectorLight, intensity, 0);
		sector->Tick();
		EXPECT_EQ(sector->intensity, expected) << intensity;
	}

	// Anything at or below zero becomes 1.
	FDynamicLight* dark = Light(PointLight, -5, 0);
	dark->Tick();
	EXPECT_EQ(dark->intensity, 1.f);
}

TEST_F(DynamicLightTest, ALightStaysOffTheFloorUnlessItsTargetTouchesNothing)
{
	FDynamicLight* light = Light(PointLight, 40, 0);
	light->Offset = TVector3<double>(0, 0, 2);
	for (bool noInteraction : { false, true })
	{
		if (noInteraction) holder->flags5 |= MF5_NOINTERACTION;
		light->UpdateLocation();
		EXPECT_EQ(light->Pos.Z, noInteraction ? 2 : 5) << noInteraction;
		EXPECT_EQ(light->lightSector, &map.level.sectors[0]);
	}
	// A positive side offset lies to the right of the facing direction.
	holder->Angles.Yaw = DAngle::fromDeg(90);
	light->Offset = TVector3<double>(10, 8, 0);
	light->UpdateLocation();
	EXPECT_NEAR(light->Pos.X, 512 + 8, 1e-9);
	EXPECT_NEAR(light->Pos.Y, 512 + 10, 1e-9);
	EXPECT_EQ(light->linkRadius, 80.f) << "twice the intensity";
}

TEST_F(DynamicLightTest, AGoneTargetReleasesItsLightForTheNextOne)
{
	FDynamicLight* light = Light(PointLight, 40, 0);
	const int freeBefore = FreeLightCount();
	light->targetActor = nullptr;
	light->Tick();
	EXPECT_EQ(FreeLightCount(), freeBefore + 1);
	EXPECT_EQ(map.level.lights, nullptr);
	const int arenaBefore = ArenaLightCount();
	FDynamicLight* next = FDynamicLight::Create(&map.level, holder);
	EXPECT_EQ(next, light) << "the released record is taken first";
	EXPECT_EQ(ArenaLightCount(), arenaBefore);
	EXPECT_FALSE(next->active);
	EXPECT_EQ(next->shadowIndex, 1024);
}

TEST_F(DynamicLightTest, OwnLightsComeFirstThenTheClassesAndStateLightsOnlyWithoutThem)
{
	FLightDefaults classLight;
	classLight.Name = "CLASSGLOW";
	classLight.Args[LIGHT_INTENSITY] = 48;
	FLightDefaults stateLight;
	stateLight.Name = "STATEGLOW";
	stateLight.Args[LIGHT_INTENSITY] = 24;
	LightDefinitions.Push(&classLight);
	LightDefinitions.Push(&stateLight);
	AddStateLight(&state, "STATEGLOW");
	InitializeActorLights({});
	holder->sprite = 3;
	holder->frame = 1;

	// The state's light alone.
	holder->SetDynamicLights();
	ASSERT_EQ(holder->DynamicLightList.Size(), 1u);
	EXPECT_EQ(holder->DynamicLightList[0]->argsRef, stateLight.Args);
	EXPECT_TRUE(holder->DynamicLightList[0]->fromDefinition);

	FInternalLightAssociation association(FLightAssociation{ NAME_None, "", "CLASSGLOW" });
	ASSERT_EQ(association.Light, &classLight);
	association.Sprite = 3;
	association.Frame = 1;
	ActorInfo(thingClass)->LightAssociations.Push(&association);
	ASSERT_TRUE(AttachLightDirect(holder, "OWN", PointLight, 0xFF8000, 30, 0, 0, TVector3<double>(0, 0, 0), 0, 10, 25, 0));
	EXPECT_NE(holder->flags8 & MF8_RECREATELIGHTS, 0u);
	holder->SetDynamicLights();
	ASSERT_EQ(holder->DynamicLightList.Size(), 2u) << "the state's light is reused, not added";
	EXPECT_EQ(holder->DynamicLightList[0]->argsRef, holder->userlights[0]->Args);
	EXPECT_EQ(holder->DynamicLightList[0]->colorArgs[0], 255);
	EXPECT_EQ(holder->DynamicLightList[0]->colorArgs[1], 128);
	EXPECT_EQ(holder->DynamicLightList[1]->argsRef, classLight.Args);

	// Another frame: the association no longer applies and its light is
	// kept, switched off.
	holder->frame = 2;
	holder->SetDynamicLights();
	ASSERT_EQ(holder->DynamicLightList.Size(), 2u);
	EXPECT_TRUE(holder->DynamicLightList[0]->active);
	EXPECT_FALSE(holder->DynamicLightList[1]->active);
}

TEST_F(DynamicLightTest, ScriptLightsAreMadeCopiedAndRemovedByName)
{
	FLightDefaults definition;
	definition.Name = "REDTORCH";
	definition.Type = FlickerLight;
	definition.Args[LIGHT_RED] = 200;
	definition.Param = 0.5;
	LightDefinitions.Push(&definition);

	EXPECT_FALSE(AttachLightDef(holder, "TORCH", "NOSUCHLIGHT"));
	EXPECT_EQ(holder->userlights.Size(), 0u);
	ASSERT_TRUE(AttachLightDef(holder, "TORCH", "REDTORCH"));
	ASSERT_EQ(holder->userlights.Size(), 1u);
	EXPECT_EQ(holder->userlights[0]->Name, FName("TORCH")) << "the copy keeps the light's own name";
	EXPECT_EQ(holder->userlights[0]->Args[LIGHT_RED], 200);
	EXPECT_EQ(FindUserLight(holder, "TORCH", false), 0);
	EXPECT_EQ(FindUserLight(holder, "OTHER", false), -1);

	// The parameter is seconds for a pulse and a fraction of a turn else;
	// a pitch beyond 90 degrees is not the light's own.
	struct Case
	{
		int type;
		double param, pitch;
		double storedParam;
		bool explicitPitch;
	};
	for (const Case& c : { Case{ PulseLight, 2, 45, 70, true }, Case{ FlickerLight, 0.25, 91, 90, false } })
	{
		AttachLightDirect(holder, "DIRECT", c.type, 0x102030, 10, 20, LF_ATTENUATE, TVector3<double>(1, 2, 3), c.param,
			5, 15, c.pitch);
		const FLightDefaults* light = holder->userlights[unsigned(FindUserLight(holder, "DIRECT", false))];
		EXPECT_EQ(light->Param, c.storedParam) << c.type;
		EXPECT_EQ(light->ExplicitPitch, c.explicitPitch) << c.type;
		EXPECT_EQ(light->Pitch, c.explicitPitch ? c.pitch : 0) << c.type;
		EXPECT_EQ(light->Args[LIGHT_GREEN], 0x20);
		EXPECT_EQ(light->Attenuate, 1);
	}

	// Removing a light also drops the attached light that reads its values.
	holder->SetDynamicLights();
	ASSERT_EQ(holder->DynamicLightList.Size(), 2u);
	FDynamicLight* torch = holder->DynamicLightList[0];
	EXPECT_EQ(torch->argsRef, holder->userlights[0]->Args);
	const int freeBefore = FreeLightCount();
	EXPECT_FALSE(RemoveLight(holder, "NOSUCHLIGHT"));
	ASSERT_TRUE(RemoveLight(holder, "TORCH"));
	EXPECT_EQ(FreeLightCount(), freeBefore + 1);
	ASSERT_EQ(holder->DynamicLightList.Size(), 1u);
	EXPECT_NE(holder->DynamicLightList[0], torch);
	EXPECT_EQ(holder->userlights.Size(), 1u);
	holder->SetDynamicLights();
	EXPECT_EQ(holder->DynamicLightList[0]->argsRef, holder->userlights[0]->Args);
}

TEST_F(DynamicLightTest, LevelWideDeletionAndRecreation)
{
	FLightDefaults definition;
	definition.Name = "LAMP";
	LightDefinitions.Push(&definition);
	map.level.Thinkers.Link(holder, StatnumDefault);
	AttachLightDef(holder, "LAMP", "LAMP");
	map.level.RecreateAllAttachedLights();
	ASSERT_EQ(holder->DynamicLightList.Size(), 1u);
	ASSERT_NE(map.level.lights, nullptr);
	map.level.DeleteAllAttachedLights();
	EXPECT_EQ(holder->DynamicLightList.Size(), 0u);
	EXPECT_EQ(map.level.lights, nullptr);
	map.level.RecreateAllAttachedLights();
	EXPECT_EQ(holder->DynamicLightList.Size(), 1u);
}

} // namespace
