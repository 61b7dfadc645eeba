// GLDEFS read from fixture WADs: light blocks and their keyword rules, the
// light definition list with state lights, class associations, level
// attenuation and the savegame form, object blocks, sky boxes (also from
// SKYBOXES), colorizations, includes, and which lumps each game reads.

#include "support/actor_fixtures.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/dynamic_light.h"
#include "level/gamedefs/game_info.h"
#include "objects/serializer.h"
#include "render/scene/gldefs.h"
#include "render/scene/gldefs_support.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "world/actor_info.h"
#include "world/light_defaults.h"
#include "world/sprites.h"
#include "world/state_lights.h"
#include "world/states.h"

namespace
{

class GLDefsTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		savedGameType = gameinfo.gametype;
		gameinfo.gametype = GAME_Doom;
		TexMan.Init();
		ResetSpriteTable();
		StateLightNameList.Clear();
		StateLightList.Clear();
	}

	void TearDown() override
	{
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		ClearLightDefinitions();
		StateLightNameList.Clear();
		StateLightList.Clear();
		TexMan.Init();
		ResetSpriteTable();
		gameinfo.gametype = savedGameType;
		ActorFixture::TearDown();
	}

	std::string Parse(const std::string& text, const char* extraName = nullptr, const std::string& extra = "")
	{
		return gldefstest::Parse(dir, text, extraName, extra);
	}

	static FGameTexture* AddWall(const char* name) { return gldefstest::AddWall(name); }

	static const FLightDefaults* Light(const char* name)
	{
		return FindLightDefaults(FName(name, true));
	}

	testsupport::TempDir dir;
	int savedGameType = 0;
};

TEST_F(GLDefsTest, LightBlocksClampSwapAndStoreTheirValues)
{
	ASSERT_EQ(Parse(R"(
pointlight BRIGHT { color 1.2 0.5 -1 size 2000 offset 10 20 30 }
pointlight SMALL { size 0 attenuate 1 subtractive 1 dontlightmap 1 }
flickerlight FLICK { size 64 secondarySize 32 chance 0.5 }
flickerlight2 RANDOM { size 64 secondarySize 32 interval 0.25 }
pulselight PULSE { color 1 1 1 size 60 secondarySize 30 interval 2 }
sectorlight SECTOR { scale 0.5 }
pointlight HUGE { color 1e10 -1e10 1e300 }
sectorlight WIDE { scale 1e10 }
sectorlight NARROW { scale -1e10 }
pointlight SPOT { spot 12.3 40 dontlightothers 1 dontlightothers 0 halo 1 }
clearlights clearshaders disable_fullbright shader anything
)"),
		"");
	const FLightDefaults* bright = Light("BRIGHT");
	ASSERT_NE(bright, nullptr);
	EXPECT_EQ(std::vector<int>(bright->Args, bright->Args + 4), (std::vector<int> { 255, 127, 0, 1024 }));
	EXPECT_EQ(bright->Offset, TVector3<double>(10, 30, 20)) << "the second number is the height";
	EXPECT_EQ(bright->Attenuate, -1);

	const FLightDefaults* small = Light("SMALL");
	EXPECT_EQ(small->Args[LIGHT_INTENSITY], 1);
	EXPECT_EQ(small->Attenuate, 1);
	EXPECT_EQ(small->LightFlags, uint32_t(LF_ATTENUATE | LF_SUBTRACTIVE | LF_DONTLIGHTMAP));

	struct Case
	{
		const char* name;
		int first, second;
		bool swapped;
		double param;
	};
	for (const Case& c : { Case { "FLICK", 32, 64, true, 180 }, Case { "RANDOM", 32, 64, false, 90 },
			 Case { "PULSE", 30, 60, true, 70 } })
	{
		const FLightDefaults* light = Light(c.name);
		ASSERT_NE(light, nullptr) << c.name;
		EXPECT_EQ(light->Args[LIGHT_INTENSITY], c.first) << c.name;
		EXPECT_EQ(light->Args[LIGHT_SECONDARY_INTENSITY], c.second) << c.name;
		EXPECT_EQ(light->Swapped, c.swapped) << c.name;
		EXPECT_DOUBLE_EQ(light->Param, c.param) << c.name;
	}
	EXPECT_EQ(Light("SECTOR")->Args[LIGHT_INTENSITY], 127);
	// Numbers beyond any int are clamped before they become one.
	EXPECT_EQ(std::vector<int>(Light("HUGE")->Args, Light("HUGE")->Args + 3), (std::vector<int> { 255, 0, 255 }));
	EXPECT_EQ(Light("WIDE")->Args[LIGHT_INTENSITY], 1024);
	EXPECT_EQ(Light("NARROW")->Args[LIGHT_INTENSITY], 1);
	EXPECT_EQ(Light("SECTOR")->Type, SectorLight);
	const FLightDefaults* spot = Light("SPOT");
	EXPECT_EQ(spot->SpotInnerAngle, double(12.3f));
	EXPECT_EQ(spot->SpotOuterAngle, 40);
	EXPECT_EQ(spot->LightFlags, uint32_t(LF_SPOT));
}

TEST_F(GLDefsTest, KeywordsALightTypeDoesNotTakeAndBadBlocksAreErrors)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	for (const Case& c : {
			 Case { "pulselight P { chance 0.5 }", "Unknown tag: chance\n" },
			 Case { "sectorlight S { size 10 }", "Unknown tag: size\n" },
			 Case { "flickerlight F { interval 1 }", "Unknown tag: interval\n" },
			 Case { "pointlight P { secondarySize 3 }", "Unknown tag: secondarySize\n" },
			 Case { "pointlight P { frame X }", "Unknown tag: frame\n" },
			 Case { "pointlight P size 3", "Expected '{'.\n" },
			 Case { "pointlight P { size 3", "" },
			 Case { "nonsense", "Error parsing defs.  Unknown tag: nonsense.\n" },
			 Case { "object Nothing { light X }", "Unknown tag: light\n" },
			 Case { "object Nothing { frame TROOAABBC { light X } }", "Name longer than 8 characters: TROOAABBC\n" },
			 Case { "#include NOSUCH", "Lump 'NOSUCH' not found" },
		 })
	{
		const std::string error = Parse(c.text);
		EXPECT_NE(error, "") << c.text;
		EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
		EXPECT_NE(error.find("GLDEFS"), std::string::npos) << "the lump is named: " << error;
	}
}

TEST_F(GLDefsTest, IncludesShareTheFactorDownwardAndRefuseToRecurse)
{
	ASSERT_EQ(Parse("lightsizefactor 2\n#include INNER\npointlight AFTER { size 40 }\n"
					"pulselight PLAIN { size 40 secondarySize 60 attenuate 0 }",
				  "INNER",
				  "pointlight INSIDE { size 40 }\nlightsizefactor 3\npointlight LATER { size 40 }"),
		"");
	EXPECT_EQ(Light("INSIDE")->Args[LIGHT_INTENSITY], 80);
	EXPECT_EQ(Light("LATER")->Args[LIGHT_INTENSITY], 120);
	EXPECT_EQ(Light("AFTER")->Args[LIGHT_INTENSITY], 80) << "the included lump's factor stays there";
	EXPECT_EQ(Light("PLAIN")->Args[LIGHT_INTENSITY], 40) << "no attenuation, no factor";
	EXPECT_EQ(Light("PLAIN")->Args[LIGHT_SECONDARY_INTENSITY], 60);

	// A lump that includes itself, or one that includes its includer.
	EXPECT_NE(Parse("#include GLDEFS").find("Recursive #include of 'GLDEFS'"), std::string::npos);
	EXPECT_NE(Parse("#include OTHER", "OTHER", "#include GLDEFS").find("Recursive #include of 'GLDEFS'"),
		std::string::npos);
	// Including one lump twice in a row is no recursion.
	EXPECT_EQ(Parse("#include OTHER\n#include OTHER", "OTHER", "pointlight TWICE { size 5 }"), "");
	EXPECT_NE(Light("TWICE"), nullptr);
}

// A redefined light leaves its place and joins the end of the list, as
// when the list was walked for it.
TEST_F(GLDefsTest, RedefinedLightsMoveToTheEnd)
{
	ASSERT_EQ(Parse("pointlight A { size 1 }\npointlight B { size 2 }\npointlight C { size 3 }\n"
					"pointlight A { size 4 }\npointlight B { size 5 }\n"),
		"");
	std::vector<std::string> order;
	for (const FLightDefaults* light : LightDefinitions) order.push_back(FString(light->Name.GetChars()).MakeUpper().GetChars());
	EXPECT_EQ(order, (std::vector<std::string>{ "C", "A", "B" }));
	EXPECT_EQ(Light("A")->Args[LIGHT_INTENSITY], 4);
	EXPECT_EQ(Light("B")->Args[LIGHT_INTENSITY], 5);
}

TEST_F(GLDefsTest, ObjectBlocksGiveClassesTheirFrameLights)
{
	PClassActor* lamp = Derive("GlLamp");
	const int troo = GetSpriteIndex("TROO");
	PrintCapture prints;
	ASSERT_EQ(Parse(R"(
pointlight OLD { size 10 }
pointlight OLD { size 20 }
pointlight OTHER { size 30 }
object GlLamp { frame trooa { light OLD light OTHER } frame TROOB0 { light NOSUCH } frame TROO { light OLD } }
object NoSuchActor { frame TROOA { light OLD } }
)"),
		"");
	EXPECT_NE(prints.Take().find("Warning: dynamic lights attached to non-existent actor NoSuchActor\n"),
		std::string::npos);
	ASSERT_EQ(LightDefinitions.Size(), 2u) << "the second OLD replaced the first";
	EXPECT_EQ(Light("OLD")->Args[LIGHT_INTENSITY], 20);
	const auto& associations = ActorInfo(lamp)->LightAssociations;
	ASSERT_EQ(associations.Size(), 2u) << "a light no definition carries is dropped";
	EXPECT_EQ(associations[0]->Light, Light("OTHER")) << "a second light in a frame replaces the first";
	EXPECT_EQ(associations[0]->Sprite, troo);
	EXPECT_EQ(associations[0]->Frame, 0);
	EXPECT_EQ(associations[1]->Light, Light("OLD"));
	EXPECT_EQ(associations[1]->Frame, -1);
}

TEST_F(GLDefsTest, FrameNamesPickOneFrameOrAllOfASprite)
{
	const int troo = GetSpriteIndex("TROO");
	struct Case
	{
		const char* frame;
		int sprite, index;
	};
	for (const Case& c : { Case { "TROOA", troo, 0 }, Case { "TROOA0", troo, 0 }, Case { "TROOC0", troo, 2 },
			 Case { "TROO", troo, -1 }, Case { "TROOAB", troo, -1 }, Case { "XXXXA", -1, 0 } })
	{
		const FInternalLightAssociation association(FLightAssociation { NAME_None, c.frame, NAME_None });
		EXPECT_EQ(association.Sprite, c.sprite) << c.frame;
		EXPECT_EQ(association.Frame, c.index) << c.frame;
		EXPECT_EQ(association.Light, nullptr);
	}
}

TEST_F(GLDefsTest, StateLightsAreBoundAfterTheDefinitionsAreRead)
{
	FState first, second, none;
	AddStateLight(&first, "A");
	AddStateLight(&first, "B");
	AddStateLight(&second, "C");
	EXPECT_EQ(first.Light, 1);
	EXPECT_EQ(second.Light, 4);
	EXPECT_EQ(StateLightNameList.Size(), 5u);
	EXPECT_EQ(StateLightNameList[3], NAME_None);
	ASSERT_EQ(Parse("pointlight A { size 1 } pointlight C { size 3 }"), "");
	const FLightDefaults* a = Light("A");
	const FLightDefaults* c = Light("C");
	ASSERT_EQ(StateLightList.Size(), 6u);
	const std::vector<const FLightDefaults*> expected = { nullptr, a, UnresolvedStateLight(), nullptr, c, nullptr };
	EXPECT_EQ(std::vector<const FLightDefaults*>(StateLightList.begin(), StateLightList.end()), expected);
	EXPECT_EQ(StateLightNameList.Size(), 0u) << "the names are let go once bound";
	EXPECT_EQ(none.Light, 0);
}

TEST_F(GLDefsTest, StateLightIndicesStopAtSixteenBitsInsteadOfWrapping)
{
	std::vector<FState> states(40000);
	unsigned failedAt = 0;
	std::string message;
	for (unsigned i = 0; i < states.size(); i++)
	{
		try
		{
			AddStateLight(&states[i], "L");
		}
		catch (const CRecoverableError& error)
		{
			failedAt = i + 1;
			message = error.GetMessage();
			break;
		}
		ASSERT_EQ(states[i].Light, 2 * i + 1) << "state " << i + 1;
	}
	EXPECT_EQ(failedAt, 32769u);
	EXPECT_EQ(message, "Too many state lights");
	EXPECT_EQ(states[32767].Light, 65535);
}

TEST_F(GLDefsTest, LevelAttenuationOnlyTouchesDefinitionsThatLeaveItOpen)
{
	ASSERT_EQ(Parse("pointlight OPEN { size 8 } pointlight ON { attenuate 1 } pointlight OFF { attenuate 0 }"), "");
	const FLightDefaults* open = Light("OPEN");
	const FLightDefaults* on = Light("ON");
	const FLightDefaults* off = Light("OFF");
	FLightDefaults::SetAttenuationForLevel(true);
	EXPECT_TRUE(open->LightFlags & LF_ATTENUATE);
	EXPECT_TRUE(on->LightFlags & LF_ATTENUATE);
	EXPECT_FALSE(off->LightFlags & LF_ATTENUATE);
	FLightDefaults::SetAttenuationForLevel(false);
	EXPECT_FALSE(open->LightFlags & LF_ATTENUATE);
	EXPECT_TRUE(on->LightFlags & LF_ATTENUATE);
	EXPECT_FALSE(off->LightFlags & LF_ATTENUATE);
	// Reading the definitions again resets the state: the next level
	// applies its flag whatever the last one had.
	ASSERT_EQ(Parse("pointlight OPEN { size 8 } pointlight ON { attenuate 1 }"), "");
	EXPECT_EQ(FLightDefaults::levelAttenuation, -1);
	FLightDefaults::SetAttenuationForLevel(true);
	EXPECT_TRUE(Light("OPEN")->LightFlags & LF_ATTENUATE);
}

TEST_F(GLDefsTest, APulseDefinitionRunsFromItsFirstSizeToItsSecond)
{
	ASSERT_EQ(Parse("pulselight P { size 60 secondarySize 30 interval 2 }\n"
					"pulselight Q { size 10 secondarySize 20 interval 2 }"),
		"");
	FDynamicLight light;
	Light("P")->ApplyProperties(&light);
	EXPECT_TRUE(light.active);
	EXPECT_EQ(light.cycler.start, 60);
	EXPECT_EQ(light.cycler.end, 30);
	EXPECT_EQ(light.intensity, 60);
	EXPECT_TRUE(light.pulseReversed);
	Light("Q")->ApplyProperties(&light);
	EXPECT_EQ(light.cycler.start, 10);
	EXPECT_EQ(light.cycler.end, 20);
}

TEST_F(GLDefsTest, RunTimeLightsAreSavedUnderTheirKeyOnlyWhenThereAreAny)
{
	TArray<FLightDefaults*> lights;
	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	Serialize(writer, "userlights", lights, nullptr);
	auto* light = new FLightDefaults();
	light->Name = "torch";
	light->Offset = TVector3<double>(1, 2, 3);
	light->LightFlags = LF_SPOT;
	light->Spot = true;
	lights.Push(light);
	Serialize(writer, "other", lights, nullptr);
	const std::string json = writer.GetOutput();
	writer.Close();
	EXPECT_EQ(json.find("userlights"), std::string::npos) << json;
	for (const char* key : { "\"name\"", "\"args\"", "\"param\"", "\"pos\"", "\"type\"", "\"attenuate\"", "\"flags\"",
			 "\"swapped\"", "\"spot\"", "\"explicitpitch\"", "\"spotinner\"", "\"spotouter\"", "\"pitch\"" })
	{
		EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
	}

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	TArray<FLightDefaults*> back;
	back.Push(new FLightDefaults());
	Serialize(reader, "other", back, nullptr);
	ASSERT_EQ(back.Size(), 1u);
	EXPECT_EQ(back[0]->Name, FName("torch"));
	EXPECT_EQ(back[0]->Offset, light->Offset);
	EXPECT_TRUE(back[0]->Spot);
	// A missing key leaves no lights.
	Serialize(reader, "userlights", back, nullptr);
	EXPECT_EQ(back.Size(), 0u);
	reader.Close();
	delete light;
}

TEST_F(GLDefsTest, SkyBoxesNeedThreeOrSixFaces)
{
	AddWall("SKYN");
	for (const char* text : { "skybox BOX { SKYN SKYN SKYN SKYN }", "skybox BOX { SKYN SKYN SKYN SKYN SKYN SKYN SKYN }" })
	{
		EXPECT_NE(Parse(text).find("BOX: Skybox definition requires either 3 or 6 faces"), std::string::npos) << text;
	}
	ASSERT_EQ(Parse("skybox BOX6 fliptop { SKYN SKYN SKYN SKYN SKYN SKYN } skybox BOX3 { SKYN SKYN SKYN }"), "");
	for (const char* name : { "BOX6", "BOX3" })
	{
		FGameTexture* box = TexMan.GetGameTexture(TexMan.CheckForTexture(name, TexUse_Any, TexLookup_AllowOverride));
		ASSERT_NE(box, nullptr) << name;
		EXPECT_EQ(box->GetUseType(), TexUse_Override);
		auto* skyBox = static_cast<FSkyBox*>(box->GetTexture());
		EXPECT_EQ(skyBox->FaceTextures[0]->GetName(), FString("SKYN"));
		EXPECT_EQ(skyBox->FlipTopFace, std::string(name) == "BOX6");
	}
}

TEST_F(GLDefsTest, VavoomSkyBoxesNeedSixFacesThatExist)
{
	AddWall("SKYN");
	const std::string face = "{ map SKYN } ";
	std::string six;
	for (int i = 0; i < 6; i++) six += face;
	PrintCapture prints;
	EXPECT_EQ(Parse("", "SKYBOXES", "GOOD { " + six + "} BAD { " + six.substr(face.size()) + "{ map NOPE } }"), "");
	EXPECT_NE(prints.Take().find("Texture 'NOPE' not found in Vavoom skybox 'BAD'\n"), std::string::npos);
	FGameTexture* good = TexMan.GetGameTexture(TexMan.CheckForTexture("GOOD", TexUse_Any, TexLookup_AllowOverride));
	ASSERT_NE(good, nullptr);
	EXPECT_TRUE(static_cast<FSkyBox*>(good->GetTexture())->FlipTopFace);
	EXPECT_FALSE(TexMan.CheckForTexture("BAD", TexUse_Any, TexLookup_AllowOverride).Exists())
		<< "a sky box with a missing face is not registered";
	EXPECT_NE(Parse("", "SKYBOXES", "SEVEN { " + six + face + "}").find("SEVEN: Skybox definition requires 6 faces"),
		std::string::npos);
}

TEST_F(GLDefsTest, GlowsAndBrightmapsMarkTheirTextures)
{
	FGameTexture* wall = AddWall("GLOWW");
	FGameTexture* flat = AddWall("GLOWF");
	FGameTexture* lit = AddWall("LIT");
	AddWall("LITBM");
	PrintCapture prints;
	ASSERT_EQ(Parse(R"(
glow { walls { GLOWW NOPE } texture "GLOWF", "ff 00 00", 64, fullbright unknownword }
brightmap texture LIT { map LITBM map NOPE disablefullbright }
)"),
		"");
	EXPECT_EQ(wall->GetFlags() & (GTex_Glowing | GTex_AutoGlowColor | GTex_FullbrightGlow),
		uint32_t(GTex_Glowing | GTex_AutoGlowColor | GTex_FullbrightGlow));
	EXPECT_EQ(flat->GetFlags() & (GTex_Glowing | GTex_AutoGlowColor | GTex_FullbrightGlow),
		uint32_t(GTex_Glowing | GTex_FullbrightGlow));
	EXPECT_EQ(uint32_t(flat->GetGlowColorValue()) & 0xffffff, 0xff0000u);
	EXPECT_EQ(flat->GetGlowHeight(), 64);
	const std::string printed = prints.Take();
	EXPECT_NE(printed.find("Multiple brightmap definitions in texture LIT\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Brightmap 'NOPE' not found in texture 'LIT'\n"), std::string::npos) << printed;
	EXPECT_EQ(lit->GetBrightmap(), nullptr) << "the later map, which was not found, stands";
	EXPECT_TRUE(lit->GetFlags() & GTex_DisableFullbright);
}

TEST_F(GLDefsTest, AColorizationThatChangesNothingRemovesAnEarlierOne)
{
	ASSERT_EQ(Parse(R"(
colorization TINT { AddColor "10 20 30" ModulateColor "ff ff ff", 2 BlendColor "00 00 ff", alpha, 0.5 invert DesaturationFactor 0.25 }
colorization KEEP { BlendColor "00 00 ff", screen }
)"),
		"");
	const TextureManipulation* tint = TexMan.GetTextureManipulation("TINT");
	ASSERT_NE(tint, nullptr);
	EXPECT_EQ(uint32_t(tint->AddColor), 0x19102030u) << "alpha blend, inverted, always 16";
	EXPECT_EQ(uint32_t(tint->ModulateColor), 0x02ffffffu);
	EXPECT_EQ(uint32_t(tint->BlendColor), 0x7f0000ffu);
	EXPECT_FLOAT_EQ(tint->DesaturationFactor, 0.25f);
	EXPECT_EQ(uint32_t(TexMan.GetTextureManipulation("KEEP")->AddColor), 0x12000000u);
	// Colorizations outlive a reading of the lumps; this one takes TINT back.
	ASSERT_EQ(Parse("colorization TINT { ModulateColor \"ff ff ff\" }"), "");
	EXPECT_EQ(TexMan.GetTextureManipulation("TINT"), nullptr);
	EXPECT_NE(TexMan.GetTextureManipulation("KEEP"), nullptr);
	EXPECT_NE(Parse("colorization X { Sparkle }").find("Unknown token 'Sparkle'"), std::string::npos);
	EXPECT_NE(Parse("colorization X { BlendColor \"00 00 ff\", mix }").find("Unknown keyword 'mix'"),
		std::string::npos);
}

TEST_F(GLDefsTest, DetailBlocksAreReadAndDropped)
{
	ASSERT_EQ(Parse(R"(
detail { walls DETAIL1 1.5 2 { WALL1 WALL2 DET2 1 2 3 4 } flats { FLAT1 } }
pointlight AFTER { size 9 }
)"),
		"");
	EXPECT_EQ(Light("AFTER")->Args[LIGHT_INTENSITY], 9);
}

// The two names a game reads are fixed by the first reading in a process, so
// each game runs in a fresh process of its own.
void ReadGameDefs(int gameType)
{
	testsupport::TempDir dir;
	testsupport::WadBuilder wad;
	wad.lump("DOOMDEFS", "pointlight SHARED { size 1 } pointlight DOOMONLY { size 1 }");
	wad.lump("GLDEFS", "pointlight SHARED { size 2 }");
	std::vector<std::string> names = { dir.write("defs.wad", wad.build()).string() };
	if (!fileSystem.InitMultipleFiles(names)) std::exit(3);
	gameinfo.gametype = gameType;
	ParseGLDefs();
	const FLightDefaults* shared = FindLightDefaults("SHARED");
	const bool doomOnly = FindLightDefaults("DOOMONLY") != nullptr;
	if (shared == nullptr || shared->Args[LIGHT_INTENSITY] != 2) std::exit(4);
	std::exit(doomOnly == (gameType == GAME_Doom) ? 0 : 5);
}

TEST(GLDefsGames, DoomReadsItsOwnLumpTooOtherGamesOnlyTheCommonOne)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(ReadGameDefs(GAME_Doom), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(ReadGameDefs(GAME_Heretic), testing::ExitedWithCode(0), "");
}

} // namespace
