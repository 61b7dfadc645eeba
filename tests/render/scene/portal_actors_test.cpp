// Actors in the mouth of a two-way line portal are drawn once more on the
// portal's other side, once per span and frame, and left where they were.

#include "render/scene/sprite_fixture.h"

#include "level/level_locals.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/touching_lists.h"

namespace
{

class PortalActorsTest : public spritetest::SpriteFixture
{
protected:
	void SetUp() override
	{
		SpriteFixture::SetUp();
		for (line_t& line : level->lines)
		{
			if (line.v1->fX() == 1024 && line.v2->fX() == 1024) east = &line;
			if (line.v1->fX() == 0 && line.v2->fX() == 0) west = &line;
		}
		ASSERT_NE(east, nullptr);
		ASSERT_NE(west, nullptr);
		savedPortals = level->linePortals;
		level->linePortals.Resize(2);
		Link(0, east, west);
		Link(1, west, east);
		span.portals.Push(&level->linePortals[0]);
	}

	void TearDown() override
	{
		for (AActor* thing : things) thing->PortalLineNodes = nullptr;
		east->portalindex = west->portalindex = -1;
		level->linePortals = savedPortals;
		SpriteFixture::TearDown();
	}

	void Link(unsigned index, line_t* from, line_t* to)
	{
		FLinePortal& portal = level->linePortals[index];
		portal = FLinePortal();
		portal.mOrigin = from;
		portal.mDestination = to;
		portal.mType = LinePortalType::Linked;
		portal.mFlags = PORTF_TYPEINTERACTIVE;
		from->portalindex = int(index);
	}

	// Stands in the mouth of the east line's portal.
	AActor* InPortal(double x, double y)
	{
		AActor* thing = Thing(x, y);
		thing->PortalLineNodes = P_AddPortalnode(&level->linePortals[0], thing, nullptr);
		return thing;
	}

	line_t* east = nullptr;
	line_t* west = nullptr;
	FLinePortalSpan span;
	TArray<FLinePortal> savedPortals;
};

TEST_F(PortalActorsTest, ActorsInTheMouthAreDrawnOnTheOtherSideOnce)
{
	AActor* thing = InPortal(1000, 512);
	double x = thing->pos.X, y = thing->pos.Y;
	P_TranslatePortalXY(east, x, y);
	ASSERT_GT(std::fabs(x - 1000) + std::fabs(y - 512), 100) << "the portal carries it far";

	++validcount;
	di->ProcessActorsInPortal(&span, area_default);
	std::vector<HWSprite*> sprites = Sprites();
	ASSERT_EQ(sprites.size(), 1u);
	EXPECT_NEAR(sprites[0]->x, x, 1e-3);
	EXPECT_NEAR(sprites[0]->y, y, 1e-3);
	EXPECT_EQ(thing->pos, TVector3<double>(1000, 512, 0)) << "put back after the drawing";
	EXPECT_EQ(thing->Prev, TVector3<double>(1000, 512, 0));

	di->ProcessActorsInPortal(&span, area_default);
	EXPECT_EQ(Sprites().size(), 1u) << "once per span and frame";

	// A portal that does not lead straight back draws nothing.
	ClearLists();
	++validcount;
	level->linePortals[1].mDestination = nullptr;
	di->ProcessActorsInPortal(&span, area_default);
	EXPECT_TRUE(Sprites().empty());
	P_DelPortalnode(thing->PortalLineNodes);
}

} // namespace
