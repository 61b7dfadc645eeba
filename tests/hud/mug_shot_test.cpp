#include <gtest/gtest.h>

#include <string>

#include "hud/mug_shot.h"
#include "hud_world.h"
#include "world/player.h"

namespace
{

using hudtest::AddTexture;

// A state of one frame that lasts forever, or of two short frames.
FMugShotState& DefineState(const char* name, const char* graphic, uint8_t flags = 0, int tics = -1, int frames = 1)
{
	FMugShotState state{FName(name)};
	state.StateFlagBits = flags;
	for (int i = 0; i < frames; i++)
	{
		FMugShotFrame frame;
		frame.GraphicNames.Push(graphic);
		frame.FrameTics = tics;
		state.FrameList.Push(frame);
	}
	MugShotStateTable.Push(state);
	return MugShotStateTable.Last();
}

class MugShot : public hudtest::HUDWorld
{
protected:
	void SetUp() override
	{
		HUDWorld::SetUp();
		MugShotStateTable.Clear();
		player = &players[0];
		player->health = 100;
		player->damagecount = 0;
		player->bonuscount = 0;
		player->mo = nullptr;
		player->attacker = nullptr;
	}

	void TearDown() override
	{
		MugShotStateTable.Clear();
		player->health = 0;
		player->damagecount = 0;
		HUDWorld::TearDown();
	}

	// The face shown after a tic at the given health.
	std::string FaceAt(int health, int accuracy = 5, int flags = 0)
	{
		player->health = health;
		face.Tick(player);
		FGameTexture* texture = face.GetFace(player, "STF", accuracy, flags);
		return texture != nullptr ? texture->GetName().GetChars() : "";
	}

	FMugShot face;
	player_t* player = nullptr;
};

TEST_F(MugShot, HealthLevelsRaiseTheLastCharacter)
{
	DefineState("normal", "ST0", FMugShotState::USES_LEVELS);
	for (char level = '0'; level <= '5'; level++)
	{
		AddTexture((std::string("STFST") + level).c_str(), 24, 29);
	}
	struct Case
	{
		int health;
		const char* expected;
	};
	const Case cases[] = {{100, "STFST0"}, {79, "STFST1"}, {19, "STFST4"}, {0, "STFST4"}, {-20, "STFST5"}};
	for (const Case& c : cases)
	{
		EXPECT_EQ(FaceAt(c.health), c.expected) << c.health;
	}
}

TEST_F(MugShot, AnAccuracyWithoutAPositiveStepGivesTheFirstLevel)
{
	DefineState("normal", "ST0", FMugShotState::USES_LEVELS);
	AddTexture("STFST0", 24, 29);
	// Accuracy 0 would divide by zero; 200 levels of a 100 maximum would
	// count without end below zero health.
	EXPECT_EQ(FaceAt(50, 0), "STFST0");
	EXPECT_EQ(FaceAt(50, -3), "STFST0");
	EXPECT_EQ(FaceAt(-30, 200), "STFST0");
}

TEST_F(MugShot, StatesFallBackToTheirGenericNameAndMayWait)
{
	DefineState("pain", "PAIN");
	DefineState("grin", "GRIN", 0, 5, 2);
	DefineState("normal", "NORM");
	EXPECT_TRUE(face.SetState("pain.Fire"));
	EXPECT_EQ(face.ActiveState->StateName, FName("pain"));
	EXPECT_FALSE(face.SetState("nosuch"));
	EXPECT_EQ(face.ActiveState->StateName, FName("pain")) << "an unknown name changes nothing";

	EXPECT_TRUE(face.SetState("grin"));
	EXPECT_FALSE(face.SetState("normal", true)) << "the grin runs on";
	for (int tic = 0; tic < 10; tic++)
	{
		face.Tick(nullptr);
	}
	EXPECT_EQ(face.ActiveState, nullptr) << "a finished state lets the face go back";
	EXPECT_TRUE(face.MayGoNormal);
}

TEST_F(MugShot, BigDamageShowsTheOuchFace)
{
	DefineState("pain", "PAIN");
	DefineState("ouch", "OUCH");
	DefineState("normal", "NORM");
	AddTexture("STFPAIN", 24, 29);
	AddTexture("STFOUCH", 24, 29);
	AddTexture("STFNORM", 24, 29);
	EXPECT_EQ(FaceAt(100), "STFNORM");
	player->damagecount = 10;
	EXPECT_EQ(FaceAt(80), "STFPAIN") << "20 lost is pain";
	face.Reset();
	EXPECT_EQ(FaceAt(100), "STFPAIN");
	EXPECT_EQ(FaceAt(79), "STFOUCH") << "21 lost is ouch";
}

TEST_F(MugShot, SeventyTicsOfFiringStartTheRampage)
{
	DefineState("rampage", "KILL");
	DefineState("normal", "NORM");
	AddTexture("STFKILL", 24, 29);
	AddTexture("STFNORM", 24, 29);
	player->attackdown = true;
	player->ReadyWeapon = reinterpret_cast<AActor*>(player);
	for (int tic = 0; tic < 69; tic++)
	{
		face.Tick(player);
	}
	EXPECT_EQ(face.GetFace(player, "STF", 5), TexMan.GetGameTexture(TexMan.CheckForTexture("STFNORM", TexUse_Any)));
	face.Tick(player);
	EXPECT_EQ(face.FireTics, 70);
	EXPECT_EQ(face.GetFace(player, "STF", 5), TexMan.GetGameTexture(TexMan.CheckForTexture("STFKILL", TexUse_Any)));
	player->attackdown = false;
	player->ReadyWeapon = nullptr;
	face.Tick(player);
	EXPECT_EQ(face.FireTics, 0);
}

}
