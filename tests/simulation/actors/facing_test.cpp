// Turning toward a target: the turn limit, the pitch, the face flags and
// the aim error against shadowy targets.

#include "support/actor_fixtures.h"

#include <cmath>
#include <string>
#include <vector>

#include "simulation/actors/ai/facing.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_random.h"
#include "simulation/movement/touching_lists.h"
#include "support/level_builder.h"
#include "sight_rooms.h"
#include "simulation/movement/effects.h"
#include "world/rail_params.h"

namespace
{

using testsupport::MonsterDraws;
using testsupport::RecordMonsterDraw;

class FacingTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		sighttest::MakeOpaque(Defaults(actor));
		// A room for the aims of the rail attacks.
		room.AddSector(0, 256);
		room.Box(-1024, -1024, 1024, 1024, 0);
		room.Finish();
		self = Spawn();
		other = Spawn();
		for (AActor* actor : { self, other })
		{
			actor->Level = &room.level;
			actor->pos = TVector3<double>(0, 0, 0);
			actor->LinkToWorld(nullptr);
			actor->Height = 56;
			actor->Angles = DRotator(DAngle::fromDeg(0.), DAngle::fromDeg(0.), DAngle::fromDeg(0.));
			actor->ShadowAimFactor = 1;
			actor->ShadowPenaltyFactor = 1;
		}
		self->target = other;
		MonsterDraws.clear();
		MonsterDrawObserver = RecordMonsterDraw;
	}

	void TearDown() override
	{
		MonsterDrawObserver = nullptr;
		self->Destroy();
		other->Destroy();
		P_ClearTouchingSideTables();
		ActorFixture::TearDown();
	}

	testsupport::LevelBuilder room;
	AActor* self = nullptr;
	AActor* other = nullptr;
};

TEST_F(FacingTest, TurnLimitAndTargetForm)
{
	other->pos = TVector3<double>(0, 100, 0);
	self->flags |= MF_AMBUSH;
	for (int call = 1; call <= 3; call++)
	{
		A_Face(self, other, 10);
		EXPECT_NEAR(self->Angles.Yaw.Degrees(), 10. * call, 1e-9);
	}
	EXPECT_FALSE(self->flags & MF_AMBUSH);
	A_Face(self, other, 10, 270, 5);
	EXPECT_NEAR(self->Angles.Yaw.Degrees(), 45, 1e-9) << "the offset adds to a limited turn";
	// Toward the right the turn goes the other way.
	other->pos = TVector3<double>(0, -100, 0);
	self->Angles.Yaw = DAngle::fromDeg(0.);
	A_Face(self, other, 10);
	EXPECT_NEAR(self->Angles.Yaw.Degrees(), -10, 1e-9);

	other->pos = TVector3<double>(100, 100, 300);
	self->Angles.Pitch = DAngle::fromDeg(7.);
	A_FaceTarget(self);
	EXPECT_NEAR(self->Angles.Yaw.Degrees(), 45, 1e-9);
	EXPECT_EQ(self->Angles.Pitch.Degrees(), 7) << "the target form leaves the pitch";
	EXPECT_TRUE(MonsterDraws.empty());
}

TEST_F(FacingTest, PitchAndFaceFlags)
{
	other->pos = TVector3<double>(100, 0, 0);
	struct Case
	{
		int flags;
		double targetZ;
	};
	for (const Case& test : { Case{ 0, 32 }, Case{ FACE_BOTTOM, 0 }, Case{ FACE_MIDDLE, 28 }, Case{ FACE_TOP, 56 },
			 Case{ FACE_BOTTOM | FACE_TOP, 56 } })
	{
		self->Angles.Pitch = DAngle::fromDeg(0.);
		A_Face(self, other, 0, 0, 0, 0, test.flags);
		const double dz = test.targetZ - 32;
		const double expected = -std::asin(dz / std::sqrt(100 * 100 + dz * dz)) * 180 / M_PI;
		EXPECT_NEAR(self->Angles.Pitch.Degrees(), expected, 1e-6) << test.flags; // through a binary angle
	}
	// A pitch limit moves part of the way.
	self->Angles.Pitch = DAngle::fromDeg(0.);
	A_Face(self, other, 0, 5, 0, 0, FACE_TOP);
	EXPECT_NEAR(self->Angles.Pitch.Degrees(), -5, 1e-6);
}

TEST_F(FacingTest, ShadowTargetsSpoilTheAim)
{
	other->pos = TVector3<double>(100, 0, 0);
	other->flags |= MF_SHADOW;
	for (int i = 0; i < 20; i++)
	{
		MonsterDraws.clear();
		A_FaceTarget(self);
		ASSERT_EQ(MonsterDraws.size(), 2u);
		const int spread = MonsterDraws[0].second - MonsterDraws[1].second;
		EXPECT_NEAR(self->Angles.Yaw.Degrees(), spread * 45. / 256, 1e-9);
		EXPECT_LE(std::fabs(self->Angles.Yaw.Degrees()), 44.83);
	}
	self->ShadowAimFactor = 0.5;
	other->ShadowPenaltyFactor = 2;
	MonsterDraws.clear();
	A_FaceTarget(self);
	EXPECT_NEAR(self->Angles.Yaw.Degrees(), (MonsterDraws[0].second - MonsterDraws[1].second) * 45. / 256, 1e-9);

	self->flags6 |= MF6_SEEINVISIBLE;
	MonsterDraws.clear();
	A_FaceTarget(self);
	EXPECT_EQ(self->Angles.Yaw.Degrees(), 0);
	EXPECT_TRUE(MonsterDraws.empty());
	self->flags9 |= MF9_SHADOWAIM;
	A_FaceTarget(self);
	EXPECT_EQ(MonsterDraws.size(), 2u);
}

}

namespace
{

std::vector<FEffectRequest> Trails;

TEST_F(FacingTest, MonsterRailAimsBehindARunningTarget)
{
	Trails.clear();
	EffectRequestObserver = [](const FEffectRequest& request) {
		if (request.kind == FEffectRequest::RailTrail) Trails.push_back(request);
	};
	other->UnlinkFromWorld(nullptr);
	other->pos = TVector3<double>(0, 100, 0);
	other->LinkToWorld(nullptr);
	other->Vel = TVector3<double>(10, 0, 0);
	self->Damage = 7;
	self->Angles.Pitch = DAngle::fromDeg(12.);
	A_MonsterRail(self);
	ASSERT_EQ(Trails.size(), 1u);
	EXPECT_NEAR(self->Angles.Yaw.Degrees(), DAngle::fromRad(std::atan2(100., -30.)).Degrees(), 1e-9)
		<< "aimed 30 units behind the target";
	EXPECT_NEAR(self->Angles.Pitch.Degrees(), 12, 1e-9) << "the pitch is put back";
	EXPECT_EQ(Trails[0].source, self);
	EXPECT_NEAR(Trails[0].angle, self->Angles.Yaw.Degrees(), 1e-9);
	EXPECT_EQ(Trails[0].spiralOffset, 270);
	EXPECT_TRUE(MonsterDraws.empty());

	// A shadowy target spoils the railgun's aim with its own generator.
	other->flags |= MF_SHADOW;
	A_MonsterRail(self);
	ASSERT_EQ(MonsterDraws.size(), 2u);
	EXPECT_EQ(MonsterDraws[0].first, "RailFace");
	self->target = nullptr;
	A_MonsterRail(self);
	EXPECT_EQ(Trails.size(), 2u);
	EffectRequestObserver = nullptr;
}

}
