// The draw lists of a view: which list each kind of item joins, and how the
// lists hand their items to the drawing.

#include "support/actor_fixtures.h"

#include "render/scene/draw_info.h"
#include "render/scene/render_data_arena.h"
#include "render/scene/sprite.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

class DrawListTest : public testsupport::ActorFixture
{
protected:
	void TearDown() override
	{
		for (HWDrawList& list : di.drawLists) list.Reset();
		ResetRenderDataAllocator();
		ActorFixture::TearDown();
	}

	HWDrawInfo di;
};

TEST_F(DrawListTest, OnlySolidModelsAndWallSpritesOfActorsJoinTheModelList)
{
	// Any non-null model frame will do: the list choice only tests it.
	auto* model = reinterpret_cast<FSpriteModelFrame*>(&di);
	struct Case
	{
		const char* name;
		bool hasActor;
		uint32_t renderflags;
		bool isModel;
		bool translucent;
		EDrawListKind expected;
	};
	const Case cases[] = {
		{"face sprite", true, 0, false, false, DrawList_Translucent},
		{"flat sprite", true, RF_FLATSPRITE, false, false, DrawList_Translucent},
		{"wall sprite", true, RF_WALLSPRITE, false, false, DrawList_Models},
		{"model", true, 0, true, false, DrawList_Models},
		{"translucent model", true, 0, true, true, DrawList_Translucent},
		{"translucent wall sprite", true, RF_WALLSPRITE, false, true, DrawList_Translucent},
		{"particle", false, 0, false, false, DrawList_Translucent},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		for (HWDrawList& list : di.drawLists) list.Reset();
		AActor* thing = nullptr;
		if (c.hasActor)
		{
			thing = Spawn();
			thing->renderflags = c.renderflags;
		}
		HWSprite sprite;
		sprite.actor = thing;
		sprite.modelFrame = c.isModel ? model : nullptr;
		di.AddSprite(&sprite, c.translucent);
		for (int list = 0; list < DrawList_Count; list++)
		{
			const unsigned expected = list == c.expected ? 1u : 0u;
			ASSERT_EQ(di.drawLists[list].sprites.Size(), expected) << "list " << list;
			ASSERT_EQ(di.drawLists[list].Size(), expected) << "list " << list;
		}
		HWDrawList& chosen = di.drawLists[c.expected];
		EXPECT_EQ(chosen.drawitems[0].rendertype, DrawType_SPRITE);
		EXPECT_EQ(chosen.drawitems[0].index, 0);
		// A copy in the frame's arena, not the caller's record.
		EXPECT_NE(chosen.sprites[0], &sprite);
		EXPECT_EQ(chosen.sprites[0]->actor, thing);
	}
}

} // namespace
