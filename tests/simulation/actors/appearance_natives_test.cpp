// Render styles, fades, sprite copies, visible angles, particles and blends.

#include "support/actor_fixtures.h"

#include <cmath>

#include "native_call.h"
#include "level/level_locals.h"
#include "objects/thinker_iterator.h"
#include "simulation/actors/natives/appearance.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/flash_fader.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "utility/render_style.h"

using nativetest::CallActorNative;
using nativetest::RecordingServices;

namespace
{

class AppearanceNativesTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		RecordingServices::Install(*hooks, { actor });
		mobj = Spawn();
	}

	void TearDown() override
	{
		RecordingServices::Remove();
		ActorFixture::TearDown();
	}

	AActor* mobj = nullptr;
};

TEST_F(AppearanceNativesTest, StylesComeFromTheLegacyTable)
{
	struct Case
	{
		int number;
		int expected;
	};
	// The style comes with its own flag byte: a normal actor (whose style
	// forces the alpha to 1) made translucent is drawn at the alpha given.
	for (const Case& c : { Case{ -1, STYLE_None }, Case{ 19, STYLE_None }, Case{ 7, STYLE_Add },
			 Case{ 18, STYLE_ColorAdd }, Case{ 6, STYLE_Translucent }, Case{ 4, STYLE_OptFuzzy } })
	{
		mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		mobj->RenderStyle.flags |= 0x80;
		CallActorNative("A_SetRenderStyle", { VMValue(mobj), VMValue(0.5), VMValue(c.number) });
		EXPECT_EQ(mobj->RenderStyle, LegacyRenderStyles[c.expected]) << c.number;
		EXPECT_EQ(GetRenderStyle(mobj), c.expected);
		EXPECT_EQ(mobj->Alpha, 0.5);
	}
	// A style no table entry has.
	mobj->RenderStyle = FRenderStyle(9, 9, 9, 9);
	EXPECT_EQ(CallActorNative("GetRenderStyle", { VMValue(mobj) }), -1);

	mobj->RenderStyle.flags = 0xFF;
	CallActorNative("A_SetTranslucent", { VMValue(mobj), VMValue(1.5), VMValue(0) });
	EXPECT_EQ(mobj->Alpha, 1.0);
	EXPECT_EQ(mobj->RenderStyle.AsDWORD, LegacyRenderStyles[STYLE_Translucent].AsDWORD);
	A_SetTranslucent(mobj, -3, 2);
	EXPECT_EQ(mobj->Alpha, 0.0);
	EXPECT_EQ(GetRenderStyle(mobj), STYLE_Fuzzy);
	A_SetTranslucent(mobj, 0.25, 5);
	EXPECT_EQ(GetRenderStyle(mobj), STYLE_Add);
}

TEST_F(AppearanceNativesTest, FadesStepClampAndRemove)
{
	mobj->Alpha = 0.55;
	mobj->RenderStyle.flags = 2;
	A_FadeOut(mobj, 0, 0);
	EXPECT_DOUBLE_EQ(mobj->Alpha, 0.45) << "step 0 counts as 0.1";
	EXPECT_EQ(mobj->RenderStyle.flags, 0);
	A_FadeOut(mobj, 0.5, FTF_CLAMP);
	EXPECT_EQ(mobj->Alpha, 0.0);
	EXPECT_FALSE(mobj->Flags & FlagDestroyed);
	A_FadeIn(mobj, 0.7, 0);
	A_FadeIn(mobj, 0.7, FTF_REMOVE);
	EXPECT_DOUBLE_EQ(mobj->Alpha, 1.4) << "no clamp without 0x2";
	EXPECT_TRUE(mobj->Flags & FlagDestroyed) << "removed";

	AActor* other = Spawn();
	other->Alpha = 0.5;
	A_FadeTo(other, 0.4, 0.3, 0);
	EXPECT_EQ(other->Alpha, 0.4);
	EXPECT_FALSE(other->Flags & FlagDestroyed);
	A_FadeTo(other, 0.4, 0.3, FTF_REMOVE);
	EXPECT_TRUE(other->Flags & FlagDestroyed) << "at the target, 0x1 removes";
	other->Alpha = 0.1;
	A_FadeTo(other, 2, 0.5, FTF_CLAMP);
	EXPECT_DOUBLE_EQ(other->Alpha, 0.6);
	A_FadeTo(other, 2, 5, FTF_CLAMP);
	EXPECT_EQ(other->Alpha, 1.0);
}

// A_SetTranslation goes to the actor's own rule: an unknown name changes
// nothing, no name restores the class's translation.
TEST_F(AppearanceNativesTest, SetTranslationFollowsTheActorsRule)
{
	const uint32_t classTranslation = GetDefaultByType(mobj->GetClass())->Translation;
	mobj->Translation = classTranslation + 99;
	A_SetTranslation(mobj, FName("NoSuchTranslation"));
	EXPECT_EQ(mobj->Translation, classTranslation + 99);
	A_SetTranslation(mobj, NAME_None);
	EXPECT_EQ(mobj->Translation, classTranslation);
}

TEST_F(AppearanceNativesTest, SpriteFramesAndVisibleAngles)
{
	AActor* target = Spawn();
	mobj->target = target;
	target->sprite = 7;
	target->frame = 3;
	EXPECT_FALSE(A_CopySpriteFrame(mobj, AAPTR_DEFAULT, AAPTR_DEFAULT, 0)) << "onto itself";
	EXPECT_FALSE(A_CopySpriteFrame(mobj, AAPTR_TARGET, AAPTR_DEFAULT, CPSF_NOSPRITE | CPSF_NOFRAME));
	EXPECT_FALSE(A_CopySpriteFrame(mobj, AAPTR_TRACER, AAPTR_DEFAULT, 0)) << "no tracer";
	EXPECT_TRUE(CallActorNative("A_CopySpriteFrame", { VMValue(mobj), VMValue(AAPTR_TARGET), VMValue(AAPTR_DEFAULT), VMValue(CPSF_NOFRAME) }));
	EXPECT_EQ(mobj->sprite, 7);
	EXPECT_NE(mobj->frame, 3);

	target->VisibleStartAngle = 1;
	EXPECT_TRUE(A_SetVisibleRotation(mobj, 10, 20, 30, 40, VRF_NOANGLESTART | VRF_NOPITCHEND, AAPTR_TARGET));
	EXPECT_EQ(target->VisibleStartAngle, 1.f);
	EXPECT_EQ(target->VisibleEndAngle, 20.f);
	EXPECT_EQ(target->VisibleStartPitch, 30.f);
	EXPECT_FALSE(A_SetVisibleRotation(mobj, 10, 20, 30, 40, 0, AAPTR_MASTER));
}

TEST_F(AppearanceNativesTest, ParticlesRotateClampAndSkipZeroLifetimes)
{
	FLevelLocals level;
	mobj->Level = &level;
	P_InitParticles(&level);
	auto newest = [&level]() -> const particle_t* {
		return level.ParticleActiveHead == PARTICLE_NONE ? nullptr : &level.ParticlePool[level.ParticleActiveHead];
	};
	mobj->pos = TVector3<double>(100, 200, 10);
	mobj->Angles.Yaw = DAngle::fromDeg(90);
	FActorParticle particle;
	particle.lifetime = 0;
	A_SpawnParticle(mobj, particle, false);
	EXPECT_EQ(newest(), nullptr);

	particle.lifetime = 20;
	particle.flags = SPF_RELPOS | SPF_RELVEL | SPF_RELANG;
	particle.offset = TVector3<double>(10, 5, 3);
	particle.vel = TVector3<double>(1, 0, 2);
	particle.startAlpha = 3;
	particle.size = -4;
	particle.fadeStep = 5;
	particle.style = 40;
	A_SpawnParticle(mobj, particle, false);
	const particle_t* plain = newest();
	ASSERT_NE(plain, nullptr);
	// Angle 90: forward is +y, right is +x.
	EXPECT_NEAR(plain->Pos.X, 105, 1e-9);
	EXPECT_NEAR(plain->Pos.Y, 210, 1e-9);
	EXPECT_NEAR(plain->Pos.Z, 13, 1e-9);
	EXPECT_NEAR(plain->Vel.X, 0, 1e-6);
	EXPECT_NEAR(plain->Vel.Y, 1, 1e-6);
	EXPECT_EQ(plain->Alpha, 1.f);
	EXPECT_EQ(plain->size, 4.f);
	EXPECT_EQ(plain->fadestep, 1.f);
	EXPECT_EQ(plain->style, 0);
	EXPECT_EQ(plain->Flags, uint16_t(particle.flags));
	EXPECT_EQ(plain->lifetime, 20);

	particle.fadeStep = -5;
	particle.flags |= PTF_NEGFADE;
	A_SpawnParticle(mobj, particle, true);
	const particle_t* extended = newest();
	ASSERT_NE(extended, plain);
	EXPECT_EQ(extended->fadestep, 1.f / 20) << "clamped to -1, which fades over the lifetime even so";
	EXPECT_EQ(extended->style, 0) << "out of the table";

	mobj->Level = nullptr;
	level.ClearLevelData(true);
}

TEST_F(AppearanceNativesTest, BlendFadesFromAndToTheGivenColours)
{
	FLevelLocals level;
	mobj->Level = &level;
	CallActorNative("A_SetBlend", { VMValue(mobj), VMValue(int(0xFF8000)), VMValue(0.5), VMValue(70), VMValue(-1), VMValue(0.0) });
	TThinkerIterator<DFlashFader> faders(&level);
	DFlashFader* fade = faders.Next();
	ASSERT_NE(fade, nullptr);
	EXPECT_EQ(faders.Next(), nullptr);
	EXPECT_EQ(fade->blends[0][0], 1.f);
	EXPECT_FLOAT_EQ(fade->blends[0][1], 128 / 255.f);
	EXPECT_EQ(fade->blends[0][2], 0.f);
	EXPECT_EQ(fade->blends[1][0], 0.f) << "-1 is black";
	EXPECT_EQ(fade->blends[0][3], 0.5f);
	EXPECT_EQ(fade->totaltics, 70) << "two seconds";
	EXPECT_EQ(fade->WhoFor(), mobj);
	EXPECT_TRUE(fade->endsInvisible);
	mobj->Level = nullptr;
	level.ClearLevelData(true);
}

}
