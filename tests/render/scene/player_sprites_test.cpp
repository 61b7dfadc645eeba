// The console player's weapon layers: which are prepared, their screen
// quads, their drawing, the weapon's bob hooks and the weapon's light.

#include "render/scene/sprite_fixture.h"

#include "hud/status_bar_core.h"
#include "render/scene/hud_sprite.h"
#include "textures/sprite_frames.h"
#include "simulation/actors/weapon_layers.h"
#include "world/sprites.h"
#include "world/states.h"
#include "render/scene/sprite_settings.h"
#include "render/scene/view_settings.h"

namespace
{

using spritetest::SpriteFixture;
using spritetest::SpriteRenderState;

// The bob hook of the overriding weapon class: a fixed offset, and a count
// of its calls.
int bobLayerCalls = 0;

int OverridingBobLayer(VMValue*, int, VMReturn* ret, int numret)
{
	bobLayerCalls++;
	const double bob[2] = {7, 9};
	if (numret > 0) ret[0].SetVector(bob, 2);
	return numret > 0 ? 1 : 0;
}

int WeaponsOwnBobLayer(VMValue*, int, VMReturn*, int)
{
	ADD_FAILURE() << "Weapon's own ModifyBobLayer is never called";
	return 0;
}

class PlayerSpritesTest : public SpriteFixture
{
protected:
	void SetUp() override
	{
		SpriteFixture::SetUp();
		savedDeathCamera = r_deathcamera;
		savedFuzz = gl_fuzztype;
		savedCrosshair = CrosshairImage;
		// One sprite of one frame showing the fixture picture from every side.
		spriteIndex = SpriteDefinitions.Size();
		spritedef_t definition;
		definition.name[0] = 'W';
		definition.numframes = 1;
		definition.spriteframes = uint16_t(SpriteFrameRecords.Size());
		SpriteDefinitions.Push(definition);
		SpriteFrameRecord record;
		for (FTextureID& texture : record.Texture) texture = picture;
		SpriteFrameRecords.Push(record);
		state.StateFlags = 0;
		// A full-width view of 640 × 400 without a status bar.
		savedWindow[0] = ViewWidth;
		savedWindow[1] = ViewHeight;
		savedWindow[2] = ViewWindowX;
		savedWindow[3] = ViewWindowY;
		ViewWidth = 640;
		ViewHeight = 400;
		ViewWindowX = ViewWindowY = 0;
		pawn->health = 100;
		pawn->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		pawn->Alpha = 1;
		pawn->Inv = nullptr;
	}

	void TearDown() override
	{
		player->DestroyPSprites();
		SpriteDefinitions.Pop();
		SpriteFrameRecords.Pop();
		ViewWidth = savedWindow[0];
		ViewHeight = savedWindow[1];
		ViewWindowX = savedWindow[2];
		ViewWindowY = savedWindow[3];
		r_deathcamera = savedDeathCamera;
		gl_fuzztype = savedFuzz;
		CrosshairImage = savedCrosshair;
		SpriteFixture::TearDown();
	}

	DPSprite* Layer(int id, AActor* caller = nullptr)
	{
		auto* layer = new DPSprite(player, caller != nullptr ? caller : pawn, id);
		layer->CurState = &state;
		layer->Sprite = int(spriteIndex);
		layer->Frame = 0;
		return layer;
	}

	unsigned spriteIndex = 0;
	FState state{};
	bool savedDeathCamera;
	int savedFuzz;
	FGameTexture* savedCrosshair;
	int savedWindow[4] = {};
};

TEST_F(PlayerSpritesTest, WeaponLayerIsPreparedAsAScreenQuad)
{
	Layer(PSP_WEAPON);
	di->PreparePlayerSprites(di->view.ViewSector, area_default);
	ASSERT_EQ(di->hudSprites.Size(), 1u);
	const HUDSprite& weapon = di->hudSprites[0];
	EXPECT_NE(weapon.texture, nullptr);
	EXPECT_EQ(weapon.owner, pawn);
	EXPECT_EQ(weapon.modelFrame, nullptr);
	// Screen positions: x and y in the first two floats, depth 0 third.
	auto* vertices = dynamic_cast<scenetest::RecordingBuffer*>(device.flatVertices->GetBufferObjects());
	ASSERT_NE(vertices, nullptr);
	const FFlatVertex& top = vertices->At<FFlatVertex>(size_t(weapon.layerX));
	const FFlatVertex& bottom = vertices->At<FFlatVertex>(size_t(weapon.layerX) + 1);
	EXPECT_EQ(top.y, 0.f);
	EXPECT_GT(bottom.z - top.z, 50.f) << "the picture's 56 rows, scaled to the screen";
	EXPECT_EQ(top.x, bottom.x);
	EXPECT_GT(top.x, 0.f);
	EXPECT_LT(top.x, 640.f);

	SpriteRenderState drawState;
	di->DrawPlayerSprites(false, drawState);
	ASSERT_EQ(drawState.spriteDraws.size(), 1u);
	ASSERT_EQ(drawState.draws.size(), 1u);
	EXPECT_EQ(drawState.draws[0].primitive, int(DT_TriangleStrip));
	EXPECT_EQ(drawState.draws[0].first, int(weapon.layerX));
	EXPECT_EQ(drawState.draws[0].count, 4);
}

TEST_F(PlayerSpritesTest, NothingPreparedForADeadCameraWithTheDeathCamera)
{
	Layer(PSP_WEAPON);
	Layer(PSP_TARGETLEFT);
	r_deathcamera = true;
	pawn->health = 0;
	di->PreparePlayerSprites(di->view.ViewSector, area_default);
	EXPECT_EQ(di->hudSprites.Size(), 0u);

	pawn->health = 100;
	di->PreparePlayerSprites(di->view.ViewSector, area_default);
	EXPECT_EQ(di->hudSprites.Size(), 2u) << "alive: the weapon and the targeter";
}

TEST_F(PlayerSpritesTest, LayerWithAZeroScaleIsNotDrawn)
{
	DPSprite* layer = Layer(PSP_WEAPON);
	HUDSprite hudsprite;
	for (const TVector2<double>& scale : {TVector2<double>(0, 1), TVector2<double>(1, 0)})
	{
		layer->scale = scale;
		layer->rotation = 30;
		EXPECT_FALSE(hudsprite.GetWeaponRect(di, layer, 0, 32, player, 0)) << scale.X << " " << scale.Y;
	}
	layer->scale = TVector2<double>(1, 1);
	EXPECT_TRUE(hudsprite.GetWeaponRect(di, layer, 0, 32, player, 0));
}

TEST_F(PlayerSpritesTest, TargeterCentreGivesWayToTheCrosshair)
{
	Layer(PSP_TARGETCENTER);
	Layer(PSP_TARGETLEFT);
	CrosshairImage = nullptr;
	di->PreparePlayerSprites(di->view.ViewSector, area_default);
	EXPECT_EQ(di->hudSprites.Size(), 2u);

	CrosshairImage = TexMan.GetGameTexture(picture);
	di->PreparePlayerSprites(di->view.ViewSector, area_default);
	ASSERT_EQ(di->hudSprites.Size(), 1u);
	EXPECT_EQ(di->hudSprites[0].weapon->ID, int(PSP_TARGETLEFT));
}

TEST_F(PlayerSpritesTest, FuzzyWeaponDrawsAsAGreyShadow)
{
	gl_fuzztype = 0;
	DPSprite* layer = Layer(PSP_WEAPON);
	layer->Flags |= PSPF_RENDERSTYLE;
	layer->LayerStyle = LegacyRenderStyles[STYLE_Fuzzy];
	di->PreparePlayerSprites(di->view.ViewSector, area_default);
	ASSERT_EQ(di->hudSprites.Size(), 1u);
	EXPECT_EQ(di->hudSprites[0].renderStyle.operation, STYLEOP_Shadow);

	SpriteRenderState drawState;
	di->DrawPlayerSprites(false, drawState);
	ASSERT_EQ(drawState.spriteDraws.size(), 1u);
	const FVector4& color = drawState.spriteDraws[0].color;
	EXPECT_FLOAT_EQ(color.X, 0.2f);
	EXPECT_FLOAT_EQ(color.Y, 0.2f);
	EXPECT_FLOAT_EQ(color.Z, 0.2f);
	EXPECT_FLOAT_EQ(color.W, 0.33f);
}

// The weapon's bob hooks: a test table of a Weapon class with the three
// virtual slots, one weapon that overrides ModifyBobLayer and one that does
// not.
TEST_F(PlayerSpritesTest, OnlyAnOverridingWeaponChangesTheBobOfBobbingLayers)
{
	PClassActor* weaponClass = Derive("Weapon");
	testsupport::HookRegistry weaponHooks(weaponClass);
	for (const char* name : {"ModifyBobLayer", "ModifyBobLayer3D", "ModifyBobPivotLayer3D"})
	{
		weaponHooks.Install(weaponClass, name, WeaponsOwnBobLayer);
	}
	PClassActor* plain = Derive("PlainWeapon", weaponClass);
	PClassActor* swaying = Derive("SwayingWeapon", weaponClass);
	weaponHooks.Install(swaying, "ModifyBobLayer", OverridingBobLayer);

	AActor* plainWeapon = Spawn(plain);
	AActor* swayingWeapon = Spawn(swaying);
	things.push_back(plainWeapon);
	things.push_back(swayingWeapon);

	struct Case
	{
		AActor* weapon;
		bool addBob;
		int calls;
	};
	const Case cases[] = {
		{plainWeapon, true, 0},
		{swayingWeapon, false, 0},
		{swayingWeapon, true, 1},
	};
	for (const Case& c : cases)
	{
		player->DestroyPSprites();
		bobLayerCalls = 0;
		DPSprite* layer = Layer(PSP_WEAPON, c.weapon);
		layer->Flags = c.addBob ? PSPF_ADDBOB : 0;
		di->PreparePlayerSprites(di->view.ViewSector, area_default);
		EXPECT_EQ(bobLayerCalls, c.calls) << c.weapon->GetClass()->TypeName() << " " << c.addBob;
		ASSERT_EQ(di->hudSprites.Size(), 1u);
		if (c.calls > 0)
		{
			// The hook's (7, 9) moved the quad right and down from where the
			// layer's own offset puts it.
			const float bobbedX = layer->CurVerts[0][0], bobbedY = layer->CurVerts[0][1];
			HUDSprite unbobbed;
			ASSERT_TRUE(unbobbed.GetWeaponRect(di, layer, float(layer->x), float(layer->y), player, 0));
			EXPECT_GT(bobbedX, layer->CurVerts[0][0]);
			EXPECT_GT(bobbedY, layer->CurVerts[0][1]);
		}
	}
}

TEST_F(PlayerSpritesTest, ViewBelowEveryLightBandTakesTheSectorsColours)
{
	// A light list whose only band starts above the view: the view stands
	// below its sector's floor (as a bad map or a crushed camera can put it).
	sector_t* sector = di->view.ViewSector;
	ASSERT_NE(sector, nullptr);
	F3DFloor slab;
	sector->e->extraFloors.Push(&slab);
	lightlist_t band;
	band.plane.SetAtHeight(1000, sector_t::ceiling);
	band.colormap.LightColor = 0x00ff00;
	int16_t bandLight = 200;
	band.lightLevelRef = &bandLight;
	sector->e->lightList.Push(band);
	sector->Colormap.LightColor = 0x804020;

	const TVector3<double> below(di->view.Pos.X, di->view.Pos.Y, -64);
	const WeaponLighting lighting = di->GetWeaponLighting(sector, below, 0, area_default, pawn->pos);
	EXPECT_EQ(lighting.colormap.LightColor, 0x804020u);
	EXPECT_FALSE(lighting.isBelow);

	sector->e->lightList.Clear();
	sector->e->extraFloors.Clear();
	sector->Colormap.LightColor = 0xffffff;
}

TEST_F(PlayerSpritesTest, WeaponLightCurve)
{
	// The dark curve below 92, a third of the way to full above it.
	struct Case
	{
		int sector;
		int weapon;
	};
	sector_t* sector = di->view.ViewSector;
	const int saved = sector->lightlevel;
	const ELightMode savedMode = di->lightMode;
	di->lightMode = LightModeLinear;
	for (const Case& c : {Case{255, 255}, Case{92, 146}})
	{
		sector->lightlevel = int16_t(c.sector);
		const WeaponLighting lighting = di->GetWeaponLighting(sector, di->view.Pos, 0, area_default, pawn->pos);
		EXPECT_EQ(lighting.lightLevel, c.weapon) << c.sector;
	}
	di->lightMode = savedMode;
	sector->lightlevel = int16_t(saved);
}

} // namespace
