// The translucent pass: the order sprites are drawn in, their clipping by
// 3D-floor slices and portal windows, and the grouping of draw segments.

#include <gtest/gtest.h>

#include <vector>

#include "../../objects/objects_support.h"
#include "level/dynamic_light.h"
#include "objects/class_registry.h"
#include "world/actor.h"

#include "render/scene/sprite_settings.h"
#include "render/software/level_fixture.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/render_sprite.h"
#include "render/software/software_texture.h"
#include "render/software/translucent_pass.h"
#include "render/software/visible_sprite.h"
#include "render/software/visible_sprite_list.h"

namespace
{

using namespace swrenderer;

// A sprite kind that notes when it is drawn and with which clip rows.
class NotingSprite : public VisibleSprite
{
public:
	void Render(RenderThread*, int16_t* clipBottom, int16_t* clipTop, int, int, Fake3DTranslucent) override
	{
		drawn->push_back(id);
		if (clipBottom != nullptr)
		{
			lastTop = clipTop[firstColumn];
			lastBottom = clipBottom[firstColumn];
		}
	}
	std::vector<int>* drawn = nullptr;
	int id = 0;
	int lastTop = -1;
	int lastBottom = -1;
};

class TranslucentPassTest : public swtest::WalkTest
{
protected:
	void SetUp() override
	{
		WalkTest::SetUp();
		room = swtest::SquareRoom();
		room.Build(level);
		LookFrom(&level, 32, 128, 48, 0);
		thread.spriteList->Clear();
		thread.drawSegments->BuildSegmentGroups();
	}

	NotingSprite* Sprite(int id, float depth, float bottom = 0, float top = 64)
	{
		auto* sprite = thread.frameMemory->NewObject<NotingSprite>();
		sprite->id = id;
		sprite->drawn = &drawn;
		sprite->viewDepth = depth;
		sprite->inverseDepth = 1.0f / depth;
		sprite->firstColumn = 300;
		sprite->endColumn = 340;
		sprite->bottomZ = bottom;
		sprite->topZ = top;
		sprite->spriteSector = &level.sectors[0];
		sprite->worldPos = TVector3<float>(32 + depth, 128, bottom);
		thread.spriteList->Push(sprite);
		return sprite;
	}

	FLevelLocals level;
	swtest::CodeLevel room;
	std::vector<int> drawn;
};

TEST_F(TranslucentPassTest, EqualDepthsKeepOneOrderAndTheCompatibilityFlagReversesIt)
{
	Sprite(1, 100);
	Sprite(2, 50);
	Sprite(3, 100);
	Sprite(4, 100);

	for (int frame = 0; frame < 2; frame++)
	{
		drawn.clear();
		thread.spriteList->Sort(false);
		thread.translucentPass->DrawMaskedSingle(false, Fake3DTranslucent());
		// Farthest first; of equal depths the one pushed first is drawn last.
		EXPECT_EQ(drawn, (std::vector<int>{ 4, 3, 1, 2 }));
	}

	level.i_compatflags |= COMPATF_SPRITESORT;
	drawn.clear();
	thread.spriteList->Sort(&thread);
	thread.translucentPass->DrawMaskedSingle(false, Fake3DTranslucent());
	EXPECT_EQ(drawn, (std::vector<int>{ 1, 3, 4, 2 }));
}

TEST_F(TranslucentPassTest, APortalViewSortsAndDropsOnlyItsOwnSprites)
{
	Sprite(1, 100);
	thread.spriteList->PushPortal();
	Sprite(2, 80);
	Sprite(3, 90);
	thread.spriteList->Sort(false);
	ASSERT_EQ(thread.spriteList->drawOrder.Size(), 2u);
	EXPECT_EQ(static_cast<NotingSprite*>(thread.spriteList->drawOrder[0])->id, 2);

	thread.spriteList->PopPortal();
	ASSERT_EQ(thread.spriteList->collected.Size(), 1u);
	EXPECT_EQ(static_cast<NotingSprite*>(thread.spriteList->collected[0])->id, 1);
}

TEST_F(TranslucentPassTest, ASliceSkipsSpritesOutsideItsHeights)
{
	// The sprite spans heights 0..64.
	struct Case
	{
		bool hasBottom, hasTop;
		double bottom, top;
		bool drawn;
	};
	const Case cases[] = {
		{ true, false, 64, 0, false },  // wholly below the slice
		{ true, false, 80, 0, false },
		{ false, true, 0, 0, false },   // wholly above the slice
		{ true, true, -16, 32, true },  // crossing it
		{ true, false, 10, 0, true },
		{ false, false, 0, 0, true },
	};
	NotingSprite* sprite = Sprite(1, 100);
	for (const Case& c : cases)
	{
		drawn.clear();
		Fake3DTranslucent slice;
		slice.hasBottom = c.hasBottom;
		slice.hasTop = c.hasTop;
		slice.bottomHeight = c.bottom;
		slice.topHeight = c.top;
		sprite->VisibleSprite::Render(&thread, slice);
		EXPECT_EQ(!drawn.empty(), c.drawn) << c.bottom << " " << c.top;
	}
}

TEST_F(TranslucentPassTest, ASliceBottomClipsTheSpriteRows)
{
	NotingSprite* sprite = Sprite(1, 100);
	Fake3DTranslucent slice;
	slice.hasBottom = true;
	slice.bottomHeight = 16;
	sprite->VisibleSprite::Render(&thread, slice);
	ASSERT_EQ(drawn.size(), 1u);
	// Eye height 48 is the centre row 200; height 16 at depth 100 lies 32
	// units below it, at 320 / 100 rows per unit.
	const double scale = thread.viewport->invZToScale / 100.0;
	EXPECT_EQ(sprite->lastBottom, int(std::nearbyint(200 + 32 * scale)));
	EXPECT_EQ(sprite->lastTop, 0);
}

TEST_F(TranslucentPassTest, SegmentsAreGroupedByHundredWithMergedClips)
{
	std::vector<int16_t> bottoms(640, 300);
	for (int i = 0; i < 250; i++)
	{
		auto* ds = thread.frameMemory->NewObject<DrawSegment>();
		ds->x1 = int16_t(i);
		ds->x2 = int16_t(i + 2);
		ds->wallCoords.depthLeft = float(10 + i);
		ds->wallCoords.depthRight = float(11 + i);
		ds->clipInfo.silhouette = 0x1;
		ds->clipInfo.spriteBottomClip = bottoms.data();
		bottoms[size_t(i)] = int16_t(100 + i % 7);
		thread.drawSegments->Push(ds);
	}
	thread.drawSegments->BuildSegmentGroups();
	const auto& blocks = thread.drawSegments->segmentBlocks;
	ASSERT_EQ(blocks.Size(), 3u);
	const unsigned ends[] = { 100, 200, 250 };
	for (unsigned b = 0; b < 3; b++)
	{
		EXPECT_EQ(blocks[b].blockBegin, b * 100);
		EXPECT_EQ(blocks[b].blockEnd, ends[b]);
	}
	// The first block holds the newest segments, columns 150..251.
	EXPECT_EQ(blocks[0].blockX1, 150);
	EXPECT_EQ(blocks[0].blockX2, 251);
	EXPECT_FLOAT_EQ(blocks[0].blockNear, 160);
	EXPECT_FLOAT_EQ(blocks[0].blockFar, 260);
	EXPECT_EQ(blocks[0].blockBottomClip[0], bottoms[150]);
	EXPECT_EQ(blocks[0].blockTopClip[0], 0);
}

TEST_F(TranslucentPassTest, ASpriteSeenThroughAPortalKeepsToItsWindow)
{
	swtest::FixtureGameTexture fixture(16, 32, [](int, int) { return 0xFF000007u; });
	const FTextureID id = TexMan.AddGameTexture(std::move(fixture.game));
	FSoftwareTexture* picture = GetPalettedSWTexture(id, false, false, false);
	ASSERT_NE(picture, nullptr);

	for (const auto& window : { std::pair<int, int>{ 0, 640 }, std::pair<int, int>{ 315, 322 } })
	{
		thread.spriteList->Clear();
		thread.portal->windowLeft = window.first;
		thread.portal->windowRight = window.second;
		RenderSprite::Project(&thread, nullptr, TVector3<double>(160, 128, 0), picture, TVector2<double>(1, 1), 0,
			WaterFakeSide::Center, nullptr, nullptr, &level.sectors[0], 160, false, &normalColormap);
		ASSERT_EQ(thread.spriteList->collected.Size(), 1u);
		const VisibleSprite* sprite = thread.spriteList->collected[0];
		EXPECT_GE(sprite->firstColumn, window.first);
		EXPECT_LE(sprite->endColumn, window.second);
		EXPECT_LT(sprite->firstColumn, sprite->endColumn);
	}
	// Wholly outside the window: nothing of it is drawn.
	thread.spriteList->Clear();
	thread.portal->windowLeft = 0;
	thread.portal->windowRight = 100;
	RenderSprite::Project(&thread, nullptr, TVector3<double>(160, 128, 0), picture, TVector2<double>(1, 1), 0,
		WaterFakeSide::Center, nullptr, nullptr, &level.sectors[0], 160, false, &normalColormap);
	ASSERT_EQ(thread.spriteList->collected.Size(), 1u);
	EXPECT_GE(thread.spriteList->collected[0]->firstColumn, thread.spriteList->collected[0]->endColumn);
}

TEST_F(TranslucentPassTest, APortalLineHidesTheColumnsOfSpritesBehindIt)
{
	// A mirror line across the view at x = 100, running towards -y so that
	// its front (right-hand) side faces the viewer at x = 32.
	level.lines[0].special = 182;
	line_t& mirror = level.lines[0];
	vertex_t a, b;
	a.p = DVector2(100, 256);
	b.p = DVector2(100, 0);
	mirror.v1 = &a;
	mirror.v2 = &b;
	mirror.delta = DVector2(0, -256);
	seg_t seg;
	seg.linedef = &mirror;
	seg.sidedef = mirror.sidedef[0];
	seg.v1 = &a;
	seg.v2 = &b;
	auto* ds = thread.frameMemory->NewObject<DrawSegment>();
	ds->lineSegment = &seg;
	ds->x1 = 200;
	ds->x2 = 400;
	thread.drawSegments->Push(ds);
	thread.translucentPass->CollectPortals();
	ASSERT_EQ(thread.translucentPass->portalSegments.Size(), 1u);

	NotingSprite* behind = Sprite(1, 100);
	behind->worldPos = TVector3<float>(150, 128, 0);
	NotingSprite* before = Sprite(2, 40);
	before->worldPos = TVector3<float>(70, 128, 0);
	EXPECT_TRUE(thread.translucentPass->ClipSpriteColumnWithPortals(300, behind));
	EXPECT_FALSE(thread.translucentPass->ClipSpriteColumnWithPortals(100, behind));
	EXPECT_FALSE(thread.translucentPass->ClipSpriteColumnWithPortals(300, before));
	thread.portal->inSkyboxRoot = true;
	EXPECT_FALSE(thread.translucentPass->ClipSpriteColumnWithPortals(300, behind));
	thread.portal->inSkyboxRoot = false;

	// A line whose portal index lies outside the level's portal list is a
	// plain wall.
	level.lines[0].special = 0;
	level.lines[0].portalindex = 5;
	thread.translucentPass->CollectPortals();
	EXPECT_EQ(thread.translucentPass->portalSegments.Size(), 0u);
}

TEST_F(TranslucentPassTest, ALightOwnerBeingDestroyedIsReadAsNoneAndLeftAlone)
{
	swtest::FixtureGameTexture fixture(16, 32, [](int, int) { return 0xFF000007u; });
	FSoftwareTexture* picture = GetPalettedSWTexture(TexMan.AddGameTexture(std::move(fixture.game)), false, false, false);
	ASSERT_NE(picture, nullptr);
	objectstest::StartRegistry();
	const bool savedDynLights = r_dynlights;
	const bool savedSpriteLights = gl_light_sprites;
	r_dynlights = true;
	gl_light_sprites = true;

	auto* thing = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	thing->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	thing->Alpha = 1;
	thing->Height = 56;
	thing->pos = TVector3<double>(160, 128, 0);
	thing->Sector = &level.sectors[0];
	FSection section;
	thing->CurSection = &section;
	// A red light at the thing that does not light its own owner, the thing.
	FDynamicLight light;
	light.active = true;
	light.intensity = 64;
	light.Pos = TVector3<double>(160, 128, 28);
	light.colorArgs[0] = 255;
	light.colorArgs[1] = light.colorArgs[2] = 0;
	light.lightFlags = LF_DONTLIGHTSELF;
	light.targetActor = thing;
	FLightNode node;
	node.lightsource = &light;
	section.lighthead = &node;

	for (bool destroyed : { false, true })
	{
		if (destroyed)
			static_cast<DObject*>(thing)->Flags |= FlagDestroyed;
		thread.spriteList->Clear();
		RenderSprite::Project(&thread, thing, thing->pos, picture, TVector2<double>(1, 1), 0, WaterFakeSide::Center,
			nullptr, nullptr, &level.sectors[0], 160, false, &normalColormap);
		ASSERT_EQ(thread.spriteList->collected.Size(), 1u);
		const auto* sprite = static_cast<const RenderSprite*>(thread.spriteList->collected[0]);
		// An owner being destroyed is no owner: the light reaches the thing.
		EXPECT_EQ(sprite->dynamicLightColor, destroyed ? 0xFF0000u : 0u);
		EXPECT_EQ(light.targetActor, thing) << "the render thread never clears the owner";
	}

	static_cast<DObject*>(thing)->Flags &= ~FlagDestroyed;
	thing->CurSection = nullptr;
	r_dynlights = savedDynLights;
	gl_light_sprites = savedSpriteLights;
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
}

}
