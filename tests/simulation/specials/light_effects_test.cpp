// Sector light effects: what each effect shows tic by tic, the starters'
// rules, light sequences, lightning, light transfers, the light specials,
// their savegame records, and fire flickers of freedoom's MAP01.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "level/gamedefs/game_info.h"
#include "objects/serializer.h"
#include "objects/thinker_iterator.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/effects/light_effects.h"
#include "simulation/specials/effects/light_transfer.h"
#include "simulation/specials/effects/lightning.h"
#include "simulation/specials/movers/floors.h"
#include "specials_support.h"
#include "support/level_kit.h"
#include "support/sound_table.h"
#include "textures/palette.h"
#include "world/player.h"

using namespace testsupport;

namespace
{

class LightTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		// A sky flat no kit texture is: the kit's rooms have indoor ceilings.
		savedSky = skyflatnum;
		skyflatnum = FTextureID(4321);
	}

	void TearDown() override
	{
		skyflatnum = savedSky;
		SoundStarted = nullptr;
		kit.reset();
		ActorWorld::TearDown();
	}

	// A row of rooms with the given lights, each joined to the next.
	FLevelLocals* Rooms(std::vector<int16_t> lights)
	{
		// The old kit goes first: its end unhooks the recorder.
		kit.reset();
		kit = std::make_unique<LevelKit>();
		kit->map.chain(int(lights.size()), 128, 0, {}, true);
		for (size_t i = 0; i < lights.size(); i++) kit->map.sectors[i].light = lights[i];
		level = kit->Build();
		return level;
	}

	sector_t* Sector(int index) { return kit->Sector(index); }

	template <class T>
	std::vector<T*> Effects(int statnum = STAT_LIGHT)
	{
		std::vector<T*> found;
		TThinkerIterator<T> it(level, statnum);
		for (T* t = it.Next(); t != nullptr; t = it.Next()) found.push_back(t);
		return found;
	}

	// The light of the sector after each of n tics.
	std::vector<int> Watch(int sector, int n)
	{
		std::vector<int> lights;
		for (int i = 0; i < n; i++)
		{
			kit->RunTics(1);
			lights.push_back(Sector(sector)->lightlevel);
		}
		return lights;
	}

	static std::string Save(DThinker* thinker)
	{
		FSerializer arc;
		arc.OpenWriter();
		thinker->Serialize(arc);
		return arc.GetOutput();
	}

	template <class T>
	T* Load(const std::string& json, int statnum = STAT_LIGHT)
	{
		T* thinker = Create<T>();
		thinker->Level = level;
		level->Thinkers.Link(thinker, statnum);
		FSerializer arc;
		EXPECT_TRUE(arc.OpenReader(json.data(), json.size()));
		thinker->Serialize(arc);
		// The savegame's reader gives thinkers their level; this one has none.
		thinker->Level = level;
		return thinker;
	}

	// Whether the keys come in this order in the record.
	static bool KeysInOrder(const std::string& json, std::vector<std::string> keys)
	{
		size_t at = 0;
		for (const std::string& key : keys)
		{
			at = json.find("\"" + key + "\"", at);
			if (at == std::string::npos) return false;
		}
		return true;
	}

	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	FTextureID savedSky;
};

}

TEST_F(LightTest, EffectsShowTheirLevels)
{
	Rooms({ 160, 100 });
	SpawnLevelThinker<DFireFlicker>(level, STAT_LIGHT, Sector(0));
	std::set<int> seen;
	for (int light : Watch(0, 1000)) seen.insert(light);
	EXPECT_EQ(seen, (std::set<int>{ 116, 128, 144, 160 }));
	EXPECT_EQ(Sector(0)->lightingdata, nullptr) << "light effects do not claim the slot";

	Rooms({ 200, 100 });
	SpawnLevelThinker<DGlow2>(level, STAT_LIGHT, Sector(0), 200, 100, 10, false);
	const std::vector<int> glow = Watch(0, 12);
	EXPECT_EQ(glow[0], 200);
	EXPECT_EQ(glow[5], 150);
	EXPECT_EQ(glow[10], 100) << "tic 11";
	EXPECT_EQ(glow[11], 110) << "tic 12, on the way back";
	SpawnLevelThinker<DGlow2>(level, STAT_LIGHT, Sector(1), 200, 100, 10, true);
	Watch(1, 12);
	EXPECT_EQ(Sector(1)->lightlevel, 100);
	EXPECT_EQ(Effects<DGlow2>().size(), 1u) << "the fade ended, the glow goes on";

	Rooms({ 200, 100 });
	auto* strobe = SpawnLevelThinker<DStrobe>(level, STAT_LIGHT, Sector(0), 5, 35, true);
	EXPECT_EQ(strobe->m_MinLight, 100);
	kit->RunTics(1);
	EXPECT_EQ(Sector(0)->lightlevel, 100) << "in sync: the first tic changes the light";
	Rooms({ 100, 200 });
	strobe = SpawnLevelThinker<DStrobe>(level, STAT_LIGHT, Sector(0), 5, 15, false);
	EXPECT_EQ(strobe->m_MinLight, 0) << "no darker neighbour";
	EXPECT_EQ(strobe->m_MaxLight, 100);

	Rooms({ 200, 96 });
	SpawnLevelThinker<DGlow>(level, STAT_LIGHT, Sector(0));
	for (int light : Watch(0, 200))
	{
		EXPECT_GE(light, 96);
		EXPECT_LE(light, 200);
	}
}

TEST_F(LightTest, StartersSkipBusySectorsAsTheyShould)
{
	Rooms({ 160, 100, 220 });
	level->tagManager.AddSectorTag(1, 5);
	level->tagManager.AddSectorTag(0, 6);

	level->EV_StartLightFading(5, 100, 20);
	EXPECT_TRUE(Effects<DGlow2>().empty()) << "already at that light";
	level->EV_StartLightFading(5, 40, 0);
	EXPECT_EQ(Sector(1)->lightlevel, 40);
	level->EV_StartLightGlowing(5, 50, 150, 0);
	EXPECT_TRUE(Effects<DGlow2>().empty());
	level->EV_StartLightGlowing(5, 50, 150, 10);
	const auto glows = Effects<DGlow2>();
	ASSERT_EQ(glows.size(), 1u);
	EXPECT_EQ(glows[0]->m_Start, 150) << "upper and lower swapped";
	EXPECT_EQ(glows[0]->m_End, 50);
	glows[0]->Destroy();

	// A live object in lightingdata makes the sector busy for strobes, not
	// for flicker.
	auto* holder = SpawnLevelThinker<DFlicker>(level, STAT_LIGHT, Sector(1), 10, 0);
	Sector(1)->lightingdata = holder;
	level->EV_StartLightStrobing(5, 200, 10, 5, 5);
	level->EV_StartLightStrobing(5, 5, 5);
	EXPECT_TRUE(Effects<DStrobe>().empty());
	level->EV_StartLightFlickering(5, 200, 10);
	EXPECT_EQ(Effects<DFlicker>().size(), 2u);
	Sector(1)->lightingdata = nullptr;

	// Brightest neighbour; with compat_light the first sector's value carries on.
	level->EV_LightTurnOn(5, -1);
	EXPECT_EQ(Sector(1)->lightlevel, 220);
	level->tagManager.AddSectorTag(2, 7);
	level->tagManager.AddSectorTag(0, 7);
	Sector(0)->lightlevel = 10;
	Sector(1)->lightlevel = 10;
	Sector(2)->lightlevel = 10;
	level->i_compatflags |= 0x20000000;
	level->EV_LightTurnOn(7, -1);
	EXPECT_EQ(Sector(0)->lightlevel, 10);
	EXPECT_EQ(Sector(2)->lightlevel, 10) << "the first sector's 10 is the next one's value";
	level->i_compatflags &= ~0x20000000u;
	level->EV_LightTurnOn(7, -1);
	EXPECT_EQ(Sector(2)->lightlevel, 10);
	Sector(1)->lightlevel = 90;
	level->EV_LightTurnOn(7, -1);
	EXPECT_EQ(Sector(0)->lightlevel, 90);
	EXPECT_EQ(Sector(2)->lightlevel, 90);

	level->EV_LightChange(6, 40000);
	EXPECT_EQ(Sector(0)->lightlevel, 32767) << "clamped";
	level->EV_TurnTagLightsOff(6);
	EXPECT_EQ(Sector(0)->lightlevel, 90);
	level->EV_LightTurnOnPartway(6, 2.0);
	EXPECT_EQ(Sector(0)->lightlevel, 90) << "fraction 2 acts as 1: the brightest neighbour";

	// Stop removes the light effects of the tag and leaves movers alone.
	SpawnLevelThinker<DStrobe>(level, STAT_LIGHT, Sector(1), 5, 5, true);
	ASSERT_TRUE(CreateFloor(level, Sector(1), DFloor::floorRaiseByValue, nullptr, 1, 64, -1, 0, false, false));
	level->EV_StopLightEffect(5);
	EXPECT_TRUE(Effects<DStrobe>().empty());
	EXPECT_TRUE(Effects<DFlicker>().empty());
	EXPECT_NE(Sector(1)->floordata, nullptr);
}

TEST_F(LightTest, LightSequencesSharePhasesAndClearSpecials)
{
	Rooms({ 100, 120, 140, 160 });
	const int specials[] = { 2, 3, 4, 3 };
	for (int i = 0; i < 4; i++) Sector(i)->special = specials[i];
	auto* first = SpawnLevelThinker<DPhased>(level, STAT_LIGHT, Sector(0), 0, 0);
	first->Propagate();
	const auto phased = Effects<DPhased>();
	ASSERT_EQ(phased.size(), 4u);
	const int phases[] = { 48, 32, 16, 0 };
	for (int i = 0; i < 4; i++)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(phased[size_t(i)]->m_Sector, Sector(i));
		EXPECT_EQ(phased[size_t(i)]->m_Phase, phases[i]);
		EXPECT_EQ(phased[size_t(i)]->m_BaseLevel, 100 + 20 * i);
		EXPECT_EQ(Sector(i)->special, 0);
	}
	const std::vector<int> lights = Watch(3, 128);
	for (int i = 0; i < 64; i++) EXPECT_EQ(lights[size_t(i)], lights[size_t(i + 64)]) << i;
	EXPECT_EQ(lights[0], 160) << "phase 0: the base";
	EXPECT_EQ(*std::max_element(lights.begin(), lights.end()), 160 + (255 - 160) * 11 / 12);
}

TEST_F(LightTest, LightningFlashesOutdoorSectorsAndComesBack)
{
	Rooms({ 240, 100, 150 });
	Sector(1)->SetTexture(sector_t::ceiling, skyflatnum);
	Sector(2)->special = 199;
	SoundStarted = [](AActor*, const TVector3<double>*, int, FSoundID sound, float, float) {
		KitCalls.Add("sound", { std::to_string(sound.index()) });
	};
	const int thunder = DefineSound("world/thunder");
	const int boom = DefineSound("test/boom");
	Sector(0)->SetTexture(sector_t::ceiling, skyflatnum);
	level->ForceLightning(0, FSoundID(boom));
	const auto lightning = Effects<DLightningThinker>(STAT_LIGHTNING);
	ASSERT_EQ(lightning.size(), 1u);
	kit->RunTics(1);
	const int flash = Sector(1)->lightlevel;
	EXPECT_GE(flash, 200);
	EXPECT_LE(flash, 231);
	EXPECT_EQ(Sector(0)->lightlevel, 240) << "brighter than any flash";
	EXPECT_EQ(lightning[0]->levels[0], DLightningThinker::NotLit);
	EXPECT_EQ(Sector(2)->lightlevel, 182) << "indoor 199: at most 32 above";
	EXPECT_TRUE(level->flags & LEVEL_LIGHTNING_FLASHING);
	kit->RunTics(1);
	EXPECT_EQ(Sector(1)->lightlevel, flash - 4);
	for (int i = 0; i < 20 && (level->flags & LEVEL_LIGHTNING_FLASHING); i++) kit->RunTics(1);
	EXPECT_FALSE(level->flags & LEVEL_LIGHTNING_FLASHING);
	EXPECT_EQ(Sector(1)->lightlevel, 100);
	EXPECT_EQ(Sector(2)->lightlevel, 150);

	// The forced sound plays once; the next flash has the level's thunder.
	level->ForceLightning(0, FSoundID());
	kit->RunTics(1);
	const auto sounds = KitCalls.Named("sound");
	ASSERT_EQ(sounds.size(), 2u);
	EXPECT_EQ(sounds[0].args[0], std::to_string(boom));
	EXPECT_EQ(sounds[1].args[0], std::to_string(thunder));

	// Mode 2 during a flash lets it finish, then the thinker goes.
	level->ForceLightning(2, FSoundID());
	for (int i = 0; i < 20; i++) kit->RunTics(1);
	EXPECT_EQ(Sector(1)->lightlevel, 100);
	EXPECT_TRUE(Effects<DLightningThinker>(STAT_LIGHTNING).empty());
}

TEST_F(LightTest, HexenLevelsWithoutSkyOrIndoorLightningGetNone)
{
	Rooms({ 100, 100 });
	Sector(0)->special = 197;
	const int savedGame = gameinfo.gametype;
	gameinfo.gametype = GAME_Hexen;
	level->flags2 |= LEVEL2_HEXENHACK;
	level->flags |= LEVEL_LIGHTNING_AT_START;
	level->StartLightning();
	EXPECT_FALSE(level->flags & LEVEL_LIGHTNING_AT_START);
	EXPECT_TRUE(Effects<DLightningThinker>(STAT_LIGHTNING).empty());
	Sector(1)->special = 198;
	level->StartLightning();
	EXPECT_EQ(Effects<DLightningThinker>(STAT_LIGHTNING).size(), 1u);
	gameinfo.gametype = savedGame;
}

TEST_F(LightTest, TransfersFollowTheControlSector)
{
	Rooms({ 200, 50, 90 });
	level->tagManager.AddSectorTag(1, 3);
	level->tagManager.AddSectorTag(2, 3);
	SpawnLevelThinker<DStrobe>(level, STAT_LIGHT, Sector(0), 200, 20, 3, 3);
	SpawnLevelThinker<DLightTransfer>(level, STAT_LIGHTTRANSFER, Sector(0), 3, true);
	for (int i : { 1, 2 })
	{
		EXPECT_EQ(Sector(i)->planes[sector_t::floor].Light, 200);
		EXPECT_EQ(Sector(i)->planes[sector_t::floor].Flags & sector_t::PLANEF_ABSLIGHTING, sector_t::PLANEF_ABSLIGHTING);
	}
	for (int tic = 0; tic < 10; tic++)
	{
		kit->RunTics(1);
		for (int i : { 1, 2 }) EXPECT_EQ(Sector(i)->planes[sector_t::floor].Light, Sector(0)->lightlevel) << tic;
	}

	// Line 0 is one-sided: back sides change nothing; front sides get the
	// light and the absolute and no-contrast flags.
	level->tagManager.AddLineID(0, 4);
	side_t* front = kit->Line(0)->sidedef[0];
	front->Light = 7;
	SpawnLevelThinker<DWallLightTransfer>(level, STAT_LIGHTTRANSFER, Sector(0), 4, uint8_t(2));
	EXPECT_EQ(front->Light, 7);
	EXPECT_EQ(front->Flags & (WALLF_ABSLIGHTING | WALLF_NOFAKECONTRAST), 0);
	SpawnLevelThinker<DWallLightTransfer>(level, STAT_LIGHTTRANSFER, Sector(0), 4, uint8_t(5));
	EXPECT_EQ(front->Light, Sector(0)->lightlevel);
	EXPECT_EQ(front->Flags & (WALLF_ABSLIGHTING | WALLF_NOFAKECONTRAST), WALLF_ABSLIGHTING | WALLF_NOFAKECONTRAST);
}

TEST_F(LightTest, LightSpecialsAlwaysSucceed)
{
	Rooms({ 160, 100 });
	for (int special : { 109, 110, 111, 112, 113, 114, 115, 116, 117, 232, 233, 234 })
	{
		EXPECT_EQ(P_ExecuteSpecial(level, special, nullptr, nullptr, false, 99, 1, 2, 3, 4), 1) << special;
	}
	line_t* line = kit->Line(0);
	line->special = 113;
	line->args[0] = 42;
	line->args[1] = 10;
	line->args[2] = 20;
	line->activation = SPAC_Cross;
	line->flags &= ~ML_REPEAT_SPECIAL;
	AActor* walker = kit->Place(actor, 0, 64, 64);
	player_t player;
	walker->player = &player;
	EXPECT_TRUE(P_ActivateLine(line, walker, 0, SPAC_Cross));
	EXPECT_EQ(line->special, 0) << "a one-shot light special is used up though no sector has tag 42";
	walker->player = nullptr;
}

TEST_F(LightTest, GlowAsLongAsAnIntTurnsAtItsEnd)
{
	// A script's glow of INT_MAX tics, on its last tics: the count runs one
	// past INT_MAX before the glow turns.
	Rooms({ 160 });
	auto* glow = SpawnLevelThinker<DGlow2>(level, STAT_LIGHT, Sector(0), 200, 100, INT_MAX, false);
	glow->m_Tics = INT_MAX - 1;
	EXPECT_EQ(Watch(0, 2), (std::vector<int>{ 100, 100 }));
	EXPECT_EQ(glow->m_Tics, 1);
	EXPECT_EQ(glow->m_Start, 100);
	EXPECT_EQ(glow->m_End, 200);
}

TEST_F(LightTest, SavedEffectsTickOnAsBefore)
{
	Rooms({ 200, 60 });
	auto* original = SpawnLevelThinker<DStrobe>(level, STAT_LIGHT, Sector(0), 5, 9, true);
	kit->RunTics(4);
	const std::string saved = Save(original);
	EXPECT_TRUE(KeysInOrder(saved, { "sector", "count", "minlight", "maxlight", "darktime", "brighttime" })) << saved;
	// The copy runs on the neighbour, from the same light: both show the
	// same levels on every tic.
	Sector(1)->lightlevel = Sector(0)->lightlevel;
	auto* loaded = Load<DStrobe>(saved);
	ASSERT_EQ(loaded->m_Sector, Sector(0));
	loaded->m_Sector = Sector(1);
	for (int tic = 0; tic < 40; tic++)
	{
		kit->RunTics(1);
		EXPECT_EQ(Sector(1)->lightlevel, Sector(0)->lightlevel) << tic;
	}

	// Damaged records: a glow of no length, a lightning list of 3 values.
	auto* glow = Load<DGlow2>(R"({"sector":0,"start":100,"end":50,"maxtics":0,"tics":0,"oneshot":false})");
	EXPECT_EQ(glow->m_MaxTics, 1);
	kit->RunTics(2);
	auto* lightning = Load<DLightningThinker>(R"({"stopped":false,"next":50,"count":0,"levels":[1,2,3]})", STAT_LIGHTNING);
	ASSERT_EQ(lightning->levels.Size(), level->sectors.Size());
	EXPECT_EQ(lightning->levels[0], 1);
	EXPECT_TRUE(KeysInOrder(Save(lightning), { "stopped", "next", "count", "levels" }));
}

TEST_F(LightTest, FreedoomMap01FireFlickers)
{
	kit = std::make_unique<LevelKit>();
	level = kit->LoadFreedoom("freedoom2.wad", "MAP01");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed";
	ASSERT_GT(level->sectors.Size(), 144u);
	ASSERT_EQ(Sector(144)->lightlevel, 144);
	ASSERT_EQ(Sector(43)->lightlevel, 255);
	SpawnLevelThinker<DFireFlicker>(level, STAT_LIGHT, Sector(144));
	SpawnLevelThinker<DFireFlicker>(level, STAT_LIGHT, Sector(43));
	std::set<int> quiet, lively;
	for (int tic = 0; tic < 200; tic++)
	{
		kit->RunTics(1);
		quiet.insert(Sector(144)->lightlevel);
		lively.insert(Sector(43)->lightlevel);
	}
	EXPECT_EQ(quiet, (std::set<int>{ 144 })) << "the darkest neighbour at 128 leaves no room";
	EXPECT_EQ(lively, (std::set<int>{ 207, 223, 239, 255 }));
}

TEST_F(LightTest, SavedLightningListFitsTheLevel)
{
	Rooms({ 100, 110, 120, 130, 140 });
	auto* lightning = Load<DLightningThinker>(
		R"({"stopped":false,"next":50,"count":0,"levels":[1,2,3],"tempsound":0})", STAT_LIGHTNING);
	ASSERT_EQ(lightning->levels.Size(), 5u);
	EXPECT_EQ(lightning->levels[2], 3);
	EXPECT_EQ(lightning->levels[3], DLightningThinker::NotLit);
	EXPECT_EQ(lightning->levels[4], DLightningThinker::NotLit);
	EXPECT_TRUE(KeysInOrder(Save(lightning), { "stopped", "next", "count", "levels", "tempsound" }));
	// During a flash the level says so; the flash's end clears it.
	Sector(0)->SetTexture(sector_t::ceiling, skyflatnum);
	level->ForceLightning(0, FSoundID());
	kit->RunTics(1);
	EXPECT_TRUE(level->flags & 0x10000000);
	for (int i = 0; i < 40 && (level->flags & 0x10000000); i++) kit->RunTics(1);
	EXPECT_FALSE(level->flags & 0x10000000);
	EXPECT_EQ(Sector(0)->lightlevel, 100);
}
