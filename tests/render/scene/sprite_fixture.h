#pragma once
// A room with the console player looking along +x from its west side, and
// things that show a fixture picture (a picture override, so no sprite
// definitions are needed), handed to the sprite processor as the traversal
// hands them. The draw lists of the view collect what it submits.

#include "render/scene/scene_fixture.h"

#include <memory>
#include <vector>

#include "render/scene/draw_list.h"
#include "render/scene/sprite.h"
#include "textures/textures.h"
#include "world/actor_flag_bits.h"

namespace spritetest
{

// A render state that also keeps what a draw would send of the fields the
// sprite drawing sets.
struct SpriteDraw
{
	float biasFactor, biasUnits;
	int textureMode;
	bool textured;
	FVector4 color;
	FRenderStyle style;
};

class SpriteRenderState : public scenetest::SceneRenderState
{
public:
	void Draw(int primitive, int first, int count, bool apply) override
	{
		spriteDraws.push_back(
			{mBias.mFactor, mBias.mUnits, mTextureMode, SwitchIsOn(RSW_Texture), mStreamData.uVertexColor, mRenderStyle});
		SceneRenderState::Draw(primitive, first, count, apply);
	}
	std::vector<SpriteDraw> spriteDraws;
};

class SpriteFixture : public scenetest::SceneFixture
{
protected:
	void SetUp() override
	{
		SceneFixture::SetUp();
		testsupport::MapBuilder map;
		map.room(0, 0, 1024, 1024);
		LoadMap(map, 64, 512, 0);
		picture = Picture("SPRFIX", 32, 56, 16, 52);
		di = StartView();
	}

	void TearDown() override
	{
		for (AActor* thing : things)
		{
			thing->Destroy();
		}
		if (di != nullptr)
		{
			for (HWDrawList& list : di->drawLists) list.Reset();
		}
		SceneFixture::TearDown();
	}

	// An opaque picture with its offsets (the origin at the feet).
	static FTextureID Picture(const char* name, int width, int height, int left, int top)
	{
		auto* base = new FTexture(width, height);
		base->Translucency = 0;
		auto texture = std::make_unique<FGameTexture>(base, name, TexUse_Sprite);
		texture->SetOffsets(int16_t(left), int16_t(top));
		return TexMan.AddGameTexture(std::move(texture));
	}

	// A thing standing at (x, y, z) that shows the fixture picture.
	AActor* Thing(double x, double y, double z = 0)
	{
		AActor* thing = Spawn();
		thing->Level = level;
		thing->pos = TVector3<double>(x, y, z);
		thing->Prev = thing->pos;
		thing->Vel = TVector3<double>(0, 0, 0);
		thing->Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(0), DAngle::fromDeg(0));
		thing->PrevRotation = thing->Angles;
		thing->Scale = TVector2<double>(1, 1);
		thing->Alpha = 1;
		thing->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		thing->picnum = picture;
		thing->sprite = 0;
		thing->renderflags = thing->renderflags2 = 0;
		thing->flags = thing->flags2 = thing->flags3 = thing->flags5 = thing->flags7 = thing->flags8 = 0;
		thing->RenderRequired = thing->RenderHidden = 0;
		thing->radius = 16;
		thing->Height = 56;
		thing->LightLevel = -1;
		thing->Floorclip = 0;
		thing->WorldOffset = TVector3<double>(0, 0, 0);
		thing->SpriteOffset = TVector2<double>(0, 0);
		thing->subsector = PointInRenderSubsector(level, DoubleToFixed(x), DoubleToFixed(y));
		thing->Sector = thing->subsector->sector;
		thing->floorz = thing->Sector->floorplane.ZatPoint(x, y);
		thing->ceilingz = thing->Sector->ceilingplane.ZatPoint(x, y);
		things.push_back(thing);
		return thing;
	}

	void Process(AActor* thing, bool shadow = false)
	{
		HWSprite sprite;
		sprite.Process(di, thing, thing->Sector, area_default, 0, shadow);
	}

	std::vector<HWSprite*> Sprites() const
	{
		std::vector<HWSprite*> found;
		for (const HWDrawList& list : di->drawLists)
		{
			for (HWSprite* sprite : list.sprites) found.push_back(sprite);
		}
		return found;
	}

	void ClearLists()
	{
		for (HWDrawList& list : di->drawLists) list.Reset();
	}

	HWDrawInfo* di = nullptr;
	FTextureID picture;
	std::vector<AActor*> things;
};

} // namespace spritetest
