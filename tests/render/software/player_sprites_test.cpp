// The weapon layers of the software renderer: placement and mirroring, the
// choice between drawing at once and deferring to the 2D drawer, the first
// tic, the bad sprite and frame messages and the views that show no layer.

#include <gtest/gtest.h>

#include <utility>

#include "../../objects/objects_support.h"
#include "draw2d/screen_geometry.h"
#include "objects/class_registry.h"
#include "render/software/level_fixture.h"
#include "render/software/player_sprites.h"
#include "simulation/actors/weapon_layers.h"
#include "support/print_capture.h"
#include "textures/sprite_frames.h"
#include "render/software/colormaps.h"
#include "world/actor.h"
#include "world/viewpoint.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/world_state.h"
#include "console/printf.h"
#include "render/scene/view_settings.h"

namespace
{

using namespace swrenderer;

class PlayerSpritesTest : public swtest::WalkTest
{
protected:
	// The layer x that centres the 32 texels wide fixture picture.
	static constexpr double Centred = 144;

	void SetUp() override
	{
		WalkTest::SetUp();
		room = swtest::SquareRoom();
		room.Build(level);
		LookFrom(&level, 32, 128, 48, 0);
		savedDefinitions = SpriteDefinitions.Size();
		savedFrames = SpriteFrameRecords.Size();
		savedNoAccel = r_noaccel;
		r_noaccel = false;
		savedTableMaps = colormapTable.maps;
		colormapTable.maps = normalColormap.maps;
		savedRatio = MainViewWindow.AspectRatio;
		MainViewWindow.AspectRatio = 1.6f;

		swtest::FixtureGameTexture fixture(32, 16, [](int, int) { return 0xFF000007u; });
		picture = TexMan.AddGameTexture(std::move(fixture.game));
		spritedef_t definition;
		definition.numframes = 1;
		definition.spriteframes = uint16_t(SpriteFrameRecords.Size());
		SpriteFrameRecord frame;
		frame.Texture[0] = picture;
		SpriteFrameRecords.Push(frame);
		spriteIndex = int(SpriteDefinitions.Push(definition));

		objectstest::StartRegistry();
		owner = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		owner->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		owner->Alpha = 1;
	}

	void TearDown() override
	{
		thread.playerSprites->deferredSprites.Clear();
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		SpriteDefinitions.Resize(savedDefinitions);
		SpriteFrameRecords.Resize(savedFrames);
		r_noaccel = savedNoAccel;
		colormapTable.maps = savedTableMaps;
		MainViewWindow.AspectRatio = savedRatio;
		WalkTest::TearDown();
	}

	DPSprite* Layer(double x = Centred, double y = 32, int flags = 0)
	{
		auto* layer = static_cast<DPSprite*>(RUNTIME_CLASS(DPSprite)->CreateNew());
		layer->Sprite = spriteIndex;
		layer->Frame = 0;
		layer->ID = 1;
		layer->x = layer->oldx = x;
		layer->y = layer->oldy = y;
		layer->Flags = flags;
		layer->firstTic = false;
		layers.push_back(layer);
		return layer;
	}

	void Draw(DPSprite* layer, float bobX = 0)
	{
		thread.playerSprites->RenderSprite(layer, owner, bobX, 0, 0, 0, 1.0, 160, &normalColormap, false);
	}

	// The columns (or rows) the picture was drawn in, [first, end); (0, 0)
	// when none.
	std::pair<int, int> Drawn(bool rows = false)
	{
		const int lines = rows ? 400 : 640, across = rows ? 640 : 400;
		int first = -1, end = -1;
		for (int line = 0; line < lines; line++)
		{
			bool drawn = false;
			for (int at = 0; at < across && !drawn; at++)
				drawn = (rows ? Pixel8(at, line) : Pixel8(line, at)) != 0;
			if (drawn)
			{
				if (first < 0)
					first = line;
				end = line + 1;
			}
		}
		return first < 0 ? std::pair<int, int>{ 0, 0 } : std::pair<int, int>{ first, end };
	}
	std::pair<int, int> DrawnColumns() { return Drawn(); }
	std::pair<int, int> DrawnRows() { return Drawn(true); }

	FLevelLocals level;
	swtest::CodeLevel room;
	FTextureID picture;
	int spriteIndex = 0;
	AActor* owner = nullptr;
	std::vector<DPSprite*> layers;
	unsigned savedDefinitions = 0;
	unsigned savedFrames = 0;
	bool savedNoAccel = false;
	uint8_t* savedTableMaps = nullptr;
	float savedRatio = 0;
};

TEST_F(PlayerSpritesTest, BadSpriteOrFrameNumbersSayWhyAndDrawNothing)
{
	struct Case
	{
		int sprite, frame;
		const char* message;
	};
	const int savedLevel = DeveloperLevel;
	const int savedDeveloper = developer;
	DeveloperLevel = 1;
	developer = 1;
	r_noaccel = true;
	const Case cases[] = {
		{ 9999, 0, "R_DrawPSprite: invalid sprite number 9999\n" },
		{ -1, 0, "R_DrawPSprite: invalid sprite number -1\n" },
		{ -2, 3, nullptr },
	};
	for (const Case& c : cases)
	{
		DPSprite* layer = Layer();
		layer->Sprite = c.sprite < -1 ? spriteIndex : c.sprite;
		layer->Frame = c.frame;
		PrintCapture capture;
		Draw(layer);
		const std::string expected = c.message != nullptr
			? std::string(c.message)
			: "R_DrawPSprite: invalid sprite frame " + std::to_string(spriteIndex) + " : 3\n";
		EXPECT_EQ(capture.Text(), expected);
		EXPECT_EQ(DrawnColumns(), (std::pair<int, int>{ 0, 0 }));
		EXPECT_EQ(thread.playerSprites->deferredSprites.Size(), 0u);
	}
	DeveloperLevel = savedLevel;
	developer = savedDeveloper;
}

TEST_F(PlayerSpritesTest, SomeLayersAreDrawnAtOnceAndTheOthersDeferredInOrder)
{
	struct Case
	{
		const char* what;
		bool noaccel, toCanvas;
		ERenderStyle style;
		bool deferred;
	};
	const Case cases[] = {
		{ "plain", false, false, STYLE_Normal, true },
		{ "r_noaccel", true, false, STYLE_Normal, false },
		{ "into a canvas", false, true, STYLE_Normal, false },
		{ "fuzzy", false, false, STYLE_Fuzzy, false },
	};
	for (const Case& c : cases)
	{
		Fill8(0);
		thread.playerSprites->deferredSprites.Clear();
		r_noaccel = c.noaccel;
		thread.viewport->renderingToCanvas = c.toCanvas;
		owner->RenderStyle = LegacyRenderStyles[c.style];
		Draw(Layer(Centred - 40));
		Draw(Layer(Centred + 40));
		thread.viewport->renderingToCanvas = false;
		if (c.deferred)
		{
			ASSERT_EQ(thread.playerSprites->deferredSprites.Size(), 2u) << c.what;
			EXPECT_LT(thread.playerSprites->deferredSprites[0].leftColumn,
				thread.playerSprites->deferredSprites[1].leftColumn);
			EXPECT_EQ(DrawnColumns(), (std::pair<int, int>{ 0, 0 })) << c.what;
			thread.playerSprites->RenderRemaining();
			EXPECT_EQ(thread.playerSprites->deferredSprites.Size(), 0u);
		}
		else
		{
			EXPECT_EQ(thread.playerSprites->deferredSprites.Size(), 0u) << c.what;
			EXPECT_NE(DrawnColumns(), (std::pair<int, int>{ 0, 0 })) << c.what;
		}
	}
}

TEST_F(PlayerSpritesTest, TheMirrorFlagReflectsThePlacementAndNegatesTheBob)
{
	// The mirrored layer lies where the plain one with the opposite bob
	// lies, reflected about the view's centre column: the bob keeps its
	// direction on the screen.
	r_noaccel = true;
	Draw(Layer(Centred + 30, 32, PSPF_ADDBOB), -12);
	const std::pair<int, int> plain = DrawnColumns();
	ASSERT_NE(plain, (std::pair<int, int>{ 0, 0 }));
	Fill8(0);
	Draw(Layer(Centred + 30, 32, PSPF_ADDBOB | PSPF_MIRROR), 12);
	const std::pair<int, int> mirrored = DrawnColumns();
	EXPECT_NEAR(mirrored.first, 640 - plain.second, 1);
	EXPECT_NEAR(mirrored.second, 640 - plain.first, 1);
	EXPECT_LT(mirrored.second, 320);
}

TEST_F(PlayerSpritesTest, AtEveryAspectRatioTheLayerStandsWhereTheHardwareSceneDrawsIt)
{
	// The hardware scene's weapon quad in this 640 x 400 view, for the
	// weapon's scale (WeaponScaleX 1, WeaponScaleY b): per texel
	// 640 / 320 x (4:3 / ratio) columns and b x 400 x 640 / (640 x 240) rows,
	// its top (with the picture's top offset 0) at 200 + (y - 100 +
	// 120 / b - 100) rows. Wider than 4:3 the window's wide centre column
	// (R_SetWindow's) is less than half the view; a layer scaled by half the
	// view came out a third larger at 16:9, and one that left out the
	// weapon's scale stood 20 weapon rows lower and 1.2 times less tall.
	struct Case
	{
		float ratio;
		int wideCenter;
		double baseScaleY;
	};
	r_noaccel = true;
	for (const Case& c : { Case{ 4.f / 3, 320, 1.2 }, Case{ 1.6f, 266, 1.2 }, Case{ 16.f / 9, 240, 1.2 },
			 Case{ 16.f / 9, 240, 1.0 } })
	{
		SCOPED_TRACE(testing::Message() << c.ratio << " " << c.baseScaleY);
		ASSERT_EQ(320 * AspectMultiplier(c.ratio) / 48, c.wideCenter);
		thread.viewport->viewWindow.AspectRatio = c.ratio;
		thread.viewport->viewWindow.CenterXScaled = c.wideCenter;
		MainViewWindow.AspectRatio = c.ratio;
		Fill8(0);
		DPSprite* layer = Layer();
		layer->baseScale.Y = c.baseScaleY;
		Draw(layer);
		const std::pair<int, int> columns = DrawnColumns();
		const std::pair<int, int> rows = DrawnRows();
		const double columnsPerTexel = 640.0 / 320 * (4.0 / 3 / c.ratio);
		const double rowsPerTexel = c.baseScaleY * 400 * 640 / (640 * 240);
		EXPECT_NEAR(columns.second - columns.first, 32 * columnsPerTexel, 1);
		EXPECT_NEAR(columns.first + columns.second, 640, 1) << "centred";
		EXPECT_NEAR(rows.second - rows.first, 16 * rowsPerTexel, 1);
		EXPECT_NEAR(rows.first, 200 + (32 - 100 + (120 / c.baseScaleY - 100)) * rowsPerTexel, 1.5);
	}
}

TEST_F(PlayerSpritesTest, AFrameFlipAndTheLayerFlipCancel)
{
	struct Case
	{
		bool frameFlip, layerFlip, flipped;
	};
	for (const Case& c : { Case{ false, false, false }, Case{ true, false, true }, Case{ false, true, true },
			 Case{ true, true, false } })
	{
		thread.playerSprites->deferredSprites.Clear();
		SpriteFrameRecords[SpriteDefinitions[unsigned(spriteIndex)].spriteframes].Flip = c.frameFlip ? 1 : 0;
		Draw(Layer(Centred, 32, c.layerFlip ? PSPF_FLIP : 0));
		ASSERT_EQ(thread.playerSprites->deferredSprites.Size(), 1u);
		EXPECT_EQ(thread.playerSprites->deferredSprites[0].flip, c.flipped) << c.frameFlip << c.layerFlip;
	}
}

TEST_F(PlayerSpritesTest, ALayersFirstTicShowsItWithoutInterpolation)
{
	DPSprite* settled = Layer(Centred + 40);
	thread.playerSprites->RenderSprite(settled, owner, 0, 0, 0, 0, 0.5, 160, &normalColormap, false);
	DPSprite* fresh = Layer(Centred + 40);
	fresh->oldx = -100;
	fresh->firstTic = true;
	thread.playerSprites->RenderSprite(fresh, owner, 0, 0, 0, 0, 0.5, 160, &normalColormap, false);
	EXPECT_FALSE(fresh->firstTic);
	EXPECT_EQ(fresh->oldx, Centred + 40);
	ASSERT_EQ(thread.playerSprites->deferredSprites.Size(), 2u);
	EXPECT_EQ(thread.playerSprites->deferredSprites[1].leftColumn, thread.playerSprites->deferredSprites[0].leftColumn);
}

TEST_F(PlayerSpritesTest, NoLayerIsDrawnFromAChaseCameraOrADeadCamera)
{
	player_t& player = players[consoleplayer];
	AActor* const savedMo = player.mo;
	const uint32_t savedCheats = player.cheats;
	owner->player = &player;
	owner->health = 100;
	player.mo = owner;
	DPSprite* layer = Layer();
	layer->SetCaller(owner);
	player.psprites = layer;
	thread.viewport->viewpoint.camera = owner;
	thread.viewport->viewpoint.ViewSector = &level.sectors[0];
	const bool savedDeathCamera = r_deathcamera;

	struct Case
	{
		uint32_t cheats;
		bool deathCamera;
		int health;
		bool shown;
	};
	for (const Case& c : { Case{ CF_CHASECAM, false, 100, false }, Case{ 0, true, 0, false },
			 Case{ 0, false, 0, true }, Case{ 0, true, 100, true } })
	{
		thread.playerSprites->deferredSprites.Clear();
		player.cheats = c.cheats;
		r_deathcamera = c.deathCamera;
		owner->health = c.health;
		layer->firstTic = true;
		thread.playerSprites->Render();
		EXPECT_EQ(!layer->firstTic, c.shown) << c.cheats << " " << c.deathCamera << " " << c.health;
		EXPECT_EQ(thread.playerSprites->deferredSprites.Size(), c.shown ? 1u : 0u);
	}
	r_deathcamera = savedDeathCamera;
	owner->player = nullptr;
	layer->SetCaller(nullptr);
	player.psprites = nullptr;
	player.mo = savedMo;
	player.cheats = savedCheats;
}

}
