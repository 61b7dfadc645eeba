// freedoom2's MAP01 drawn by the software renderer with the map's things
// spawned from the engine archive's classes and a pistol layer on the
// viewer: the same frame twice gives the approved pixels, and hiding the
// weapon changes nothing outside the pistol's columns.

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "textures/color_tables.h"
#include "../../game/freedoom_map_fixture.h"
#include "console/cvars.h"
#include "draw2d/software_canvas.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "objects/class_registry.h"
#include "render/scene/sprite_definitions.h"
#include "render/scene/view_setup.h"
#include "render/software/colormaps.h"
#include "render/software/render_scene.h"
#include "render/software/render_thread.h"
#include "render/software/shade_tables.h"
#include "render/software/viewport.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/natives/script_util.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "simulation/actors/player_classes.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/weapon_layers.h"
#include "objects/thinker_iterator.h"
#include "support/compiler_session.h"
#include "support/engine_archive.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/special_colormaps.h"
#include "textures/sprite_frames.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/viewpoint.h"
#include "world/world_state.h"
#include "render/scene/view_settings.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/player_sprites.h"

namespace
{

class SoftwareThingsFrame : public gametest::FreedoomMapFixture
{
protected:
	void TearDown() override
	{
		if (loaded)
		{
			player_t& player = players[consoleplayer];
			player.psprites = nullptr;
			player.mo = savedMo;
			r_dynlights = savedDynLights;
			r_noaccel = savedNoAccel;
			r_drawplayersprites = savedDrawSprites;
			r_scene_multithreaded = savedThreads;
			DeinitSWColorMaps();
			R_DeinitColormaps();
		}
		level.ClearLevelData(true);
		if (loaded)
		{
			G_ClearMapinfo();
			EditorNumberMap.Clear();
			PlayerClasses.Clear();
			testsupport::BuildQueuedFunctions();
		}
		SpriteFrameRecords.Clear();
		ResetSpriteTable();
		TexMan.Init();
		if (loaded)
		{
			ScriptUtil::Clear();
			GameHooks = savedHooks;
			StateLabels.Clear();
			FxAlloc.FreeAllBlocks();
			FScriptPosition::OptionalErrorsAreErrors = false;
			FScriptPosition::ErrorsAreFatal = false;
			FatalErrorRaised = false;
			gameinfo = gameinfo_t();
		}
		fileSystem.DeleteAll();
		fileSystem.SetEngineArchiveName(nullptr);
		FreedoomMapFixture::TearDown();
	}

	// The engine archive's classes, the Doom games' map information, the
	// textures, sprites and colormaps, and MAP01 with its things; an empty
	// string when ready, else why the case cannot run.
	std::string LoadMap01WithThings()
	{
		const std::string missing = testsupport::MissingGameData("freedoom2.wad");
		if (!missing.empty())
			return missing;
		loaded = true;
		PType::StaticInit();
		InitImports();
		savedHooks = GameHooks;
		savedDynLights = r_dynlights;
		savedNoAccel = r_noaccel;
		savedDrawSprites = r_drawplayersprites;
		savedThreads = *r_scene_multithreaded;
		savedMo = players[consoleplayer].mo;
		r_dynlights = false;
		// One render thread: slices cut walls and spans at their edges, where
		// texture steps may round differently.
		r_scene_multithreaded = 0;

		std::vector<std::string> files { VELMOR_ENGINE_ARCHIVE, testsupport::FreedoomWad("freedoom2.wad").string(),
			std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
		FileSys::LumpFilterInfo filter;
		filter.gameFilters = { "game-DoomStrifeChex", "game-DoomChex", "game-Doom" };
		fileSystem.SetEngineArchiveName(files[0].c_str());
		if (!fileSystem.InitMultipleFiles(files, &filter))
			return "the archives did not mount";
		gameinfo = gameinfo_t();
		gameinfo.gametype = GAME_Doom;
		gameinfo.PlayerClassNames.Push(FName("DoomPlayer"));
		PrintSilence quiet;
		LoadActors();
		G_ParseMapInfo("mapinfo/doom2.txt");
		InitActorNumsFromMapinfo();
		SetupPlayerClasses();
		TexMan.Init();
		TexMan.AddTextures(nullptr, nullptr, nullptr);
		InitPalette();
		// The drawers read the colour tables, which a drawing start builds at once.
		EnsureTransTables();
		R_InitSprites();
		swrenderer::R_InitShadeMaps();
		InitSWColorMaps();
		level.MapName = "MAP01";
		P_SetupLevel(&level, 0, true);
		return "";
	}

	// A bare actor standing at player 1's start, the console player's body,
	// holding the pistol's first frame as its weapon layer.
	AActor* ViewerWithPistol()
	{
		double startX = 0, startY = 0, startAngle = 0;
		const int label = fileSystem.CheckNumForName("MAP01");
		const FileSys::FileData things = fileSystem.ReadFile(label + 1);
		const uint8_t* bytes = things.bytes();
		for (size_t at = 0; at + 10 <= things.size(); at += 10)
		{
			auto field = [&](int i) { return int16_t(bytes[at + i * 2] | (bytes[at + i * 2 + 1] << 8)); };
			if (field(3) == 1)
			{
				startX = field(0);
				startY = field(1);
				startAngle = field(2);
				break;
			}
		}
		auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		mobj->Level = &level;
		mobj->radius = 16;
		mobj->Height = 56;
		mobj->health = 100;
		mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		mobj->Alpha = 1;
		mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		mobj->pos.X = startX;
		mobj->pos.Y = startY;
		mobj->Angles.Yaw = DAngle::fromDeg(startAngle);
		mobj->LinkToWorld(nullptr);
		mobj->pos.Z = mobj->Sector->floorplane.ZatPoint(mobj->pos.X, mobj->pos.Y);
		mobj->Prev = mobj->pos;

		player_t& player = players[consoleplayer];
		player.mo = mobj;
		mobj->player = &player;
		pistol = static_cast<DPSprite*>(RUNTIME_CLASS(DPSprite)->CreateNew());
		pistol->Sprite = GetSpriteIndex("PISG", false);
		pistol->Frame = 0;
		pistol->ID = PSP_WEAPON;
		pistol->x = pistol->oldx = 0;
		// The raised weapon's height.
		pistol->y = pistol->oldy = 32;
		pistol->SetCaller(mobj);
		player.psprites = pistol;
		return mobj;
	}

	std::vector<uint8_t> Render(AActor* viewer)
	{
		DCanvas canvas(640, 400, false);
		std::fill(canvas.GetPixels(), canvas.GetPixels() + size_t(canvas.GetPitch()) * 400, uint8_t(0));
		pistol->firstTic = true;
		// The player's own view, as the game draws it: a canvas view leaves
		// the weapon layers out.
		swrenderer::RenderScene scene;
		swrenderer::RenderViewport* viewport = scene.MainThread()->viewport.get();
		const int savedX = ViewWindowX, savedY = ViewWindowY, savedWidth = ViewWidth, savedHeight = ViewHeight;
		const bool savedActive = viewactive;
		R_SetWindow(viewport->viewpoint, viewport->viewWindow, 12, 640, 400, 400, true);
		// The weapon's height follows the main view's shape.
		const float savedRatio = MainViewWindow.AspectRatio;
		MainViewWindow.AspectRatio = viewport->viewWindow.AspectRatio;
		ViewWindowX = ViewWindowY = 0;
		ViewWidth = 640;
		ViewHeight = 400;
		viewactive = true;
		scene.RenderView(viewer->player, &canvas, nullptr, 0);
		ViewWindowX = savedX;
		ViewWindowY = savedY;
		ViewWidth = savedWidth;
		ViewHeight = savedHeight;
		viewactive = savedActive;
		MainViewWindow.AspectRatio = savedRatio;
		std::vector<uint8_t> pixels;
		for (int y = 0; y < 400; y++)
		{
			const uint8_t* row = canvas.GetPixels() + size_t(y) * canvas.GetPitch();
			pixels.insert(pixels.end(), row, row + 640);
		}
		return pixels;
	}

	static uint32_t Crc(const std::vector<uint8_t>& pixels)
	{
		return uint32_t(crc32(crc32(0L, Z_NULL, 0), pixels.data(), uInt(pixels.size())));
	}

	bool loaded = false;
	FxGameHooks savedHooks;
	bool savedDynLights = true, savedNoAccel = false, savedDrawSprites = true;
	int savedThreads = 1;
	AActor* savedMo = nullptr;
	DPSprite* pistol = nullptr;
};

// Approved from the runs after flats and wall columns took their texture
// positions from fixed anchors, again once a player record made outside
// spawning (as this one) no longer started with a fixed light level of 0,
// which drew the whole view full bright, and again when the colormaps took
// the palette's black (247) for the transparent index 0, and again when the
// weapon layer took the weapon's own scale (WeaponScaleY 1.2: the pistol
// 1.2 times taller and higher, as the hardware scene draws it); a change to
// the walk, the walls, the planes, the things' sprites, the weapon layer or
// the drawers shows here.
constexpr uint32_t ApprovedCrc = 0x554eec9a;

TEST_F(SoftwareThingsFrame, Map01WithThingsAndAPistolIsStableAndTheWeaponStaysInItsColumns)
{
	const std::string missing = LoadMap01WithThings();
	if (!missing.empty())
	{
		GTEST_SKIP() << missing;
	}
	int spawned = 0;
	TThinkerIterator<AActor> things(&level);
	while (AActor* thing = things.Next())
		spawned += thing->GetClass() != RUNTIME_CLASS(AActor) ? 1 : 0;
	ASSERT_GT(spawned, 0) << "the map's things were spawned from their classes";
	AActor* viewer = ViewerWithPistol();
	ASSERT_GE(pistol->Sprite, 0) << "freedoom has the pistol's sprite";
	r_noaccel = true;
	r_drawplayersprites = true;

	const std::vector<uint8_t> first = Render(viewer);
	const std::vector<uint8_t> second = Render(viewer);
	EXPECT_EQ(Crc(first), Crc(second));
	EXPECT_EQ(Crc(first), ApprovedCrc) << std::hex << Crc(first);

	// The pistol's columns: a layer at x places its picture's left edge at
	// x minus the picture's left offset on a 320-wide screen, doubled for
	// this canvas.
	const SpriteFrameRecord& frame = SpriteFrameRecords[SpriteDefinitions[unsigned(pistol->Sprite)].spriteframes];
	FGameTexture* picture = TexMan.GetGameTexture(frame.Texture[0]);
	ASSERT_NE(picture, nullptr);
	const int left = 2 * (int(pistol->x) - int(picture->GetTexelLeftOffset(0) / picture->GetScaleX()));
	const int right = left + 2 * int(picture->GetDisplayWidth());

	r_drawplayersprites = false;
	const std::vector<uint8_t> bare = Render(viewer);
	int changed = 0;
	for (int y = 0; y < 400; y++)
	{
		for (int x = 0; x < 640; x++)
		{
			if (first[size_t(y) * 640 + size_t(x)] == bare[size_t(y) * 640 + size_t(x)])
				continue;
			changed++;
			EXPECT_TRUE(x >= left - 1 && x <= right) << x << ", " << y << " outside " << left << ".." << right;
		}
	}
	EXPECT_GT(changed, 0) << "the pistol was drawn";
}

}
