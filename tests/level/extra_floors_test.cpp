// 3D floors: slab creation, clipping, light lists and point lookups.

#include <gtest/gtest.h>

#include "level/extra_floors.h"
#include "support/level_builder.h"

using testsupport::LevelBuilder;

namespace
{

constexpr uint32_t Solid = FF_EXISTS | FF_SOLID | FF_RENDERSIDES | FF_RENDERPLANES;
constexpr uint32_t Translucent = FF_EXISTS | FF_RENDERSIDES | FF_RENDERPLANES | FF_TRANSLUCENT;

// Sector 0 (floor 0, ceiling 256) holds the slabs; the other sectors are
// models, each given as (floor, ceiling).
struct SlabMap
{
	LevelBuilder map;
	explicit SlabMap(std::initializer_list<std::pair<double, double>> models)
	{
		map.AddSector(0, 256);
		for (auto [floor, ceiling] : models) map.AddSector(floor, ceiling);
		map.Box(0, 0, 128, 128, 0);
		map.Finish();
		for (sector_t& sector : map.level.sectors) sector.centerspot = { 64, 64 };
		Target()->lightlevel = 100;
	}
	sector_t* Target() { return &map.level.sectors[0]; }
	sector_t* Model(int i) { return &map.level.sectors[unsigned(i)]; }
	TArray<F3DFloor*>& Slabs() { return Target()->e->extraFloors; }
	TArray<lightlist_t>& Lights() { return Target()->e->lightList; }
};

double TopZ(const F3DFloor* floor) { return floor->top.plane->ZatPoint(64, 64); }
double BottomZ(const F3DFloor* floor) { return floor->bottom.plane->ZatPoint(64, 64); }

TEST(ExtraFloorsTest, AddingTheSameModelTwiceAddsOneSlab)
{
	SlabMap m({ { 64, 128 } });
	P_Add3DFloor(m.Target(), m.Model(1), m.map.Line(0), Solid, 128);
	P_Add3DFloor(m.Target(), m.Model(1), m.map.Line(0), Solid, 128);
	ASSERT_EQ(m.Slabs().Size(), 1u);
	EXPECT_EQ(m.Model(1)->e->attachedSectors.Size(), 1u);
	const F3DFloor* slab = m.Slabs()[0];
	EXPECT_EQ(BottomZ(slab), 64);
	EXPECT_EQ(TopZ(slab), 128);
	EXPECT_EQ(slab->topLightLevel, &m.Model(1)->lightlevel);
	EXPECT_EQ(slab->target, m.Target());
	EXPECT_EQ(slab->bottom.vertexIndex, -1);

	// An inside-out slab skips the attached list, so it may repeat; its
	// surfaces come out exchanged.
	P_Add3DFloor(m.Target(), m.Model(1), m.map.Line(0), Solid | FF_THISINSIDE, 128);
	ASSERT_EQ(m.Slabs().Size(), 2u);
	EXPECT_EQ(TopZ(m.Slabs()[1]), 64);
	EXPECT_EQ(m.Model(1)->e->attachedSectors.Size(), 1u);
}

TEST(ExtraFloorsTest, SlopedSurfacesForceFullAlpha)
{
	SlabMap m({ { 64, 128 }, { 32, 96 } });
	m.Model(2)->floorplane.normal = { 0.6, 0, 0.8 };
	P_Add3DFloor(m.Target(), m.Model(1), nullptr, Translucent | FF_ADDITIVETRANS, 300);
	P_Add3DFloor(m.Target(), m.Model(2), nullptr, Translucent | FF_ADDITIVETRANS, 100);
	ASSERT_EQ(m.Slabs().Size(), 2u);
	EXPECT_EQ(m.Slabs()[0]->alpha, 255); // clamped
	EXPECT_TRUE(m.Slabs()[0]->flags & FF_ADDITIVETRANS);
	EXPECT_EQ(m.Slabs()[1]->alpha, 255);
	EXPECT_FALSE(m.Slabs()[1]->flags & FF_ADDITIVETRANS);
}

TEST(ExtraFloorsTest, DoubleShadowAddsAnInvertedSecondSlab)
{
	SlabMap m({ { 64, 128 } });
	P_Add3DFloor(m.Target(), m.Model(1), nullptr, Translucent | FF_DOUBLESHADOW | FF_SWIMMABLE, 100);
	ASSERT_EQ(m.Slabs().Size(), 2u);
	EXPECT_EQ(m.Slabs()[1]->flags, ((Translucent | FF_DOUBLESHADOW | FF_SWIMMABLE) & 0x10400800u) | 0x46000029u);
}

TEST(ExtraFloorsTest, SolidSlabAboveClipsASeeThroughOne)
{
	SlabMap m({ { 32, 128 }, { 96, 192 } });
	P_Add3DFloor(m.Target(), m.Model(1), nullptr, Translucent, 128);
	P_Add3DFloor(m.Target(), m.Model(2), nullptr, Solid, 255);
	for (int pass = 0; pass < 2; pass++)
	{
		P_Recalculate3DFloors(m.Target());
		ASSERT_EQ(m.Slabs().Size(), 3u) << "pass " << pass;
		const F3DFloor* solid = m.Slabs()[0];
		const F3DFloor* see = m.Slabs()[1];
		const F3DFloor* piece = m.Slabs()[2];
		EXPECT_EQ(solid->model, m.Model(2));
		EXPECT_EQ(see->model, m.Model(1));
		EXPECT_TRUE(see->flags & FF_CLIPPED);
		EXPECT_FALSE(see->flags & FF_EXISTS);
		EXPECT_TRUE(piece->flags & FF_DYNAMIC);
		EXPECT_TRUE(piece->flags & FF_EXISTS);
		EXPECT_TRUE(piece->top.copied);
		EXPECT_EQ(TopZ(piece), 96);
		EXPECT_EQ(BottomZ(piece), 32);
	}
	ClearDynamic3DFloorData(&m.map.level);
	ASSERT_EQ(m.Slabs().Size(), 2u);
	EXPECT_EQ(m.Slabs()[1]->flags, Translucent);
}

TEST(ExtraFloorsTest, SolidSlabInsideASeeThroughOneSplitsIt)
{
	SlabMap m({ { 32, 192 }, { 96, 128 } });
	P_Add3DFloor(m.Target(), m.Model(1), nullptr, Translucent, 128);
	P_Add3DFloor(m.Target(), m.Model(2), nullptr, Solid, 255);
	P_Recalculate3DFloors(m.Target());
	ASSERT_EQ(m.Slabs().Size(), 4u);
	// The original (clipped), the piece above the solid slab, the solid
	// slab, the piece below it.
	EXPECT_FALSE(m.Slabs()[0]->flags & FF_EXISTS);
	EXPECT_EQ(TopZ(m.Slabs()[1]), 192);
	EXPECT_EQ(BottomZ(m.Slabs()[1]), 128);
	EXPECT_EQ(m.Slabs()[2]->model, m.Model(2));
	EXPECT_EQ(TopZ(m.Slabs()[3]), 96);
	EXPECT_EQ(BottomZ(m.Slabs()[3]), 32);
	EXPECT_TRUE(m.Slabs()[3]->flags & FF_EXISTS);
}

TEST(ExtraFloorsTest, LightListBands)
{
	SlabMap m({ { 64, 128 }, { -64, -32 } });
	m.Model(1)->lightlevel = 200;
	P_Add3DFloor(m.Target(), m.Model(1), nullptr, Solid, 255);
	P_Recalculate3DFloors(m.Target());
	ASSERT_EQ(m.Lights().Size(), 2u);
	EXPECT_EQ(*m.Lights()[0].lightLevelRef, 100);
	EXPECT_EQ(m.Lights()[0].lightSource, nullptr);
	EXPECT_EQ(*m.Lights()[1].lightLevelRef, 200);
	EXPECT_EQ(m.Lights()[1].lightSource, m.Slabs()[0]);

	// Underside of a plane at the band boundary: the band below it.
	secplane_t at128;
	at128.SetAtHeight(128, 0);
	EXPECT_EQ(P_GetPlaneLight(m.Target(), &at128, true), &m.Lights()[1]);
	EXPECT_EQ(P_GetPlaneLight(m.Target(), &at128, false), &m.Lights()[0]);

	// A slab wholly below the floor ends the list.
	SlabMap low({ { -64, -32 }, { 64, 128 } });
	P_Add3DFloor(low.Target(), low.Model(1), nullptr, Solid, 255);
	P_Recalculate3DFloors(low.Target());
	EXPECT_EQ(low.Lights().Size(), 1u);
}

TEST(ExtraFloorsTest, PlaneLightOfASectorWithoutSlabsIsItsOwn)
{
	SlabMap m({});
	m.Target()->Colormap.LightColor = 0x123456;
	secplane_t plane;
	plane.SetAtHeight(32, 0);
	const lightlist_t* light = P_GetPlaneLight(m.Target(), &plane, true);
	ASSERT_NE(light, nullptr);
	EXPECT_EQ(*light->lightLevelRef, 100);
	EXPECT_EQ(light->colormap.LightColor, 0x123456u);
	EXPECT_EQ(light->blendColor, 0u);
	EXPECT_EQ(light->lightSource, nullptr);
	EXPECT_EQ(light->plane.ZatPoint(0, 0), 256);
}

TEST(ExtraFloorsTest, ColormapsMixOnlyWithAFadeColour)
{
	SlabMap m({ { 64, 128 } });
	P_Add3DFloor(m.Target(), m.Model(1), nullptr, Solid, 255);
	F3DFloor* slab = m.Slabs()[0];
	m.Model(1)->Colormap = { 0xFF0000, 0, 4, 0, 0 };
	m.Target()->Colormap = { 0x00FF00, 0x000020, 0, 0, 7 };
	FColormap mixed = slab->GetColormap();
	EXPECT_EQ(mixed.LightColor, 0xFF0000u);
	EXPECT_EQ(mixed.Desaturation, 4);
	EXPECT_EQ(mixed.FadeColor, 0x20u);
	EXPECT_EQ(mixed.FogDensity, 7);
	EXPECT_EQ(slab->GetBlend(), 0u);

	slab->flags |= FF_FOG;
	EXPECT_EQ(slab->GetColormap().FadeColor, 0u);
	slab->flags |= FF_NOSHADE_BLEND;
	FColormap updated;
	slab->UpdateColormap(updated);
	EXPECT_EQ(updated.FadeColor, 0u);

	m.Target()->Colormap.FadeColor = 0;
	m.Model(1)->Colormap.FadeColor = 0x40;
	slab->flags = Solid;
	EXPECT_EQ(slab->GetBlend(), 0x40u);
}

TEST(ExtraFloorsTest, PointLookups)
{
	SlabMap m({ { 64, 128 } });
	P_Add3DFloor(m.Target(), m.Model(1), nullptr, Solid, 255);
	EXPECT_EQ(P_FindFloorPlane(m.Target(), { 10, 10, 128 }).ZatPoint(10, 10), 128);
	EXPECT_GT(P_FindFloorPlane(m.Target(), { 10, 10, 128 }).normal.Z, 0);
	EXPECT_EQ(P_FindFloorPlane(m.Target(), { 10, 10, 127 }).ZatPoint(10, 10), 0);

	double z = 0;
	EXPECT_EQ(P_Find3DFloor(m.Target(), { 10, 10, 100 }, false, false, z), 0);
	EXPECT_EQ(P_Find3DFloor(m.Target(), { 10, 10, 200 }, true, true, z), -1);
	EXPECT_EQ(P_Find3DFloor(m.Target(), { 10, 10, 200 }, false, true, z), -1);
	EXPECT_EQ(P_Find3DFloor(m.Target(), { 10, 10, 300 }, false, false, z), -1);
	EXPECT_EQ(z, 256);
	EXPECT_EQ(P_Find3DFloor(nullptr, { 0, 0, 0 }, false, false, z), -1);
}

} // namespace
