// Actors as sprite items: whether they are drawn for the view, their style
// and alpha, the quad and its drawing.

#include "render/scene/sprite_fixture.h"

#include <algorithm>
#include <cmath>

#include "level/particles.h"
#include "models/models.h"
#include "render/scene/render_state.h"
#include "render/scene/sprite_definitions.h"
#include "models/voxels.h"
#include "textures/sprite_frames.h"
#include "world/sprites.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/sprite_settings.h"
#include "render/scene/view_settings.h"

namespace
{

using spritetest::SpriteDraw;
using spritetest::SpriteFixture;
using spritetest::SpriteRenderState;

class SpriteTest : public SpriteFixture
{
protected:
	void SetUp() override
	{
		SpriteFixture::SetUp();
		savedFuzz = gl_fuzztype;
		savedBlend = gl_sprite_blend;
		savedFaces = gl_billboard_faces_camera;
		savedForce = hw_force_cambbpref;
		savedShadowAlpha = r_actorspriteshadowalpha;
		savedShadowFade = r_actorspriteshadowfadeheight;
	}

	void TearDown() override
	{
		gl_fuzztype = savedFuzz;
		gl_sprite_blend = savedBlend;
		gl_billboard_faces_camera = savedFaces;
		hw_force_cambbpref = savedForce;
		r_actorspriteshadowalpha = savedShadowAlpha;
		r_actorspriteshadowfadeheight = savedShadowFade;
		SpriteFixture::TearDown();
	}

	HWSprite* Only()
	{
		const std::vector<HWSprite*> sprites = Sprites();
		EXPECT_EQ(sprites.size(), 1u);
		return sprites.empty() ? nullptr : sprites[0];
	}

	// An untextured particle in front of the view, drawn by the particle
	// style setting.
	particle_t Particle(int32_t style)
	{
		particle_t particle;
		particle.Pos = TVector3<double>(300, 512, 40);
		particle.Alpha = 1;
		particle.size = 7;
		particle.SColor = 0x00FF00;
		particle.style = style;
		return particle;
	}

	sector_t* ParticleSector() const
	{
		return PointInRenderSubsector(level, DoubleToFixed(300), DoubleToFixed(512))->sector;
	}

	int savedFuzz;
	bool savedBlend, savedFaces, savedForce;
	float savedShadowAlpha, savedShadowFade;
};

TEST(SpriteLightColorTest, DecolorizedLightKeepsOnlyBrightness)
{
	struct Case
	{
		PalEntry color;
		int grey;
	};
	const Case cases[] = {
		{PalEntry(255, 0, 0), 141},
		{PalEntry(255, 255, 255), 255},
		{PalEntry(0, 0, 0), 85},
		{PalEntry(0, 0, 255), 141},
	};
	for (const Case& c : cases)
	{
		const PalEntry grey = DecolorizedLight(c.color);
		EXPECT_EQ(grey.r, c.grey) << uint32_t(c.color);
		EXPECT_EQ(grey.g, c.grey) << uint32_t(c.color);
		EXPECT_EQ(grey.b, c.grey) << uint32_t(c.color);
	}
}

TEST_F(SpriteTest, PlainThingGetsItsPictureLightAndUnrotatedQuad)
{
	AActor* thing = Thing(512, 512);
	Process(thing);
	HWSprite* sprite = Only();
	ASSERT_NE(sprite, nullptr);
	EXPECT_EQ(sprite->actor, thing);
	EXPECT_EQ(sprite->styleClass, StyleSolid);
	EXPECT_FLOAT_EQ(sprite->alpha, 1.f);
	EXPECT_EQ(sprite->lightLevel, 160) << "the room's light";
	// The picture's origin at the feet: 52 of its 56 rows above the floor,
	// 16 of its 32 columns to the view's left.
	EXPECT_FLOAT_EQ(sprite->z1, 52.f);
	EXPECT_FLOAT_EQ(sprite->z2, -4.f);
	EXPECT_NEAR(sprite->y2, 512 + 16, 1e-3);
	EXPECT_NEAR(sprite->y1, 512 - 16, 1e-3);
	EXPECT_NEAR(sprite->x1, 512, 1e-3);

	// Without offsets, roll, billboarding or camera facing the corners are
	// the quad's own.
	TVector3<float> corners[4];
	TVector3<double> eye = di->view.Pos;
	EXPECT_FALSE(sprite->CalculateVertices(di, corners, &eye));
	const TVector3<float> expected[4] = {{sprite->x1, sprite->z1, sprite->y1}, {sprite->x2, sprite->z1, sprite->y2},
		{sprite->x1, sprite->z2, sprite->y1}, {sprite->x2, sprite->z2, sprite->y2}};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(corners[i].X, expected[i].X) << i;
		EXPECT_EQ(corners[i].Y, expected[i].Y) << i;
		EXPECT_EQ(corners[i].Z, expected[i].Z) << i;
	}
}

TEST_F(SpriteTest, FuzzDrawsAsShaderOrShadow)
{
	AActor* thing = Thing(512, 512);
	thing->RenderStyle = LegacyRenderStyles[STYLE_Fuzzy];

	gl_fuzztype = 3;
	Process(thing);
	HWSprite* sprite = Only();
	ASSERT_NE(sprite, nullptr);
	EXPECT_EQ(sprite->shaderOverride, 9);
	EXPECT_FLOAT_EQ(sprite->alpha, 0.99f);
	EXPECT_EQ(sprite->styleClass, StyleNoAlphaTest);

	ClearLists();
	thing->RenderStyle.flags |= STYLEF_InvertSource;
	Process(thing);
	sprite = Only();
	ASSERT_NE(sprite, nullptr);
	EXPECT_EQ(sprite->renderStyle.operation, STYLEOP_Shadow) << "an inverted fuzz always shadows";
	EXPECT_EQ(sprite->shaderOverride, -1);

	ClearLists();
	gl_fuzztype = 0;
	thing->RenderStyle = LegacyRenderStyles[STYLE_Fuzzy];
	Process(thing);
	sprite = Only();
	ASSERT_NE(sprite, nullptr);
	EXPECT_EQ(sprite->renderStyle.operation, STYLEOP_Shadow);

	FBaseCVar::EnableCallbacks();
	for (int outside : {9, -1})
	{
		gl_fuzztype = outside;
		EXPECT_EQ(int(gl_fuzztype), 0) << outside;
	}
	gl_fuzztype = 8;
	EXPECT_EQ(int(gl_fuzztype), 8);
	FBaseCVar::DisableCallbacks();
}

// Under the enhanced light amplification (fullbright view flags 1 and 2) a
// monster, a missile, a corpse or an item draws inverted, a decoration does
// not; the plain fullbright view inverts nothing. Both draw in white light.
TEST_F(SpriteTest, LightAmplificationInvertsWhatCanBeFoughtOrTaken)
{
	struct Case
	{
		int fullbrightFlags;
		uint32_t flags;
		uint32_t flags3;
		bool inverted;
	};
	const Case cases[] = {
		{3, 0, MF3_ISMONSTER, true},
		{3, MF_MISSILE, 0, true},
		{3, MF_CORPSE, 0, true},
		{3, 0, 0, false},
		{1, 0, MF3_ISMONSTER, false},
		{2, 0, MF3_ISMONSTER, false},
	};
	const int savedFlags = di->fullbrightFlags;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.fullbrightFlags << " " << c.flags << " " << c.flags3);
		ClearLists();
		AActor* thing = Thing(512, 512);
		thing->flags = c.flags;
		thing->flags3 = c.flags3;
		di->fullbrightFlags = c.fullbrightFlags;
		Process(thing);
		HWSprite* sprite = Only();
		ASSERT_NE(sprite, nullptr);
		EXPECT_EQ((sprite->renderStyle.flags & STYLEF_InvertSource) != 0, c.inverted);
		if (c.fullbrightFlags & 1)
		{
			EXPECT_EQ(uint32_t(sprite->colormap.LightColor) & 0xffffff, 0xffffffu);
		}
	}
	di->fullbrightFlags = savedFlags;
}

TEST_F(SpriteTest, ShadowFadesWithHeight)
{
	AActor* thing = Thing(512, 512, 64);
	thing->floorz = 0;
	r_actorspriteshadowalpha = 0.5f;
	r_actorspriteshadowfadeheight = 64;
	Process(thing, true);
	EXPECT_TRUE(Sprites().empty()) << "faded out completely 64 units up";

	r_actorspriteshadowfadeheight = 256;
	Process(thing, true);
	HWSprite* shadow = Only();
	ASSERT_NE(shadow, nullptr);
	EXPECT_FLOAT_EQ(shadow->z, 0.f) << "on the floor";
	EXPECT_EQ(shadow->sortIndex, -1);
	EXPECT_EQ(shadow->styleClass, StyleNoAlphaTest);
	EXPECT_FLOAT_EQ(shadow->alpha, 0.25f) << "a quarter of the way up: 0.5 - 64 / 256";
	EXPECT_EQ(shadow->renderStyle, LegacyRenderStyles[STYLE_Stencil]);
	EXPECT_EQ(uint32_t(shadow->thingColor) & 0xffffff, 0u);
}

TEST_F(SpriteTest, OwnMissileHiddenOnlyUntilItIsPastTheShooter)
{
	const TVector3<double> eye = di->view.Pos;
	AActor* missile = Thing(eye.X + 10, eye.Y, eye.Z);
	missile->flags |= MF_MISSILE;
	missile->target = pawn;
	pawn->radius = 16;
	missile->Speed = 20;
	missile->Vel = TVector3<double>(20, 0, 0);

	Process(missile);
	EXPECT_TRUE(Sprites().empty()) << "still inside the shooter's clamped speed";
	EXPECT_FALSE(missile->flags7 & MF7_FLYCHEAT);

	missile->pos = missile->Prev = TVector3<double>(eye.X + 40, eye.Y, eye.Z);
	Process(missile);
	EXPECT_EQ(Sprites().size(), 1u);
	EXPECT_TRUE(missile->flags7 & MF7_FLYCHEAT);

	ClearLists();
	missile->pos = missile->Prev = TVector3<double>(eye.X + 10, eye.Y, eye.Z);
	Process(missile);
	EXPECT_EQ(Sprites().size(), 1u) << "once drawn, never hidden again";
}

TEST_F(SpriteTest, MovingThingAtTheEyeIsNotDrawn)
{
	const TVector3<double> eye = di->view.Pos;
	AActor* thing = Thing(eye.X + 1, eye.Y + 1, 0);
	thing->Vel = TVector3<double>(1, 0, 0);
	Process(thing);
	EXPECT_TRUE(Sprites().empty());

	thing->Vel = TVector3<double>(0, 0, 0);
	Process(thing);
	EXPECT_EQ(Sprites().size(), 1u) << "standing still it is drawn";
}

// A thing whose frame has a model record (here a voxel's, found through the
// sprite frame) is drawn as that model even at the eye, never as a quad.
TEST_F(SpriteTest, MovingThingAtTheEyeIsDrawnAsItsModel)
{
	const unsigned firstRecord = SpriteModelFrameList.Size();
	FSpriteModelFrame record;
	record.isVoxel = true;
	SpriteModelFrameList.Push(record);
	FVoxelDef voxel;
	voxel.VoxeldefIndex = int(firstRecord);
	ResetSpriteTable();
	const int sprite = GetSpriteIndex("MDLS");
	VOX_AddVoxel(sprite, 0, &voxel);

	const TVector3<double> eye = di->view.Pos;
	AActor* thing = Thing(eye.X + 1, eye.Y + 1, 0);
	thing->picnum = FTextureID(-1);
	thing->sprite = sprite;
	thing->frame = 0;
	thing->Vel = TVector3<double>(1, 0, 0);
	ASSERT_EQ(FindModelFrame(thing, sprite, 0, false), &SpriteModelFrameList[firstRecord]);
	Process(thing);
	HWSprite* drawn = Only();
	ASSERT_NE(drawn, nullptr);
	EXPECT_EQ(drawn->modelFrame, &SpriteModelFrameList[firstRecord]);

	SpriteRenderState state;
	drawn->DrawSprite(di, state, false);
	EXPECT_TRUE(state.spriteDraws.empty()) << "no quad";
	EXPECT_NE(std::find(state.calls.begin(), state.calls.end(), "SetDepthFunc 1"), state.calls.end())
		<< "the model renderer began a model";
	SpriteFrameRecords[SpriteDefinitions[unsigned(sprite)].spriteframes].Voxel = nullptr;
	SpriteModelFrameList.Resize(firstRecord);
	ResetSpriteTable();
}

TEST_F(SpriteTest, CameraFacingTurnsTheQuadButNotTheBlendRule)
{
	gl_billboard_faces_camera = true;
	hw_force_cambbpref = false;
	gl_sprite_blend = true;
	// Off the view's axis, so facing the camera turns the quad.
	AActor* thing = Thing(512, 900);
	thing->renderflags2 |= RF2_BILLBOARDNOFACECAMERA;
	Process(thing);
	HWSprite* sprite = Only();
	ASSERT_NE(sprite, nullptr);
	EXPECT_EQ(sprite->styleClass, StyleNormal) << "blended: not camera-facing for the blend";
	EXPECT_EQ(sprite->renderStyle.sourceFactor, STYLEALPHA_Src);

	TVector3<float> corners[4];
	TVector3<double> eye = di->view.Pos;
	sprite->CalculateVertices(di, corners, &eye);
	// The quad's horizontal edge is square to the line from the eye.
	const double edgeX = corners[1].X - corners[0].X, edgeY = corners[1].Z - corners[0].Z;
	const double toX = (sprite->x1 + sprite->x2) / 2 - eye.X, toY = (sprite->y1 + sprite->y2) / 2 - eye.Y;
	EXPECT_NEAR((edgeX * toX + edgeY * toY) / (std::hypot(edgeX, edgeY) * std::hypot(toX, toY)), 0, 1e-3);

	gl_billboard_faces_camera = false;
	sprite->CalculateVertices(di, corners, &eye);
	EXPECT_FLOAT_EQ(corners[0].X, sprite->x1) << "without it the quad faces the view's direction";
}

TEST_F(SpriteTest, FlatSpriteDrawsWithDepthBiasInBothPasses)
{
	AActor* thing = Thing(512, 512);
	thing->renderflags |= RF_FLATSPRITE;
	Process(thing);
	HWSprite* sprite = Only();
	ASSERT_NE(sprite, nullptr);
	EXPECT_TRUE(sprite->depthBias);

	for (bool translucent : {false, true})
	{
		SpriteRenderState state;
		sprite->DrawSprite(di, state, translucent);
		ASSERT_EQ(state.spriteDraws.size(), 1u) << translucent;
		EXPECT_FLOAT_EQ(state.spriteDraws[0].biasFactor, -1.f) << translucent;
		EXPECT_FLOAT_EQ(state.spriteDraws[0].biasUnits, -128.f) << translucent;
		EXPECT_FLOAT_EQ(state.DepthBiasFactor(), 0.f) << "cleared after the draw; translucent " << translucent;
	}
}

TEST_F(SpriteTest, SubtractiveSpriteInColouredFogDrawsAFogLayer)
{
	AActor* thing = Thing(512, 512);
	thing->RenderStyle = LegacyRenderStyles[STYLE_Subtract];
	thing->Sector->Colormap.FadeColor = 0x800000;
	Process(thing);
	HWSprite* sprite = Only();
	ASSERT_NE(sprite, nullptr);

	SpriteRenderState state;
	sprite->DrawSprite(di, state, true);
	ASSERT_EQ(state.spriteDraws.size(), 2u);
	EXPECT_NE(state.spriteDraws[0].textureMode, int(TM_FIXEDCOLORMAP));
	EXPECT_EQ(state.spriteDraws[1].textureMode, int(TM_FIXEDCOLORMAP));
	EXPECT_EQ(state.spriteDraws[1].style, LegacyRenderStyles[STYLE_Translucent]);
	EXPECT_EQ(state.mTextureMode, int(TM_NORMAL));
	thing->Sector->Colormap.FadeColor = 0;
}

TEST_F(SpriteTest, UntexturedSpriteDrawsWithTexturingOff)
{
	// A sprite item without a texture and without a model: the square
	// particles draw so.
	HWSprite sprite;
	sprite.x1 = sprite.x2 = 10;
	sprite.renderStyle = LegacyRenderStyles[STYLE_Translucent];
	sprite.styleClass = StyleNoAlphaTest;
	sprite.CreateVertices(di);
	SpriteRenderState state;
	sprite.DrawSprite(di, state, true);
	ASSERT_EQ(state.spriteDraws.size(), 1u);
	EXPECT_FALSE(state.spriteDraws[0].textured);
	EXPECT_TRUE(state.SwitchIsOn(RSW_Texture)) << "switched back on after the draw";
}

TEST_F(SpriteTest, ParticleStyleIndexPicksTheLegacyStyle)
{
	struct Case
	{
		int32_t index;
		ERenderStyle style;
	};
	// Index 0 is the particles' default; what the table does not hold, also
	// negative indices taken as unsigned, falls back to its first entry.
	const Case cases[] = {
		{0, STYLE_Translucent},
		{int32_t(STYLE_Add), STYLE_Add},
		{int32_t(STYLE_ColorAdd), STYLE_ColorAdd},
		{19, STYLE_None},
		{-1, STYLE_None},
		{100000, STYLE_None},
	};
	for (const Case& c : cases)
	{
		particle_t particle = Particle(c.index);
		HWSprite sprite;
		sprite.ProcessParticle(di, &particle, ParticleSector(), nullptr);
		HWSprite* submitted = Only();
		ASSERT_NE(submitted, nullptr) << c.index;
		EXPECT_EQ(submitted->renderStyle, LegacyRenderStyles[c.style]) << c.index;
		EXPECT_EQ(submitted->particle, &particle);
		ClearLists();
	}
}

TEST_F(SpriteTest, UntexturedSquareParticleDrawsWithTexturingOff)
{
	const int savedStyle = gl_particles_style;
	gl_particles_style = 0;
	particle_t particle = Particle(0);
	HWSprite sprite;
	sprite.ProcessParticle(di, &particle, ParticleSector(), nullptr);
	gl_particles_style = savedStyle;
	HWSprite* submitted = Only();
	ASSERT_NE(submitted, nullptr);
	EXPECT_EQ(submitted->texture, nullptr);
	EXPECT_EQ(submitted->styleClass, StyleSolid) << "an opaque square";
	EXPECT_NEAR(submitted->z2 - submitted->z1, 2.0 * 7 / 7 / std::sqrt(1.2), 1e-4) << "one seventh of its size each way";

	SpriteRenderState state;
	submitted->DrawSprite(di, state, false);
	ASSERT_EQ(state.spriteDraws.size(), 1u);
	EXPECT_FALSE(state.spriteDraws[0].textured);
	EXPECT_TRUE(state.SwitchIsOn(RSW_Texture)) << "switched back on after the draw";
}

TEST_F(SpriteTest, ReusedRecordStartsClean)
{
	AActor* voxel = Thing(512, 512);
	voxel->renderflags |= SpriteTypeVoxel;
	HWSprite sprite;
	sprite.x1 = sprite.y1 = sprite.x2 = sprite.y2 = 99;
	sprite.Process(di, voxel, voxel->Sector, area_default, 0, false);
	HWSprite* submitted = Only();
	ASSERT_NE(submitted, nullptr);
	for (float corner : {submitted->x1, submitted->y1, submitted->x2, submitted->y2})
	{
		EXPECT_EQ(corner, 0.f) << "a voxel-type sprite without a model frame is degenerate";
	}
}

} // namespace
