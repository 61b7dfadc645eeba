// The engine archive's status bars, alternative HUD, intermission fonts and
// the intermission between two levels, over freedoom2's pictures: what the
// running program draws through the 2D drawer, from a marine's inventory in
// a built room.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/audio/movies/screen_job.h"
#include "console/events.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "game/display/display.h"
#include "game/display/standard_fonts.h"
#include "level/hub_statistics.h"
#include "game/flow/intermission.h"
#include "hud/sbarinfo/custom_status_bar.h"
#include "hud/mug_shot.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "hud/status_bar.h"
#include "hud/sbarinfo/status_bar_creation.h"
#include "level/mapinfo/intermission_definitions.h"
#include "level/mapinfo/map_info.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/natives/script_util.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/player_classes.h"
#include "simulation/actors/states/label_storage.h"
#include "support/compiler_session.h"
#include "support/console_commands.h"
#include "support/engine_archive.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "support/print_capture.h"
#include "support/script_room.h"
#include "textures/anim_texture.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "render/scene/sprite_definitions.h"
#include "ui/intermission.h"
#include "ui/intermission/intermission_screens.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/weapon_slots.h"
#include "world/world_state.h"

namespace
{

namespace fs = std::filesystem;

class FreedoomScreens : public ::testing::Test
{
protected:
	void SetUp() override
	{
		VELMOR_SKIP_WITHOUT_GAME_DATA("freedoom2.wad");
		testsupport::StartCompilerSession();
		savedHooks = GameHooks;
		saved = gameinfo;
		started = true;
	}

	// The engine archive, freedoom2 and an optional add-on; the scripts, the
	// pictures and fonts, and the game's SBARINFO definitions, as the
	// engine's start-up makes them.
	void Start(const std::string& addOn = "")
	{
		std::vector<std::string> names = {VELMOR_ENGINE_ARCHIVE,
			testsupport::FreedoomWad("freedoom2.wad").string()};
		if (!addOn.empty())
		{
			names.push_back(addOn);
		}
		fileSystem.SetEngineArchiveName(names[0].c_str());
		// The game's filters, as the engine mounts the archive for Doom 2.
		FileSys::LumpFilterInfo filter;
		filter.gameFilters = {"game-DoomStrifeChex", "game-DoomChex", "game-Doom", "doom.doom2"};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names, &filter));
		gameinfo.gametype = GAME_Doom;
		gameinfo.PlayerClassNames.Clear();
		gameinfo.PlayerClassNames.Push(FName("DoomPlayer"));
		gameinfo.statusbarclass = FName("DoomStatusBar");
		gameinfo.statusbarclassfile = 0;
		gameinfo.statusbar = "sbarinfo/doom.txt";
		gameinfo.statusbarfile = 0;
		gameinfo.statusscreen_single = FName("DoomStatusScreen");
		// The Doom games' weapon slots, as their GAMEINFO lists them.
		const std::vector<std::vector<const char*>> slots = {{}, {"Fist", "Chainsaw"}, {"Pistol"},
			{"Shotgun", "SuperShotgun"}, {"Chaingun"}, {"RocketLauncher"}, {"PlasmaRifle"}, {"BFG9000"}};
		for (size_t slot = 0; slot < slots.size(); slot++)
		{
			gameinfo.DefaultWeaponSlots[slot].Clear();
			for (const char* weapon : slots[slot])
			{
				gameinfo.DefaultWeaponSlots[slot].Push(FName(weapon));
			}
		}
		PrintCapture quiet;
		LoadActors();
		SetupPlayerClasses();
		InitPalette();
		TexMan.Init();
		TexMan.AddTextures(nullptr, nullptr, nullptr);
		V_InitFontColors();
		V_InitFonts();
		InitDoomFonts();
		SBarInfo::Load();
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		drawer.Begin();
	}

	void TearDown() override
	{
		if (!started)
		{
			return;
		}
		if (drawer2D == &drawer)
		{
			drawer.End();
			drawer2D = savedDrawer;
		}
		DeleteScreenJob();
		ST_Clear();
		FreeSBarInfoScript();
		MugShotStateTable.Clear();
		V_ClearFonts();
		testsupport::BuildQueuedFunctions();
		PlayerClasses.Clear();
		TexMan.Init();
		ScriptUtil::Clear();
		GameHooks = savedHooks;
		StateLabels.Clear();
		testsupport::EndCompilerSession();
		FatalErrorRaised = false;
		gameinfo = saved;
		// Tests that read the archive's strings leave none behind.
		LocalStrings.languageTables.Clear();
		LocalStrings.UpdateLanguage(nullptr);
	}

	// A marine with the pistol in hand and its 50 bullets, as a new game
	// starts it.
	static AActor* Marine(FLevelLocals& level, player_t& player)
	{
		AActor* pawn = SpawnByName(&level, FName("DoomPlayer"), {64, 64, 0}, NO_REPLACE);
		if (pawn == nullptr)
		{
			return nullptr;
		}
		pawn->player = &player;
		player.mo = pawn;
		player.camera = pawn;
		player.health = pawn->health;
		// A player record fresh from a new game: no cheats, hurt or flash
		// left by earlier tests, which the face would show.
		player.cheats = 0;
		player.damagecount = 0;
		player.bonuscount = 0;
		player.attackdown = false;
		auto* give = dynamic_cast<PFunction*>(
			PClass::FindClass("DoomPlayer")->FindSymbol(FName("GiveDefaultInventory"), true));
		if (give == nullptr)
		{
			return nullptr;
		}
		VMValue self(static_cast<DObject*>(pawn));
		VMCall(give->Variants[0].Implementation, &self, 1, nullptr, 0);
		FWeaponSlots::SetupWeaponSlots(pawn);
		return pawn;
	}

	static void Give(AActor* pawn, const char* item, int amount)
	{
		ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
			int(FName(item).GetIndex()), ScriptUtil::Int, amount, ScriptUtil::End);
	}

	// The picture a drawn texture shows: its own name, or for a font's glyph
	// (a texture of its own over the same picture) the digit picture's.
	static std::string NameOf(FGameTexture* texture)
	{
		if (texture->GetName().Len() > 0)
		{
			return texture->GetName().GetChars();
		}
		for (const char* stem : {"STTNUM", "STYSNUM", "WINUM"})
		{
			for (int digit = 0; digit <= 9; digit++)
			{
				const std::string name = stem + std::to_string(digit);
				FGameTexture* picture = TexMan.GetGameTexture(TexMan.CheckForTexture(name.c_str(), TexUse_Any,
					TEXMAN_TryAny));
				if (picture != nullptr && picture->GetTexture() == texture->GetTexture())
				{
					return name;
				}
			}
		}
		for (const char* name : {"STTPRCNT", "STTMINUS", "WIPCNT", "WIMINUS", "WICOLON"})
		{
			FGameTexture* picture = TexMan.GetGameTexture(TexMan.CheckForTexture(name, TexUse_Any, TEXMAN_TryAny));
			if (picture != nullptr && picture->GetTexture() == texture->GetTexture())
			{
				return name;
			}
		}
		return "";
	}

	// The names of the pictures drawn since the drawer was last cleared, a
	// name for each quad.
	std::multiset<std::string> Drawn() const
	{
		std::multiset<std::string> names;
		for (const RenderCommand& command : drawer.commands)
		{
			if (command.kind == RenderCommand::Draw && command.texture != nullptr)
			{
				for (int quad = 0; quad < command.vertexCount / 4; quad++)
				{
					names.insert(NameOf(command.texture));
				}
			}
		}
		return names;
	}

	static int Count(const std::multiset<std::string>& names, const char* name)
	{
		return int(names.count(name));
	}

	F2DDrawer drawer{640, 400};
	F2DDrawer* savedDrawer = nullptr;
	bool started = false;
	FxGameHooks savedHooks;
	gameinfo_t saved;
};

TEST_F(FreedoomScreens, TheDoomBarIsMadeAndDrawsTheMarinesNumbers)
{
	Start();
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	AActor* pawn = Marine(room.level(), *inGame);
	ASSERT_NE(pawn, nullptr);
	ASSERT_NE(inGame->ReadyWeapon, nullptr);

	PrintCapture capture;
	ST_CreateStatusBar(false);
	ASSERT_NE(StatusBar, nullptr);
	EXPECT_STREQ(StatusBar->GetClass()->TypeName(), "DoomStatusBar");
	EXPECT_EQ(StatusBar->CPlayer, &players[0]) << "AttachToPlayer ran";
	EXPECT_EQ(StatusBar->RelTop, 32) << "Init ran";
	EXPECT_EQ(capture.Take(), "");
	EXPECT_EQ(StatusBar->Alpha, 1.0);

	StatusBar->CallTick();
	StatusBar->CallDraw(HUD_StatusBar, 0);
	const auto drawn = Drawn();

	EXPECT_EQ(Count(drawn, "STBAR"), 1);
	EXPECT_EQ(Count(drawn, "STARMS"), 1);
	// Health 100 and 50 bullets in the big red digits; armour 0 as "  0".
	EXPECT_EQ(Count(drawn, "STTNUM1"), 1);
	EXPECT_EQ(Count(drawn, "STTNUM5"), 1);
	EXPECT_EQ(Count(drawn, "STTNUM0"), 2 + 1 + 1);
	EXPECT_EQ(Count(drawn, "STTPRCNT"), 2);
	// The arms panel: only slot 2 held; the face looks ahead at full health.
	EXPECT_EQ(Count(drawn, "STGNUM2"), 0);
	EXPECT_EQ(Count(drawn, "STGNUM3") + Count(drawn, "STGNUM4") + Count(drawn, "STGNUM5") +
			Count(drawn, "STGNUM6") + Count(drawn, "STGNUM7"),
		5);
	int faces = 0;
	for (const std::string& name : drawn)
	{
		faces += name.rfind("STFST0", 0) == 0 ? 1 : 0;
	}
	EXPECT_EQ(faces, 1);
	EXPECT_EQ(Count(drawn, "STKEYS0"), 0);

	// The bar's pictures draw in their own colours, opaque, and the
	// background spans the whole scaled bar.
	for (const RenderCommand& command : drawer.commands)
	{
		if (command.kind != RenderCommand::Draw || command.texture == nullptr)
		{
			continue;
		}
		const std::string name = NameOf(command.texture);
		if (name != "STBAR" && name.rfind("STFST", 0) != 0 && name != "STARMS")
		{
			continue;
		}
		EXPECT_EQ(drawer.vertices[command.firstVertex].color, PalEntry(0xffffffffu)) << name;
		if (name == "STBAR")
		{
			const double left = drawer.vertices[command.firstVertex].x;
			const double right = drawer.vertices[command.firstVertex + 2].x;
			EXPECT_DOUBLE_EQ(left, StatusBar->BarOriginX);
			EXPECT_DOUBLE_EQ(right - left, 320 * StatusBar->BarScale.X);
		}
	}
}

TEST_F(FreedoomScreens, KeysAmmunitionAndTheEnlargedViewFollowTheInventory)
{
	Start();
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	AActor* pawn = Marine(room.level(), *inGame);
	ASSERT_NE(pawn, nullptr);
	Give(pawn, "BlueCard", 1);
	Give(pawn, "RedSkull", 1);
	Give(pawn, "Shotgun", 1);
	ST_CreateStatusBar(false);
	ASSERT_NE(StatusBar, nullptr);

	StatusBar->CallDraw(HUD_StatusBar, 0);
	auto drawn = Drawn();
	EXPECT_EQ(Count(drawn, "STKEYS0"), 1) << "blue card";
	EXPECT_EQ(Count(drawn, "STKEYS5"), 1) << "red skull";
	EXPECT_EQ(Count(drawn, "STKEYS1") + Count(drawn, "STKEYS4"), 0) << "no yellow key";
	EXPECT_EQ(Count(drawn, "STGNUM3"), 0) << "the shotgun's slot is held";

	drawer.Clear();
	drawer.Begin();
	StatusBar->CallDraw(HUD_Fullscreen, 0);
	drawn = Drawn();
	EXPECT_EQ(Count(drawn, "STBAR"), 0);
	EXPECT_EQ(Count(drawn, "MEDIA0"), 1);
	EXPECT_EQ(Count(drawn, "STKEYS0"), 1);
	EXPECT_EQ(Count(drawn, "STKEYS5"), 1);
	EXPECT_GE(Count(drawn, "STTNUM1"), 1) << "health 100";
}

TEST_F(FreedoomScreens, TheAlternativeHudIsMadeOnceAndDrawnEveryFrame)
{
	Start();
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	ASSERT_NE(Marine(room.level(), *inGame), nullptr);
	ST_CreateStatusBar(false);
	ASSERT_NE(StatusBar, nullptr);
	ASSERT_NE(StatusBar->AltHudObject, nullptr);
	EXPECT_STREQ(StatusBar->AltHudObject->GetClass()->TypeName(), "AltHud");
	// Init chose its fonts.
	EXPECT_NE(*static_cast<FFont**>(StatusBar->AltHudObject->ScriptVar(FName("HudFont"), nullptr)), nullptr);

	for (int frame = 0; frame < 2; frame++)
	{
		drawer.Clear();
		drawer.Begin();
		StatusBar->DrawAltHUD();
		EXPECT_EQ(Count(Drawn(), "MEDIA0"), 1) << "frame " << frame;
		EXPECT_EQ(*static_cast<int*>(StatusBar->AltHudObject->ScriptVar(FName("hudwidth"), nullptr)), 640 / GetUIScale(&drawer, 0));
	}
}

TEST_F(FreedoomScreens, TheIntermissionFontIsMadeOfTheDigitPictures)
{
	Start();
	ASSERT_NE(IntermissionFont, nullptr);
	EXPECT_STREQ(IntermissionFont->GetName().GetChars(), "IntermissionFont_Doom");
	for (char digit = '0'; digit <= '9'; digit++)
	{
		FGameTexture* glyph = IntermissionFont->GetChar(digit, CR_UNTRANSLATED, nullptr);
		ASSERT_NE(glyph, nullptr) << digit;
		EXPECT_EQ(NameOf(glyph), std::string("WINUM") + digit);
	}
	ASSERT_NE(V_GetFont("HUDFONT_DOOM"), nullptr);
	ASSERT_NE(V_GetFont("INDEXFONT_DOOM"), nullptr);
}

TEST_F(FreedoomScreens, AnAddOnBarOnTheDoomBaseDrawsEveryPictureItNames)
{
	// The add-on's own SBARINFO that builds on the standard bar.
	testsupport::TempDir dir;
	testsupport::ZipBuilder zip;
	zip.member("sbarinfo.txt", "base Doom;\nheight 32;\n");
	Start(dir.write("bar.pk3", zip.build()).string());

	// The standard bar's own bars make the add-on's definition one of its
	// own, and the add-on's SBARINFO is newer than GAMEINFO's class.
	ASSERT_NE(SBarInfoScript[SCRIPT_CUSTOM], nullptr);
	EXPECT_EQ(SBarInfoScript[SCRIPT_CUSTOM]->baseGame, 0);
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	ASSERT_NE(Marine(room.level(), *inGame), nullptr);
	PrintCapture capture;
	ST_CreateStatusBar(false);
	DBaseStatusBar* bar = StatusBar;
	ASSERT_NE(bar, nullptr);
	EXPECT_STREQ(bar->GetClass()->TypeName(), "SBarInfoWrapper");
	bar->CallTick();
	bar->CallDraw(HUD_StatusBar, 0);
	EXPECT_EQ(capture.Take(), "");

	const SBarInfo* definition = SBarInfoScript[SCRIPT_CUSTOM];
	ASSERT_NE(definition, nullptr);
	for (unsigned i = 0; i < definition->images.Size(); i++)
	{
		const char* name = definition->images[i].GetChars();
		EXPECT_TRUE(TexMan.CheckForTexture(name, TexUse_Any, TEXMAN_TryAny).Exists())
			<< name << " is unresolved";
	}
	const auto drawn = Drawn();
	EXPECT_EQ(Count(drawn, "STBAR"), 1);
	EXPECT_GE(Count(drawn, "STTNUM1"), 1) << "health 100";
	EXPECT_GE(Count(drawn, "STTNUM5"), 1) << "50 bullets";
	EXPECT_EQ(Count(drawn, "STGNUM2"), 0) << "the pistol's slot is held";
	EXPECT_EQ(Count(drawn, "STGNUM3"), 1);
}

// The pause: the Doom bar leaves it to the game's pause sign; a bar that
// draws its own is asked with the pausing player and no sign follows.
TEST_F(FreedoomScreens, ABarThatDrawsThePauseItselfReplacesThePauseSign)
{
	testsupport::TempDir dir;
	testsupport::ZipBuilder zip;
	zip.member("fennic.txt", "version \"4.14\"\n"
							 "class PauseBar : DoomStatusBar\n{\n"
							 "\tint pausedBy;\n"
							 "\toverride bool DrawPaused(int player) { pausedBy = player + 100; return true; }\n}\n");
	Start(dir.write("pause.pk3", zip.build()).string());
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	ASSERT_NE(Marine(room.level(), *inGame), nullptr);
	const int savedPaused = paused;
	paused = 1;
	gameinfo.pausesign = "M_PAUSE";

	PrintCapture capture;
	ST_CreateStatusBar(false);
	ASSERT_NE(StatusBar, nullptr);
	D_DrawPause(&drawer);
	EXPECT_EQ(Count(Drawn(), "M_PAUSE"), 1) << "the Doom bar draws no pause of its own";

	drawer.Clear();
	drawer.Begin();
	gameinfo.statusbarclass = FName("PauseBar");
	ST_CreateStatusBar(false);
	ASSERT_NE(StatusBar, nullptr);
	ASSERT_STREQ(StatusBar->GetClass()->TypeName(), "PauseBar");
	D_DrawPause(&drawer);
	EXPECT_EQ(Count(Drawn(), "M_PAUSE"), 0);
	PField* field = dynamic_cast<PField*>(StatusBar->GetClass()->FindSymbol(FName("pausedBy"), true));
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(*reinterpret_cast<int*>(reinterpret_cast<uint8_t*>(StatusBar) + field->Offset), 100)
		<< "asked with the pausing player, counted from 0";
	EXPECT_EQ(capture.Take(), "");
	paused = savedPaused;
}

// An add-on may not bring its own copy of a standard bar.
TEST_F(FreedoomScreens, AnAddOnCarryingTheStandardBarEndsTheStart)
{
	testsupport::TempDir dir;
	testsupport::ZipBuilder zip;
	zip.member("sbarinfo.txt", "base Doom;\n");
	zip.member("sbarinfo/doom.txt", "height 32;\n");
	const std::string addOn = dir.write("ownbar.pk3", zip.build()).string();
	try
	{
		Start(addOn);
		ADD_FAILURE() << "the start went on";
	}
	catch (const CEngineError& error)
	{
		EXPECT_EQ(error.GetMessage(), "File " + addOn + " is overriding core lump sbarinfo/Doom.txt.");
	}
}

// One key press for the runner.
event_t KeyDown()
{
	event_t event{};
	event.type = EV_KeyDown;
	event.data1 = 28;
	return event;
}

TEST_F(FreedoomScreens, TheLevelTransitionCountsTheStatisticsAndEndsOnKeys)
{
	Start();
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	ASSERT_NE(Marine(room.level(), *inGame), nullptr);

	wbstartstruct_t statistics;
	statistics.current = "MAP01";
	statistics.next = "MAP02";
	statistics.thisname = "Entryway";
	statistics.nextname = "Underhalls";
	statistics.maxkills = 10;
	statistics.maxitems = 4;
	statistics.maxsecret = 2;
	statistics.partime = 30 * 35;
	statistics.totaltime = 95 * 35;
	statistics.plyr[0].skills = 5;
	statistics.plyr[0].sitems = 4;
	statistics.plyr[0].ssecret = 1;
	statistics.plyr[0].stime = 95 * 35;

	PrintCapture capture;
	DObject* screen = WI_Start(&statistics);
	ASSERT_NE(screen, nullptr);
	EXPECT_STREQ(screen->GetClass()->TypeName(), "DoomStatusScreen");
	EXPECT_EQ(capture.Take().find("not found"), std::string::npos);

	bool completed = false;
	RunIntermission(nullptr, nullptr, nullptr, screen, [&](bool) { completed = true; });
	ASSERT_NE(cutscene.runner, nullptr);
	EXPECT_EQ(gameaction, ga_intermission) << "the runner validated and plays";
	EXPECT_FALSE(completed);

	// The counters run up: kills reach 50 percent, items 100, secrets 50.
	auto field = [screen](const char* name) { return *static_cast<int*>(screen->ScriptVar(FName(name), nullptr)); };
	for (int tic = 0; tic < 35 * 12 && field("sp_state") < 10; tic++)
	{
		ASSERT_TRUE(ScreenJobTick());
	}
	EXPECT_EQ(field("sp_state"), 10) << "every stage counted";
	EXPECT_EQ(field("cnt_kills"), 50);
	EXPECT_EQ(field("cnt_items"), 100);
	EXPECT_EQ(field("cnt_secret"), 50);
	EXPECT_EQ(field("cnt_time"), 95);
	EXPECT_EQ(field("cnt_par"), 30);

	ScreenJobDraw();
	const auto drawn = Drawn();
	EXPECT_EQ(Count(drawn, "INTERPIC"), 1);
	EXPECT_EQ(Count(drawn, "WIOSTK"), 1);
	EXPECT_EQ(Count(drawn, "WIPCNT"), 3) << "three percentages";
	EXPECT_EQ(Count(drawn, "WITIME"), 1);
	EXPECT_EQ(Count(drawn, "WIPAR"), 1);

	// A key turns to the level ahead, and the page ends by itself.
	event_t key = KeyDown();
	EXPECT_TRUE(ScreenJobResponder(&key));
	ASSERT_TRUE(ScreenJobTick());
	EXPECT_EQ(field("CurState"), 1) << "ShowNextLoc";
	drawer.Clear();
	drawer.Begin();
	ScreenJobDraw();
	EXPECT_EQ(Count(Drawn(), "WIENTER"), 1);

	int tics = 0;
	while (ScreenJobTick() && tics < 35 * 10)
	{
		tics++;
	}
	EXPECT_LT(tics, 35 * 10) << "the runner ends";
	EndScreenJob();
	EXPECT_TRUE(completed);
	EXPECT_EQ(cutscene.runner, nullptr);
}

TEST_F(FreedoomScreens, AStatusScreenClassThatIsNoneIsReplaced)
{
	Start();
	wbstartstruct_t statistics;
	statistics.next = "MAP02";
	gameinfo.statusscreen_single = FName("DoomStatusBar");
	PrintCapture capture;
	DObject* screen = WI_Start(&statistics);
	ASSERT_NE(screen, nullptr);
	EXPECT_STREQ(screen->GetClass()->TypeName(), "RavenStatusScreen");
	EXPECT_EQ(capture.Take(), "Status screen class DoomStatusBar not found - reverting to default\n");
	screen->Destroy();
}

}

namespace
{

TEST_F(FreedoomScreens, AClustersTextFollowsTheStatisticsInOneTransition)
{
	Start();
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	ASSERT_NE(Marine(room.level(), *inGame), nullptr);
	wbstartstruct_t statistics;
	statistics.current = "MAP06";
	statistics.next = "MAP07";
	statistics.maxkills = 1;
	DObject* screen = WI_Start(&statistics);
	ASSERT_NE(screen, nullptr);
	DObject* text = F_StartFinale("", 0, -1, 0, "FLOOR4_8", "Between the clusters.", false, false, false, false,
		NAME_None);
	ASSERT_NE(text, nullptr);

	bool completed = false;
	RunIntermission(nullptr, nullptr, text, screen, [&](bool) { completed = true; });
	EXPECT_EQ(gameaction, ga_intermission);
	// Keys hurry the statistics along, then type out and close the text.
	int tics = 0;
	int statisticsTics = -1;
	int textTics = 0;
	while (ScreenJobTick() && tics < 35 * 60)
	{
		tics++;
		if (tics % 20 == 0)
		{
			event_t key = KeyDown();
			ScreenJobResponder(&key);
		}
		drawer.Clear();
		drawer.Begin();
		ScreenJobDraw();
		const auto drawn = Drawn();
		if (Count(drawn, "FLOOR4_8") > 0)
		{
			textTics++;
			EXPECT_EQ(Count(drawn, "INTERPIC"), 0) << "one page at a time";
		}
		else if (textTics == 0)
		{
			statisticsTics = tics;
		}
	}
	EXPECT_LT(tics, 35 * 60) << "the runner ends";
	EXPECT_GT(statisticsTics, 0) << "the statistics come first";
	EXPECT_GT(textTics, 0) << "then the text over its flat";
	EndScreenJob();
	EXPECT_TRUE(completed);
}

} // namespace

namespace
{

TEST_F(FreedoomScreens, TestFinaleShowsAStringTableTextOnTheFinalePage)
{
	Start();
	LocalStrings.LoadStrings(fileSystem, "");
	gameinfo.finaleFlat = "FLOOR4_8";
	PrintCapture capture;
	const struct
	{
		const char* command;
		const char* printed;
	} refusals[] = {
		{"testfinale", "Usage: testfinale stringlabel [langId]\n"},
		{"testfinale C1TEXT e", "Language ID must be 2 or 3 characters\n"},
		{"testfinale C1TEXT engl", "Language ID must be 2 or 3 characters\n"},
		{"testfinale NOSUCHTEXT", "Text does not exist\n"},
		{"testfinale C1TEXT FR", "Text does not exist\n"},
	};
	for (const auto& refusal : refusals)
	{
		testsupport::RunCommand(refusal.command);
		EXPECT_EQ(capture.Take(), refusal.printed) << refusal.command;
		EXPECT_EQ(cutscene.runner, nullptr) << refusal.command;
	}

	testsupport::RunCommand("testfinale C1TEXT");
	ASSERT_NE(cutscene.runner, nullptr);
	EXPECT_EQ(gameaction, ga_intermission);
	for (int tic = 0; tic < 35 * 3; tic++)
	{
		ASSERT_TRUE(ScreenJobTick()) << "an ending's page stays up";
	}
	ScreenJobDraw();
	EXPECT_GE(Count(Drawn(), "FLOOR4_8"), 1);
	EndScreenJob();
	EXPECT_EQ(gameaction, ga_nothing) << "the test ends in no action";
	// The ending's controller stays with its job until the collector
	// finds neither referenced any more.
	GC::FullGC();
}

TEST_F(FreedoomScreens, MeasuringTheFinaleTextsNamesOnlyThoseTooBigForThePage)
{
	Start();
	LocalStrings.LoadStrings(fileSystem, "");
	std::string longLine(200, 'W');
	LocalStrings.InsertString(0, default_table, FName("C2TEXT"), longLine.c_str());
	std::string manyLines;
	for (int line = 0; line < 25; line++)
	{
		manyLines += "line\n";
	}
	LocalStrings.InsertString(0, MakeLanguageId('d', 'e'), FName("E1TEXT"), manyLines.c_str());
	LocalStrings.UpdateLanguage(nullptr);
	PrintCapture capture;
	testsupport::RunCommand("measureintermissions");
	const int wide = SmallFont->StringWidth(longLine.c_str());
	EXPECT_EQ(capture.Take(), "C2TEXT, : " + std::to_string(wide) + " x 1\nE1TEXT, de: " +
		std::to_string(SmallFont->StringWidth(manyLines.c_str())) + " x 26\n");
}

} // namespace

namespace
{

TEST_F(FreedoomScreens, TheCastCallAttacksInTurnAndDiesOnAKey)
{
	Start();
	R_InitSprites();
	G_ParseMapInfo("mapinfo/doom2.txt");
	auto* controller = static_cast<DIntermissionController*>(F_StartIntermission(FName("Inter_Cast"), 0));
	ASSERT_NE(controller, nullptr);
	controller->Start();
	// The background and its music for a tic, then the first monster.
	auto live = [controller] { return dynamic_cast<DIntermissionScreenCast*>(controller->mLivePage); };
	for (int tic = 0; tic < 5 && live() == nullptr; tic++)
	{
		ASSERT_TRUE(controller->Ticker());
	}
	DIntermissionScreenCast* cast = live();
	ASSERT_NE(cast, nullptr);
	ASSERT_EQ(cast->mActorClass, PClass::FindClass("ZombieMan"));
	const AActor* zombie = cast->mDefaultActor;
	ASSERT_NE(zombie, nullptr);
	EXPECT_EQ(cast->mCurrentState, zombie->SeeState);

	// It walks twelve frames, then attacks, then walks again.
	int tics = 0;
	while (!cast->mAttacking && tics < 35 * 10)
	{
		ASSERT_TRUE(controller->Ticker());
		tics++;
	}
	ASSERT_TRUE(cast->mAttacking);
	EXPECT_EQ(cast->mAttackStartState, zombie->MissileState) << "monsters fire first";
	drawer.Clear();
	drawer.Begin();
	controller->Drawer();
	int drawnZombie = 0;
	for (const std::string& name : Drawn())
	{
		drawnZombie += name.compare(0, 4, "POSS") == 0;
	}
	EXPECT_EQ(drawnZombie, 1) << "the zombie's attack frame";
	while (cast->mAttacking && tics < 35 * 20)
	{
		ASSERT_TRUE(controller->Ticker());
		tics++;
	}
	EXPECT_FALSE(cast->mAttacking);
	EXPECT_EQ(cast->mCurrentState, zombie->SeeState);

	// A key kills it; once its death has played out the next one comes.
	event_t keyEvent;
	keyEvent.type = EV_KeyDown;
	keyEvent.data1 = 28;
	FInputEvent key(&keyEvent);
	EXPECT_TRUE(controller->Responder(&key));
	EXPECT_TRUE(cast->mDying);
	for (tics = 0; live() == cast && tics < 35 * 10; tics++)
	{
		ASSERT_TRUE(controller->Ticker());
	}
	ASSERT_NE(live(), nullptr);
	EXPECT_EQ(live()->mActorClass, PClass::FindClass("ShotgunGuy"));
	controller->Destroy();
	G_ClearMapinfo();
	DeinitIntermissions();
}

} // namespace

namespace
{

// A map's outro naming a movie, as an add-on's MAPINFO writes it: the
// archive's runner makes a movie job of it, the movie plays frame by frame
// on the job's clock and the cutscene ends with the movie.
TEST_F(FreedoomScreens, AMapsOutroMoviePlaysBetweenTheLevels)
{
	testsupport::TempDir dir;
	testsupport::ZipBuilder zip;
	zip.member("movie.ivf", testsupport::readFile(fs::path(VELMOR_SOURCE_DIR) / "tests/data/movies/ten_frames_vp8.ivf"));
	zip.member("mapinfo.txt", "map MAP03 \"Movie\"\n{\n\tnext = \"MAP04\"\n\toutro { video = \"movie.ivf\" }\n}\n");
	Start(dir.write("movie.pk3", zip.build()).string());
	struct ClearMapInfo
	{
		~ClearMapInfo() { G_ClearMapinfo(); }
	} clearMapInfo;
	G_ParseMapInfo("mapinfo/doom2.txt");
	level_info_t* map = FindLevelInfo("MAP03", false);
	ASSERT_NE(map, nullptr);
	ASSERT_STREQ(map->Outro.video.GetChars(), "movie.ivf");

	PrintCapture capture;
	bool completed = false;
	RunIntermission(map, FindLevelInfo("MAP04", false), nullptr, nullptr, [&](bool) { completed = true; });
	ASSERT_NE(cutscene.runner, nullptr);
	EXPECT_EQ(gameaction, ga_intermission) << "the movie job validated the runner";
	EXPECT_FALSE(completed);

	// 10 frames at 30 a second: a third of a second of tics, every one
	// drawn, each showing the movie's 64 x 48 picture over the screen.
	std::set<uint32_t> pictures;
	int tics = 0;
	int movieDraws = 0;
	while (ScreenJobTick() && tics < 35 * 5)
	{
		tics++;
		drawer.Clear();
		drawer.Begin();
		ScreenJobDraw();
		for (const RenderCommand& command : drawer.commands)
		{
			if (command.kind != RenderCommand::Draw || command.texture == nullptr ||
				command.texture->GetTexelWidth() != 64 || command.texture->GetTexelHeight() != 48)
			{
				continue;
			}
			movieDraws++;
			EXPECT_GT(drawer.vertices[command.firstVertex + 2].x - drawer.vertices[command.firstVertex].x, 320)
				<< "the picture is scaled to the screen";
			auto* frame = dynamic_cast<AnimTexture*>(command.texture->GetTexture());
			ASSERT_NE(frame, nullptr);
			const TArray<uint8_t>& pixels = frame->GetFramePixels();
			uint32_t hash = 2166136261u;
			for (unsigned i = 0; i < pixels.Size(); i++)
			{
				hash = (hash ^ pixels[i]) * 16777619u;
			}
			pictures.insert(hash);
		}
	}
	EXPECT_LT(tics, 35 * 5) << "the cutscene ends with the movie";
	EXPECT_GE(tics, 10) << "the movie lasts a third of a second";
	EXPECT_GE(movieDraws, 10);
	EXPECT_GE(pictures.size(), 5u) << "the frames change as the movie plays";
	EXPECT_EQ(capture.Take(), "");
	EndScreenJob();
	EXPECT_TRUE(completed);
	EXPECT_EQ(cutscene.runner, nullptr);
	GC::FullGC();

	// A key ends the movie early.
	RunIntermission(map, nullptr, nullptr, nullptr, [](bool) {});
	ASSERT_EQ(gameaction, ga_intermission);
	for (int tic = 0; tic < 3; tic++)
	{
		ASSERT_TRUE(ScreenJobTick());
		ScreenJobDraw();
	}
	event_t key = KeyDown();
	EXPECT_TRUE(ScreenJobResponder(&key));
	tics = 0;
	while (ScreenJobTick() && tics < 5)
	{
		tics++;
	}
	EXPECT_LT(tics, 5) << "the key skipped the movie";
	EndScreenJob();
	GC::FullGC();

	// A game that draws nothing does not wait for the movie for ever.
	RunIntermission(map, nullptr, nullptr, nullptr, [](bool) {});
	ASSERT_EQ(gameaction, ga_intermission);
	tics = 0;
	while (ScreenJobTick() && tics < 35 * 5)
	{
		tics++;
	}
	EXPECT_LT(tics, 35 * 3) << "two seconds without a frame end the movie";
	EXPECT_GE(tics, 35 * 2);
	EndScreenJob();
	GC::FullGC();

	// A movie that cannot be opened adds no job: its reason is printed, the
	// cutscene has nothing to run and the level change goes on at once.
	map->Outro.video = "missing.ivf";
	completed = false;
	gameaction = ga_nothing;
	RunIntermission(map, nullptr, nullptr, nullptr, [&](bool) { completed = true; });
	EXPECT_EQ(capture.Take(), "\x1cKmissing.ivf: Unable to open video\n");
	EXPECT_EQ(cutscene.runner, nullptr);
	EXPECT_NE(gameaction, ga_intermission);
	EXPECT_TRUE(completed);
}

} // namespace
