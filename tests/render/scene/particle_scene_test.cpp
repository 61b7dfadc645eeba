// Particles and visual thinkers in a scene: the traversal finds them in the
// per-subsector lists of the frame and they reach the draw lists as sprite
// items, a visual thinker as a particle or as a sprite of its picture.

#include "render/scene/sprite_fixture.h"

#include "level/level_locals.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/visual_thinker.h"

namespace
{

class ParticleSceneTest : public spritetest::SpriteFixture
{
protected:
	void SetUp() override
	{
		SpriteFixture::SetUp();
		P_InitParticles(level);
	}

	void TearDown() override
	{
		for (DVisualThinker* thinker : thinkers) thinker->Destroy();
		P_ClearParticles(level);
		SpriteFixture::TearDown();
	}

	DVisualThinker* Thinker(double x, double y, double z)
	{
		DVisualThinker* thinker = DVisualThinker::NewVisualThinker(level, RUNTIME_CLASS(DVisualThinker));
		thinker->PT.Pos = thinker->Prev = TVector3<double>(x, y, z);
		thinker->UpdateSector();
		thinkers.push_back(thinker);
		return thinker;
	}

	// The sprite items of one traversal of the pawn's view.
	std::vector<HWSprite> Scene()
	{
		P_FindParticleSubsectors(level);
		HWDrawInfo* view = StartView();
		view->CreateScene(false);
		std::vector<HWSprite> found;
		for (const HWDrawList& list : view->drawLists)
		{
			for (HWSprite* sprite : list.sprites) found.push_back(*sprite);
		}
		view->EndDrawInfo();
		return found;
	}

	std::vector<DVisualThinker*> thinkers;
};

TEST_F(ParticleSceneTest, AParticleInFrontOfTheViewBecomesASpriteItem)
{
	P_SpawnParticle(level, {300, 512, 40}, {0, 0, 0}, {0, 0, 0}, 0x00FF00, 1.0, 20, 7, 0, 0);
	P_SpawnParticle(level, {300, 512, 40}, {0, 0, 0}, {0, 0, 0}, 0x00FF00, 0.5, 20, 7, 0, 0);
	std::vector<HWSprite> sprites = Scene();
	ASSERT_EQ(sprites.size(), 2u);
	for (const HWSprite& sprite : sprites)
	{
		ASSERT_NE(sprite.particle, nullptr);
		EXPECT_EQ(sprite.actor, nullptr);
		EXPECT_NEAR(sprite.x, 300, 1e-3);
		EXPECT_NEAR(sprite.z, 40, 1e-3);
		EXPECT_GT(sprite.depth, 0.f) << "in front of the view";
		EXPECT_EQ(sprite.thingColor.g, 255);
	}

	// With particles switched off the lists stay empty.
	r_particles = false;
	EXPECT_TRUE(Scene().empty());
	r_particles = true;
}

TEST_F(ParticleSceneTest, VisualThinkersDrawAsParticlesOrAsTheirPicture)
{
	DVisualThinker* dot = Thinker(300, 500, 40);
	dot->VisualThinkerFlags = 0x080;
	dot->Scale = TVector2<double>(14, 14);
	DVisualThinker* picture = Thinker(300, 530, 0);
	picture->PT.Texture = this->picture;
	picture->Scale = TVector2<double>(2, 1);
	DVisualThinker* nothing = Thinker(300, 560, 0);
	nothing->PT.Texture = FTextureID(0);

	std::vector<HWSprite> sprites = Scene();
	ASSERT_EQ(sprites.size(), 2u) << "the thinker with nothing to draw is left out";
	const HWSprite* asParticle = nullptr;
	const HWSprite* asPicture = nullptr;
	for (const HWSprite& sprite : sprites) (sprite.particle == &dot->PT ? asParticle : asPicture) = &sprite;
	ASSERT_NE(asParticle, nullptr);
	ASSERT_NE(asPicture, nullptr);
	EXPECT_NEAR(asParticle->z2 - asParticle->z1, 2.0 * 14 / 7 / std::sqrt(1.2), 1e-3) << "a square of its X scale";
	EXPECT_EQ(asPicture->particle, &picture->PT);
	EXPECT_EQ(asPicture->styleClass, StyleNoAlphaTest);
	// The fixture picture is 56 high with its top 52 above the origin and
	// 32 wide with 16 left of it; the X scale doubles the width.
	EXPECT_NEAR(asPicture->z1, 52, 1e-3) << "the top edge";
	EXPECT_NEAR(asPicture->z1 - asPicture->z2, 56, 1e-3);
	EXPECT_NEAR(std::fabs(asPicture->y1 - asPicture->y2), 64, 1e-3);

	// Mirrored, the picture's own left edge goes to the other side.
	picture->VisualThinkerFlags = VISF_MIRRORX;
	for (const HWSprite& sprite : Scene())
	{
		if (sprite.particle != &picture->PT) continue;
		EXPECT_EQ(sprite.ul, asPicture->ur);
		EXPECT_EQ(sprite.ur, asPicture->ul);
	}
}

} // namespace
