// The world's sound engine: which actors may start sounds, where
// actor sounds are heard from, absurd positions refused, the listener at the
// console player's camera, player-sound templates resolved by the player's
// gender, sources beyond linked portals, the level's precaching and the
// sound of a shut lock.

#include <gtest/gtest.h>

#include "common/audio/sound/level_sounds.h"
#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/recording_renderer.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/world_sound/world_sound_engine.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "support/actor_fixtures.h"
#include "support/print_capture.h"
#include "utility/scanner.h"
#include "world/user_info.h"
#include "world/world_state.h"

namespace
{

// The world's engine, reading the same DMX sound for every lump.
class WorldBytesEngine : public WorldSoundEngine
{
public:
	TArray<uint8_t> ReadSound(int) override
	{
		TArray<uint8_t> bytes;
		for (uint8_t byte : soundtest::DmxSound()) bytes.Push(byte);
		return bytes;
	}
};

class GameSound : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		savedEngine = GlobalSoundEngine;
		savedRenderer = soundRenderer;
		savedLevel = ::Level;
		GlobalSoundEngine = &engine;
		soundRenderer = &renderer;
		::Level = &level;
		// No player classes or game family left over from other cases.
		S_ClearPlayerSounds();
		savedGameType = gameinfo.gametype;
		gameinfo.gametype = GAME_Doom;
		engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
		sound = FSoundID(engine.AddSoundLump("test/sound", 1, 0, -1, 0));
		engine.HashSounds();
		consoleplayer = 0;
	}
	void TearDown() override
	{
		players[0].camera = nullptr;
		engine.Clear();
		engine.Shutdown();
		S_ClearSoundData();
		gameinfo.gametype = savedGameType;
		GlobalSoundEngine = savedEngine;
		soundRenderer = savedRenderer;
		::Level = savedLevel;
		ActorFixture::TearDown();
	}
	AActor* SpawnAt(double x, double y, double z)
	{
		AActor* actor = Spawn();
		actor->pos = TVector3<double>(x, y, z);
		actor->Level = &level;
		return actor;
	}

	WorldBytesEngine engine;
	soundtest::RecordingRenderer renderer;
	FLevelLocals level;
	FSoundID sound;
	SoundEngine* savedEngine = nullptr;
	SoundRenderer* savedRenderer = nullptr;
	FLevelLocals* savedLevel = nullptr;
	int savedGameType = 0;
};

}

TEST_F(GameSound, ActorSoundsFollowTheirActorOnTheCurrentLevelOnly)
{
	AActor* actor = SpawnAt(100, 200, 30);
	actor->Vel = TVector3<double>(1, 2, 3);
	S_Sound(actor, CHAN_BODY, 0, sound, 1.f, 1.f);
	ASSERT_EQ(renderer.starts.size(), 1u);
	EXPECT_TRUE(renderer.starts[0].is3D);
	FSoundChan* channel = engine.GetChannels();
	ASSERT_NE(channel, nullptr);
	TVector3<float> position, velocity;
	static_cast<SoundEngine&>(engine).CalcPosVel(channel, &position, &velocity);
	EXPECT_EQ(position, TVector3<float>(100, 30, 200));
	EXPECT_EQ(velocity, TVector3<float>(35, 105, 70));
	EXPECT_TRUE(S_IsActorPlayingSomething(actor, CHAN_BODY, sound));
	S_StopSound(actor, CHAN_BODY);
	EXPECT_FALSE(S_IsActorPlayingSomething(actor, CHAN_BODY, sound));

	FLevelLocals other;
	AActor* elsewhere = SpawnAt(0, 0, 0);
	elsewhere->Level = &other;
	S_Sound(elsewhere, CHAN_BODY, 0, sound, 1.f, 1.f);
	EXPECT_EQ(renderer.starts.size(), 1u) << "an actor of another level is not heard";
	elsewhere->Level = &level;
}

TEST_F(GameSound, AbsurdPositionsAreRefusedNamingTheClass)
{
	AActor* actor = SpawnAt(2000000, 0, 0);
	PrintCapture capture;
	S_Sound(actor, CHAN_BODY, 0, sound, 1.f, 1.f);
	EXPECT_TRUE(renderer.starts.empty());
	const std::string expected = std::string("\x1cGInvalid sound position \x1cJ(2000000.000000, 0.000000, 0.000000)") +
		"\x1cG for actor of class \x1cJ" + actor->GetClass()->TypeName() + "\n";
	EXPECT_EQ(capture.Take(), expected);
}

TEST_F(GameSound, TheListenerIsTheConsolePlayersCamera)
{
	AActor* camera = SpawnAt(10, 20, 30);
	camera->Angles.Yaw = DAngle::fromDeg(90);
	camera->waterlevel = 3;
	players[0].camera = camera;
	S_UpdateCameraSounds();
	const SoundListener& listener = engine.Listener();
	EXPECT_TRUE(listener.valid);
	EXPECT_EQ(listener.position, TVector3<float>(10, 30, 20));
	EXPECT_NEAR(listener.angle, M_PI / 2, 1e-6);
	EXPECT_TRUE(listener.underwater);
	EXPECT_EQ(listener.ListenerObject, camera);

	players[0].camera = nullptr;
	S_UpdateCameraSounds();
	EXPECT_FALSE(engine.Listener().valid);
}

TEST_F(GameSound, PlayerSoundsFollowThePlayersGender)
{
	FScanner sc;
	sc.OpenString("SNDINFO", "$playersound player male *pain100 dstestm\n$playersound player female *pain100 dstestf\n");
	S_ReadSndInfo(sc);
	engine.HashSounds();
	S_ShrinkPlayerSoundLists();
	const FSoundID pain = engine.FindSound("*pain100");
	AActor* pawn = SpawnAt(0, 0, 0);
	playeringame[0] = true;
	players[0].userinfo.Reset(0);
	players[0].mo = pawn;
	pawn->player = &players[0];
	players[0].userinfo.GenderChanged("female");
	ASSERT_EQ(players[0].userinfo.GetGender(), 1);
	float attenuation = 1;
	EXPECT_EQ(engine.GetSoundName(engine.ResolveSound(pawn, SourceActor, pain, attenuation)), FName("player\"1\"*pain100"));
	EXPECT_EQ(engine.GetSoundName(engine.ResolveSound(nullptr, SourceNone, pain, attenuation)), FName("player\"0\"*pain100"));
	pawn->player = nullptr;
	players[0].mo = nullptr;
	playeringame[0] = false;
}

TEST_F(GameSound, AShutLocksSoundPlaysTheOwnersVariantOnItsVoice)
{
	ASSERT_NE(KeyLockFeedback.PlayLockSound, nullptr);
	// The male variant names a lump the game lacks; the female one has a lump.
	FScanner sc;
	sc.OpenString("SNDINFO", "$playersound player male *usefail dsnolump\n");
	S_ReadSndInfo(sc);
	engine.HashSounds();
	const FSoundID usefail = engine.FindSound("*usefail");
	ASSERT_TRUE(usefail.isvalid());
	S_AddPlayerSound("player", 1, usefail, 1);
	engine.HashSounds();
	S_ShrinkPlayerSoundLists();
	AActor* pawn = SpawnAt(0, 0, 0);
	playeringame[0] = true;
	players[0].userinfo.Reset(0);
	players[0].mo = pawn;
	pawn->player = &players[0];

	// A sound the owner cannot play, and no sound at all, leave the next
	// sound of the lock's list to be tried.
	ASSERT_EQ(players[0].userinfo.GetGender(), 0);
	EXPECT_FALSE(KeyLockFeedback.PlayLockSound(pawn, usefail.index()));
	EXPECT_FALSE(KeyLockFeedback.PlayLockSound(pawn, 0));
	EXPECT_TRUE(renderer.starts.empty());

	players[0].userinfo.GenderChanged("female");
	ASSERT_TRUE(KeyLockFeedback.PlayLockSound(pawn, usefail.index()));
	ASSERT_EQ(renderer.starts.size(), 1u);
	FSoundChan* channel = engine.GetChannels();
	ASSERT_NE(channel, nullptr);
	EXPECT_EQ(channel->EntChannel, CHAN_VOICE);
	EXPECT_EQ(engine.GetSoundName(channel->SoundID), FName("player\"1\"*usefail"));

	// A plain sound plays as it is, on the same voice.
	ASSERT_TRUE(KeyLockFeedback.PlayLockSound(pawn, sound.index()));
	EXPECT_TRUE(S_IsActorPlayingSomething(pawn, CHAN_VOICE, sound));
	S_StopSound(pawn, CHAN_VOICE);
	pawn->player = nullptr;
	players[0].mo = nullptr;
	playeringame[0] = false;
}

TEST_F(GameSound, SourcesBeyondALinkedPortalAreHeardThroughIt)
{
	// Group 1 lies 1000 east and 500 south of group 0 across the portal.
	level.portalOffsets.Create(2);
	level.portalOffsets.Entry(0, 1).delta = DVector2(1000, -500);
	level.portalOffsets.Entry(0, 1).valid = true;
	sector_t here, there;
	here.PortalGroup = 0;
	here.Level = &level;
	there.PortalGroup = 1;
	there.Level = &level;
	there.centerspot = DVector2(1200, -300);
	AActor* camera = SpawnAt(50, 60, 10);
	camera->Sector = &here;
	players[0].camera = camera;
	AActor* beyond = SpawnAt(1100, -400, 20);
	beyond->Sector = &there;
	AActor* near = SpawnAt(70, 80, 20);
	near->Sector = &here;

	auto heardAt = [&](int sourceType, const void* source) {
		for (FSoundChan* channel = engine.GetChannels(); channel != nullptr; channel = channel->NextChannel)
		{
			if (channel->SourceType == sourceType && channel->Source == source)
			{
				TVector3<float> position, velocity;
				static_cast<SoundEngine&>(engine).CalcPosVel(channel, &position, &velocity);
				return position;
			}
		}
		ADD_FAILURE() << "no channel of source type " << sourceType;
		return TVector3<float>();
	};
	S_Sound(beyond, CHAN_BODY, 0, sound, 1.f, 1.f);
	S_Sound(near, CHAN_BODY, 0, sound, 1.f, 1.f);
	S_Sound(&there, CHAN_BODY, 0, sound, 1.f, 1.f);
	EXPECT_EQ(heardAt(SourceActor, beyond), TVector3<float>(100, 20, 100));
	EXPECT_EQ(heardAt(SourceActor, near), TVector3<float>(70, 20, 80)) << "a source of the listener's group stays";
	// A sector's sound without ChanArea comes from its centre, at the
	// listener's height.
	EXPECT_EQ(heardAt(SourceSector, &there), TVector3<float>(200, 10, 200));
	players[0].camera = nullptr;
}

TEST_F(GameSound, LevelPrecacheLoadsTheListedSoundsAndLetsGoOfTheRest)
{
	const FSoundID listed(engine.AddSoundLump("test/listed", 2, 0, -1, 0));
	const FSoundID stale(engine.AddSoundLump("test/stale", 3, 0, -1, 0));
	engine.HashSounds();
	engine.LoadSound(engine.GetSfx(stale));
	ASSERT_TRUE(engine.GetSfx(stale)->SampleHandle.isValid());
	const TArray<int> savedList = gameinfo.PrecachedSounds;
	gameinfo.PrecachedSounds.Clear();
	gameinfo.PrecachedSounds.Push(listed.index());

	FLevelLocals other;
	S_PrecacheLevel(&other);
	EXPECT_FALSE(engine.GetSfx(listed)->SampleHandle.isValid()) << "only the current level is precached";
	EXPECT_TRUE(engine.GetSfx(stale)->SampleHandle.isValid());

	S_PrecacheLevel(&level);
	EXPECT_TRUE(engine.GetSfx(listed)->SampleHandle.isValid());
	EXPECT_FALSE(engine.GetSfx(stale)->SampleHandle.isValid()) << "what the level does not use is let go";
	gameinfo.PrecachedSounds = savedList;
}
