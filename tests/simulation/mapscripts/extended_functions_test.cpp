// The extended functions scripts call by number: the argument check, the
// shared path of numbers without an operation, and the string, arithmetic
// and console-variable functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs_world.h"
#include "console/cvars.h"
#include "level/game_serializer.h"
#include "level/script_starts.h"
#include "objects/serializer.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "support/watched_status_bar.h"
#include "simulation/actors/interactions.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/effects.h"
#include "support/actor_fixtures.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "common/audio/sound/doom_sound_engine.h"
#include "scripting/vm/types.h"
#include "support/sound_table.h"
#include "world/actor.h"
#include "world/player.h"
#include "utility/engine_errors.h"
#include "world/world_state.h"

CVAR(Int, acstest_engine_owned, 3, 0)

using namespace acstest;

namespace
{

// A plain message of text 0 with the script's id, held a second, at the
// origin; the status bar holds it under the id with the top byte set.
void PlainHudMessage(AcsAssembler& a, int id = 1)
{
	a.Push(0).Push(id).Push(0).Push(0).Push(0).Push(65536).Op(PCD_ENDHUDMESSAGE);
}

constexpr uint32_t BarId(int id)
{
	return uint32_t(id) | 0xFF000000u;
}

class ExtendedFunctions : public ExtendedFunctionWorld
{
protected:
	void SetUp() override
	{
		ExtendedFunctionWorld::SetUp();
		strings = { "hello", "world", "Hello", "NeverSeenScript", "acstest_engine_owned" };
		Level();
	}
};

TEST_F(ExtendedFunctions, ArgumentCheckAndTheSharedPath)
{
	PrintCapture capture;
	EXPECT_EQ(Call(37, { 1, 2, 3 }), 0);
	EXPECT_EQ(Call(150, {}), 0);
	EXPECT_EQ(Call(402, { 1 }), 0);
	EXPECT_EQ(capture.Take(), "") << "the shared path says nothing";

	EXPECT_EQ(Call(1, { 5 }), 0);
	EXPECT_EQ(capture.Take(), "Called ACS function index 1 with too few args: 1 (need 2)\n");
	EXPECT_EQ(Call(15, { 0 }), 0) << "too few: nothing done";

	level->i_compatflags2 |= 0x20000;
	EXPECT_EQ(Call(15, { 0 }), 'h') << "unchecked: the missing index reads 0";
	level->i_compatflags2 &= ~0x20000u;
}

TEST_F(ExtendedFunctions, StringsAndTheirParts)
{
	struct Case
	{
		int number;
		std::vector<int32_t> args;
		int32_t result;
	};
	const Case numbers[] = {
		{ 15, { 0, 1 }, 'e' },
		{ 15, { 0, -1 }, 0 },
		{ 15, { 0, 5 }, 0 },
		{ 15, { 0x7FFFFFF0, 0 }, 0 },
		{ 63, { 0, 0 }, 0 },
		{ 64, { 0, 2 }, 0 },
		{ 63, { 0, 1, 0 }, 0 },
	};
	for (const Case& c : numbers) EXPECT_EQ(Call(c.number, c.args), c.result) << c.number;
	EXPECT_LT(Call(63, { 2, 0 }), 0) << "'H' sorts before 'h'";
	EXPECT_GT(Call(63, { 1, 0 }), 0);

	struct TextCase
	{
		int number;
		std::vector<int32_t> args;
		const char* text;
	};
	const TextCase texts[] = {
		{ 65, { 0, 10 }, "hello" },
		{ 65, { 0, 2 }, "he" },
		{ 66, { 0, 3 }, "llo" },
		{ 66, { 0, -1 }, "hello" },
		{ 67, { 0, 1, 100 }, "ello" },
		{ 67, { 0, 1, 2 }, "el" },
		{ 67, { 0, 5, 1 }, "" },
		{ 67, { 0, -1, 1 }, "" },
		{ 65, { 0x7FFFFFF0, 3 }, "" },
	};
	for (const TextCase& c : texts) EXPECT_EQ(PoolText(Call(c.number, c.args)), c.text) << c.number;

	EXPECT_EQ(FName("NeverSeenScript", true), NAME_None);
	const int32_t index = Call(206, { 3 });
	EXPECT_NE(FName("NeverSeenScript", true), NAME_None) << "the name was created";
	EXPECT_EQ(index, -FName("NeverSeenScript").GetIndex());
}

TEST_F(ExtendedFunctions, ArithmeticOnFixedPoint)
{
	struct Case
	{
		int number;
		std::vector<int32_t> args;
		int32_t result;
	};
	const Case cases[] = {
		{ 48, { 24 }, 4 },
		{ 48, { 25 }, 5 },
		{ 48, { 0 }, 0 },
		{ 48, { -9 }, 0 },
		{ 49, { 4 * 65536 }, 2 * 65536 },
		{ 49, { -65536 }, 0 },
		{ 50, { 3 * 65536, 4 * 65536 }, 5 * 65536 },
		{ 207, { -0x18000 }, -0x20000 },
		{ 208, { 0x18000 }, 0x20000 },
		{ 208, { 0x17FFF }, 0x10000 },
		{ 209, { 0x20000 }, 0x30000 },
		{ 209, { 0x28000 }, 0x30000 },
	};
	for (const Case& c : cases) EXPECT_EQ(Call(c.number, c.args), c.result) << c.number << " of " << c.args[0];
}

TEST_F(ExtendedFunctions, ConsoleVariables)
{
	EXPECT_EQ(Call(53, { 4, 9 }), 0) << "a variable the engine defines is not the script's";
	EXPECT_EQ(*acstest_engine_owned, 3);
	EXPECT_EQ(Call(56, { 4 }) != 0, true);
	EXPECT_EQ(PoolText(Call(56, { 4 })), "3");
	EXPECT_EQ(Call(54, { 0, 4 }), 0) << "player 0 is not in the game";
}

TEST_F(ExtendedFunctions, GeometryAndSectorSettings)
{
	level->tagManager.AddSectorTag(0, 5);
	level->tagManager.AddLineID(0, 7);
	level->tagManager.HashTags();
	sector_t& sector = level->sectors[0];
	line_t& line = level->lines[0];
	line.flags |= ML_REPEAT_SPECIAL;
	const float skySpeed = level->skyspeed1;

	EXPECT_EQ(Call(33, { 99 }), 0x7FFFFFFF) << "no such polyobject";
	EXPECT_EQ(Call(18, { 3, 65536 }), 1);
	EXPECT_EQ(level->skyspeed1, skySpeed);
	EXPECT_EQ(Call(18, { 1, 0x8000 }), 1);
	EXPECT_FLOAT_EQ(level->skyspeed1, 0.5f);

	Call(76, { 7, 0x44 });
	EXPECT_EQ(line.activation, 0x44u);
	EXPECT_TRUE(line.flags & ML_REPEAT_SPECIAL) << "the repeat flag is kept";
	Call(76, { 7, 0x44, 0 });
	EXPECT_FALSE(line.flags & ML_REPEAT_SPECIAL);
	EXPECT_EQ(Call(77, { 7 }), 0x44);

	struct Interval
	{
		std::vector<int32_t> args;
		int stored;
	};
	for (const Interval& c : { Interval{ { 5, 10, 1, 0 }, 1 }, Interval{ { 5, 10, 1, 1 }, 1 }, Interval{ { 5, 10 }, 32 },
			 Interval{ { 5, 10, 1, 7 }, 7 } })
	{
		Call(94, c.args);
		EXPECT_EQ(sector.damageinterval, c.stored) << c.args.size();
		EXPECT_EQ(sector.damageamount, 10);
	}

	struct Density
	{
		int32_t given;
		int stored;
	};
	for (const Density& c : { Density{ 600, 255 }, Density{ -1, 0 }, Density{ 5, 2 }, Density{ -7, 0 } })
	{
		sector.Colormap.FogDensity = 99;
		Call(401, { 5, c.given });
		EXPECT_EQ(sector.Colormap.FogDensity, c.stored) << c.given;
	}

	Call(400, { 5, 0, -1, 3, 4, 48 });
	EXPECT_EQ(sector.planes[sector_t::floor].GlowColor, 0xFFFFFFFFu);
	EXPECT_FLOAT_EQ(sector.planes[sector_t::floor].GlowHeight, 48.f);
	Call(400, { 5, 1, 0x1FF, 2, 3, 16 });
	EXPECT_EQ(sector.planes[sector_t::ceiling].GlowColor, 0xFF0203u);
}

TEST_F(ExtendedFunctions, ActorQueriesAndPointers)
{
	PClassActor* kind = Derive("QueryThing");
	AActor* self = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
	self->SetTID(3);
	self->Vel.X = 1.5;
	self->Angles.Roll = DAngle::fromDeg(-90);
	EXPECT_EQ(Call(35, { 0, 0, 0 }), 1) << "both ids 0";
	EXPECT_EQ(Call(85, { 404 }), 1) << "no actor can refuse";
	EXPECT_EQ(Call(203, { 404, 0 }), 1);
	EXPECT_EQ(Call(90, { 3 }), 49152);
	EXPECT_EQ(Call(9, { 3 }), 0x18000);
	EXPECT_EQ(Call(9, { 404 }), 0);
	EXPECT_EQ(PoolText(Call(68, { 3 })), "QueryThing");
	EXPECT_EQ(PoolText(Call(68, { 404 })), "None");
	EXPECT_EQ(Call(47, { 3 }), 1);
	EXPECT_EQ(Call(47, { 4 }), 0);
	EXPECT_EQ(Call(38, { 1, 3 }, self), 0) << "the activator itself is no pointer";
	EXPECT_EQ(Call(12, { 0 }, self), 0) << "ID 0 without a selector clears the activator";
}

TEST_F(ExtendedFunctions, SoundsParticlesAndHudClipping)
{
	struct Heard
	{
		AActor* actor;
		int channel;
		int sound;
	};
	static std::vector<Heard> heard;
	heard.clear();
	SoundStarted = [](AActor* actor, const TVector3<double>*, int channel, FSoundID sound, float, float) {
		heard.push_back({ actor, channel, sound.index() });
	};
	const int bell = testsupport::DefineSound("acstest/bell");
	strings.push_back("acstest/bell");
	strings.push_back("acstest/nothing");
	PClassActor* kind = Derive("Bell");
	AActor* ringer = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
	ringer->SetTID(8);
	Call(61, { 8, 5 });
	Call(61, { 8, 5, 0x15 });
	EXPECT_EQ(Call(61, { 8, 6, 0x15 }), 0);
	SoundStarted = nullptr;
	ASSERT_EQ(heard.size(), 2u) << "an unknown sound plays nothing";
	EXPECT_EQ(heard[0].actor, ringer);
	EXPECT_EQ(heard[0].sound, bell);
	EXPECT_EQ(heard[0].channel, 4) << "the default channel";
	EXPECT_EQ(heard[1].channel, 5) << "the low three bits are the channel";

	// A particle needs a lifetime; a long one is cut to 255 tics.
	P_InitParticles(level);
	const uint32_t before = level->ParticleActiveHead;
	Call(96, { 0xFF0000, 0, 0 });
	EXPECT_EQ(level->ParticleActiveHead, before);
	Call(96, { 0xFF0000, 0, 1000 });
	ASSERT_NE(level->ParticleActiveHead, before);
	EXPECT_EQ(level->ParticlePool[level->ParticleActiveHead].lifetime, 255);

	// Clipping set with four values keeps the wrap width 0 and the aspect on.
	testsupport::WatchedStatusBar statusBar;
	AcsAssembler a(AcsAssembler::Header::Enhanced);
	auto start = a.NewLabel();
	a.Bind(start);
	a.Push(10).Push(20).Push(300).Push(200).Op(PCD_CALLFUNC).Word(4).Word(51).Op(PCD_DROP);
	PlainHudMessage(a, 1);
	a.Push(1).Push(0).Push(0).Push(0).Push(0).Push(40).Push(0).Op(PCD_CALLFUNC).Word(6).Word(51).Op(PCD_DROP);
	PlainHudMessage(a, 2);
	a.Terminate();
	a.Script(1, 0, 0, start);
	LoadMap(a.Build());
	P_StartScript(level, nullptr, nullptr, 1, nullptr, nullptr, 0, ACS_ALWAYS | ACS_WANTRESULT);
	ASSERT_EQ(statusBar.Messages().size(), 2u);
	const auto first = statusBar.Take(BarId(1));
	const auto second = statusBar.Take(BarId(2));
	ASSERT_TRUE(first.has_value());
	ASSERT_TRUE(second.has_value());
	EXPECT_EQ(first->clipLeft, 10);
	EXPECT_EQ(first->clipHeight, 200);
	EXPECT_EQ(first->wrapWidth, 0);
	EXPECT_TRUE(first->clipAspect);
	EXPECT_EQ(second->wrapWidth, 40);
	EXPECT_FALSE(second->clipAspect);
}

TEST_F(ExtendedFunctions, ALoadedScriptWrapsItsClipAgain)
{
	testsupport::WatchedStatusBar statusBar;
	// Clipping without wrap, a tic's wait, then a message.
	AcsAssembler a(AcsAssembler::Header::Enhanced);
	auto start = a.NewLabel();
	a.Bind(start);
	a.Push(0).Push(0).Push(320).Push(200).Push(0).Push(0).Op(PCD_CALLFUNC).Word(6).Word(51).Op(PCD_DROP);
	a.Op(PCD_DELAYDIRECT).Word(1);
	PlainHudMessage(a);
	a.Terminate();
	a.Script(1, 0, 0, start);
	LoadMap(a.Build());
	P_StartScript(level, nullptr, nullptr, 1, nullptr, nullptr, 0, ACS_ALWAYS);
	Tic();
	DACSThinker* thinker = ACSThinkerOf(level);
	ASSERT_NE(thinker, nullptr);
	DLevelScript* waiting = thinker->Scripts;
	ASSERT_NE(waiting, nullptr);

	FDoomSerializer writer(level);
	ASSERT_TRUE(writer.OpenWriter());
	writer.BeginObject("s");
	waiting->Serialize(writer);
	writer.EndObject();
	std::string text = writer.GetOutput();
	text.insert(text.size() - 1, ",\"objects\":[]");
	FDoomSerializer reader(level);
	ASSERT_TRUE(reader.OpenReader(text.data(), text.size()));
	reader.ReadObjects(false);
	reader.BeginObject("s");
	DLevelScript* loaded = Create<DLevelScript>();
	loaded->Serialize(reader);
	reader.EndObject();

	// Both show their message under the same id: each is taken off the bar
	// as it comes.
	waiting->RunScript();
	const auto asSet = statusBar.Take(BarId(1));
	loaded->RunScript();
	const auto asLoaded = statusBar.Take(BarId(1));
	ASSERT_TRUE(asSet.has_value());
	ASSERT_TRUE(asLoaded.has_value());
	EXPECT_TRUE(statusBar.Messages().empty());
	EXPECT_FALSE(asSet->clipAspect) << "as the script set it";
	EXPECT_TRUE(asLoaded->clipAspect) << "the flag is not saved: a loaded script starts with it on";
	EXPECT_EQ(asLoaded->clipWidth, 320);
	loaded->Destroy();
}

TEST_F(ExtendedFunctions, PlayersSpawningAndInventory)
{
	PrintCapture capture;
	EXPECT_EQ(Call(16, { 8 }), 0) << "no player 8";
	EXPECT_EQ(Call(16, { 2 }), 0) << "an empty slot";
	EXPECT_EQ(Call(78, { 0, 0 }), 0);
	EXPECT_NE(capture.text.find("'hello' is not a type of Powerup.\n"), std::string::npos);
	EXPECT_EQ(Call(201, { 404, 0, 0, 0, 10, 0 }), 0) << "no target";
	EXPECT_EQ(Call(200, { 0 }), 0);

	PClassActor* pawn = Derive("ArmorlessPawn");
	AActor* body = AActor::StaticSpawn(level, pawn, TVector3<double>(64, 64, 0), NO_REPLACE);
	playeringame[0] = true;
	players[0].mo = body;
	body->player = &players[0];
	players[0].air_finished = level->maptime + 40;
	EXPECT_EQ(Call(16, { 0 }), 40);
	EXPECT_EQ(PoolText(Call(81, { 0 }, body)), "None") << "no armour";
	EXPECT_EQ(Call(81, { 3 }, body), 0);
	EXPECT_EQ(PoolText(Call(69, {}, body)), "None") << "no weapon";
	body->player = nullptr;
	players[0].mo = nullptr;
	playeringame[0] = false;

	// Three arguments are enough to spawn, facing angle 0.
	PClassActor* kind = Derive("SpawnedThing");
	AActor* spot = AActor::StaticSpawn(level, kind, TVector3<double>(32, 32, 0), NO_REPLACE);
	spot->SetTID(20);
	spot->Angles.Yaw = DAngle::fromDeg(45);
	strings.push_back("SpawnedThing");
	EXPECT_EQ(Call(20, { 5, 20, 21 }), 1);
	AActor* made = nullptr;
	for (AActor* actor = level->TIDHash[21]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid == 21) made = actor;
	}
	ASSERT_NE(made, nullptr);
	EXPECT_DOUBLE_EQ(made->Angles.Yaw.Degrees(), 0);
	EXPECT_EQ(Call(200, { 5 }), 1);
}

TEST_F(ExtendedFunctions, UserVariables)
{
	PClassActor* kind = Derive("Counter");
	AddVar(kind, "user_count", BuiltinInt32);
	AddVar(kind, "user_speed", BuiltinFloat64);
	AddVar(kind, "user_grid", NewArray(BuiltinInt32, 3));
	AActor* first = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
	AActor* second = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
	first->SetTID(6);
	second->SetTID(6);
	strings.push_back("user_count");
	strings.push_back("user_speed");
	strings.push_back("user_grid");
	strings.push_back("user_never_declared");
	EXPECT_EQ(Call(24, { 0, 5, 9 }), 1) << "ID 0 without an activator";
	EXPECT_EQ(Call(24, { 6, 5, 9 }), 2) << "both actors";
	EXPECT_EQ(Call(25, { 6, 5 }), 9);
	EXPECT_EQ(Call(24, { 6, 6, 0x18000 }), 2);
	EXPECT_DOUBLE_EQ(*static_cast<double*>(second->ScriptVar(FName("user_speed"), nullptr)), 1.5);
	EXPECT_EQ(Call(25, { 6, 6 }), 0x18000);
	EXPECT_EQ(Call(28, { 6, 7, 2, 44 }), 2);
	EXPECT_EQ(Call(29, { 6, 7, 2 }), 44);
	EXPECT_EQ(Call(29, { 6, 7, 3 }), 0) << "outside the array";
	EXPECT_EQ(Call(25, { 6, 8 }), 0) << "no such variable";
}

TEST_F(ExtendedFunctions, ActorFlagsByName)
{
	PClassActor* kind = Derive("Flagged");
	AActor* first = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
	AActor* second = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
	first->SetTID(9);
	second->SetTID(9);
	strings.push_back("SHOOTABLE");
	strings.push_back("NOSUCHFLAG");
	EXPECT_EQ(Call(202, { 9, 5, 1 }), 2) << "both actors changed";
	EXPECT_EQ(Call(75, { 9, 5 }), 1);
	EXPECT_EQ(Call(202, { 9, 5, 0 }), 2);
	EXPECT_EQ(Call(75, { 9, 5 }), 0);
	PrintCapture capture;
	EXPECT_EQ(Call(202, { 9, 6, 1 }), 0) << "an unknown flag changes nothing";
	EXPECT_EQ(Call(75, { 404, 5 }), 0) << "no actor";
}

TEST_F(ExtendedFunctions, UncheckedCallsReadMissingArgumentsAsZero)
{
	PrintCapture capture;
	level->tagManager.AddLineID(0, 7);
	level->tagManager.HashTags();
	level->i_compatflags2 |= 0x20000;
	EXPECT_EQ(Call(1, { 7 }), 0) << "no user key named by string 0";
	EXPECT_EQ(capture.Take(), "") << "no complaint about the count";
	level->i_compatflags2 &= ~0x20000u;
}

TEST_F(ExtendedFunctions, NamedScriptSpecialsPassTheNamesIndex)
{
	strings.push_back("UnseenNamedScript");
	const int32_t text = int32_t(strings.size() - 1);
	ASSERT_EQ(FName("UnseenNamedScript", true), NAME_None);
	PrintCapture capture;
	EXPECT_EQ(Call(39, { text, 0, 2 }), 0) << "no script of that name on this map";
	ASSERT_NE(FName("UnseenNamedScript", true), NAME_None) << "the name was made";
	EXPECT_NE(capture.Take().find("UnseenNamedScript"), std::string::npos) << "the start looked for it by name";
	EXPECT_EQ(Call(44, { text }), 0);
	EXPECT_NE(capture.Take().find("UnseenNamedScript"), std::string::npos) << "ACS_ExecuteWithResult too";
}

TEST_F(ExtendedFunctions, SoundFlagsComeFromTheChannelLoopAndLocal)
{
	static std::vector<std::pair<int, int>> played;
	played.clear();
	// The flags reach the engine's question whether the actor may play.
	struct FlagsEngine : DoomSoundEngine
	{
		bool ActorMayPlay(AActor*, EChanFlags flags) override
		{
			played.push_back({ -1, int(flags) });
			return true;
		}
	} engine;
	SoundEngine* const savedEngine = GlobalSoundEngine;
	GlobalSoundEngine = &engine;
	SoundStarted = [](AActor*, const TVector3<double>*, int channel, FSoundID, float, float) {
		played.back().first = channel;
	};
	testsupport::DefineSound("acstest/gong");
	strings.push_back("acstest/gong");
	const int32_t gong = int32_t(strings.size() - 1);
	AActor* ringer = AActor::StaticSpawn(level, Derive("Gong"), TVector3<double>(64, 64, 0), NO_REPLACE);
	ringer->SetTID(8);
	Call(61, { 8, gong, 0x15 });
	Call(61, { 8, gong, 2, 0x8000, 1, 65536, 1 });
	SoundStarted = nullptr;
	engine.Clear();
	engine.Shutdown();
	GlobalSoundEngine = savedEngine;
	ASSERT_EQ(played.size(), 2u);
	EXPECT_EQ(played[0], std::make_pair(5, 0x10));
	EXPECT_EQ(played[1], std::make_pair(2, 0x1100 | 0x4000)) << "looping and local";
}

TEST_F(ExtendedFunctions, LineAttacksAndPicks)
{
	static std::vector<std::pair<AActor*, AActor*>> hits;
	hits.clear();
	// One long room: the shooter at its west end looks east along y = 64.
	kit = std::make_unique<testsupport::LevelKit>();
	kit->map.chain(1, 4000);
	level = kit->Build();
	kit->SubsectorPerSector();
	PClassActor* kind = Derive("Shootable");
	Defaults(kind)->health = 100;
	Defaults(kind)->Height = 56;
	Defaults(kind)->radius = 20;
	Defaults(kind)->flags |= MF_SHOOTABLE | MF_SOLID;
	// The shootables' "DamageMobj" records the hit and deals it in full.
	testsupport::HookRegistry damageHooks(actor);
	damageHooks.Install(kind, "DamageMobj", [](VMValue* params, int, VMReturn* ret, int numret) {
		const testsupport::DamageHookCall hit = testsupport::DamageHookArguments(params);
		hits.push_back({ hit.target, hit.source });
		return testsupport::AnswerHook(ret, numret, hit.damage);
	});
	AActor* shooter = kit->Place(kind, 0, 32, 64);
	shooter->SetTID(1);
	AActor* target = kit->Place(kind, 0, 32 + 2040, 64);

	// Without the puff class the attack names the one it wanted.
	PrintCapture capture;
	Call(60, { 1, 0, 0, 10 });
	EXPECT_NE(capture.Take().find("'BulletPuff'"), std::string::npos);
	EXPECT_TRUE(hits.empty());
	Derive("BulletPuff");
	Call(60, { 1, 0, 0, 10, 0, 0, 0 });
	ASSERT_EQ(hits.size(), 1u) << "range 0 reaches 2048 units";
	EXPECT_EQ(hits[0].first, target);
	EXPECT_EQ(hits[0].second, shooter);
	target->Destroy();
	target = kit->Place(kind, 0, 32 + 2100, 64);
	Call(60, { 1, 0, 0, 10 });
	EXPECT_EQ(hits.size(), 1u) << "out of the default range";
	Call(60, { 1, 0, 0, 10, 0, 0, 2200 * 65536 });
	ASSERT_EQ(hits.size(), 2u) << "in the given range";
	EXPECT_EQ(hits[1].first, target);
	damageHooks.Remove(kind, "DamageMobj");

	// A pick without an id to give, of an actor without one, changes nothing.
	EXPECT_EQ(target->tid, 0);
	EXPECT_EQ(Call(83, { 1, 0, 0, 3000 * 65536, 0 }), 0);
	EXPECT_EQ(target->tid, 0);
	EXPECT_EQ(Call(83, { 1, 0, 0, 3000 * 65536, 0, 4, 0x08008000, 1 }), 1) << "forced: the id 0 is given";
	EXPECT_EQ(Call(83, { 1, 0, 0, 3000 * 65536, 12, 4, 0x08008000, 2 }), 12) << "the picked actor's new id";
	EXPECT_EQ(target->tid, 12);
	EXPECT_EQ(Call(83, { 1, 0, 0, 3000 * 65536, 13, 4, 0x08008000, 2 }), 12) << "an id is kept unless forced";
	EXPECT_EQ(Call(83, { 1, 0x8000, 0, 3000 * 65536, 13 }), 0) << "nothing picked looking west";
}

TEST_F(ExtendedFunctions, DecalDistancesAreWholeOrFixed)
{
	kit->SubsectorPerSector();
	// The definitions come from a WAD of their own, mounted once the level
	// stands.
	testsupport::WadBuilder wad;
	wad.lump("DECALDEF", "decal AcsHole { pic HOLEPIC }\n");
	testsupport::TempDir dir;
	std::vector<std::string> paths = { dir.write("decals.wad", wad.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(paths));
	TexMan.Init();
	auto hole = std::make_unique<FGameTexture>("HOLEPIC", ETextureType::Decal);
	hole->SetSize(16, 16);
	TexMan.AddGameTexture(std::move(hole));
	DecalLibrary.ReadAllDecals();
	ASSERT_NE(DecalLibrary.GetDecalByName("AcsHole"), nullptr);
	static std::vector<TVector3<double>> placed;
	placed.clear();
	EffectRequestObserver = [](const FEffectRequest& request) {
		if (request.kind == FEffectRequest::ImpactDecal) placed.push_back(request.pos);
	};
	strings.push_back("AcsHole");
	const int32_t decal = int32_t(strings.size() - 1);
	// 58 units from the east wall, facing it.
	AActor* painter = kit->Place(Derive("Painter"), 0, 70, 64);
	painter->SetTID(4);
	Call(72, { 4, decal, 8, 0, 0, 64 });
	EXPECT_TRUE(placed.empty()) << "64 / 65536 units reach no wall";
	Call(72, { 4, decal, 0, 0, 0, 64 });
	ASSERT_EQ(placed.size(), 1u) << "64 units do";
	EXPECT_DOUBLE_EQ(placed[0].X, 128);
	Call(72, { 4, decal, 0, 0, 0, 50 });
	EXPECT_EQ(placed.size(), 1u) << "50 units do not";
	EffectRequestObserver = nullptr;
	DecalLibrary.Clear();
	TexMan.DeleteAll();
}

TEST_F(ExtendedFunctions, SlideshowsGoToTheGame)
{
	static std::vector<std::pair<std::string, int>> shows;
	shows.clear();
	const FACSPresentationHooks saved = ACSPresentationHooks;
	ACSPresentationHooks.StartSlideshow = [](FLevelLocals*, FName name, int state) {
		shows.push_back({ name.GetChars(), state });
	};
	Call(211, { 1 });
	Call(211, { 0x7FFFFFF0 });
	ACSPresentationHooks = saved;
	ASSERT_EQ(shows.size(), 2u);
	EXPECT_EQ(shows[0], std::make_pair(std::string("world"), 2));
	EXPECT_EQ(shows[1].first, "None") << "no text: the level's own slideshow";
}

TEST_F(ExtendedFunctions, EveryLiveNumberRunsWithAnyArgumentCount)
{
	// Unchecked calls run whatever they get: missing arguments read 0.
	level->i_compatflags2 |= 0x20000;
	P_InitParticles(level);
	// Times added to the map's time must not overflow.
	level->maptime = 1000;
	PClassActor* kind = Derive("Bystander");
	kit->SubsectorPerSector();
	AActor* bystander = kit->Place(kind, 0, 64, 64);
	ASSERT_NE(bystander, nullptr);
	bystander->SetTID(1);
	std::vector<int> live;
	for (int number = 1; number <= 401; number++)
	{
		if ((number <= 99 && number != 37) || (number >= 200 && number <= 216) || number == 300 || number == 301 ||
			number >= 400)
		{
			live.push_back(number);
		}
	}
	ASSERT_EQ(live.size(), 119u);
	// Each row repeats over the arguments: the same value everywhere, or
	// extremes side by side.
	const std::vector<std::vector<int32_t>> rows = { { 0 }, { 1 }, { -1 }, { INT32_MIN }, { INT32_MAX }, { 0x18000 },
		{ 0, INT32_MAX, INT32_MIN, -1, 1 }, { 0, INT32_MIN, INT32_MAX }, { 1, -1, INT32_MAX, 0 }, { INT32_MAX, INT32_MIN },
		{ INT32_MIN, INT32_MAX, 0 } };
	PrintCapture quiet;
	// Once as a monster, once as a player in the game.
	for (bool asPlayer : { false, true })
	{
	if (asPlayer)
	{
		playeringame[0] = true;
		players[0].mo = bystander;
		bystander->player = &players[0];
	}
	for (int number : live)
	{
		for (const std::vector<int32_t>& row : rows)
		{
			// One script for every argument count, each a single call.
			AcsAssembler a(AcsAssembler::Header::Enhanced);
			for (int count = 0; count <= 20; count++)
			{
				auto start = a.NewLabel();
				a.Bind(start);
				for (int i = 0; i < count; i++) a.Push(row[size_t(i) % row.size()]);
				a.Op(PCD_CALLFUNC).Word(uint32_t(count)).Word(uint32_t(number));
				a.Op(PCD_DROP).Terminate();
				a.Script(count + 1, 0, 0, start);
			}
			for (const std::string& text : strings) a.String(text);
			LoadMap(a.Build());
			for (int count = 0; count <= 20; count++)
			{
				// The activator comes and goes: some functions change it.
				AActor* activator = row[0] == 1 ? nullptr : bystander;
				std::string error;
				try
				{
					P_StartScript(level, activator, nullptr, count + 1, nullptr, nullptr, 0, ACS_ALWAYS | ACS_WANTRESULT);
				}
				catch (const CRecoverableError& failure)
				{
					error = failure.GetMessage();
				}
				// Only a script call names a class, and this module's texts name none.
				if (number == 210 && count >= 2)
				{
					EXPECT_NE(error.find("ACS call to unknown class"), std::string::npos);
				}
				else EXPECT_EQ(error, "") << number << " with " << count;
			}
			level->Behaviors.UnloadModules();
		}
	}
	}
	bystander->player = nullptr;
	players[0].mo = nullptr;
	playeringame[0] = false;
	level->i_compatflags2 &= ~0x20000u;
}

}
