// Flats of a view: which planes are seen from the eye, reflective and sky
// planes, fullbright textures, bad texture ids, the plane texture matrix,
// and the flat vertices built at map load (fans, height sectors, moves).

#include "wall_scene.h"

#include "console/cvars.h"
#include "render/scene/flat_vertex_builder.h"
#include "render/scene/hardware_settings.h"
#include "utility/matrix.h"

namespace
{

using walltest::WallScene;

class FlatTest : public WallScene
{
protected:
	// One box room, floor 0, ceiling 128.
	void Room()
	{
		room = AddSector(0, 128);
		Box(0, 0, 128, 128, room, {FTextureID(), wallTexture, FTextureID()});
		Finish();
		di->currentSubsector = &level.subsectors[unsigned(room)];
	}

	void ProcessRoom(int which = SSRF_RENDERFLOOR | SSRF_RENDERCEILING | SSRF_RENDER3DPLANES)
	{
		HWFlat flat;
		flat.section = static_cast<FSection*>(level.subsectors[unsigned(room)].section);
		flat.ProcessSector(di.get(), &level.sectors[unsigned(room)], which);
	}

	std::vector<HWFlat*> Planes(bool ceiling) const
	{
		std::vector<HWFlat*> found;
		for (HWFlat* flat : Flats())
		{
			if (flat->ceiling == ceiling) found.push_back(flat);
		}
		return found;
	}

	int room = 0;
};

TEST_F(FlatTest, PlanesAtEyeHeightAreProcessed)
{
	struct Case
	{
		double eye;
		size_t floors, ceilings;
	};
	Room();
	for (const Case c : {Case{0, 1, 1}, Case{128, 1, 1}, Case{-1, 0, 1}, Case{129, 1, 0}})
	{
		for (HWDrawList& list : di->drawLists) list.Reset();
		View(64, 64, c.eye);
		ProcessRoom();
		EXPECT_EQ(Planes(false).size(), c.floors) << "eye at " << c.eye;
		EXPECT_EQ(Planes(true).size(), c.ceilings) << "eye at " << c.eye;
	}
	EXPECT_EQ(di->sectionRenderFlags[0] & (SSRF_RENDERFLOOR | SSRF_RENDERCEILING), SSRF_RENDERFLOOR | SSRF_RENDERCEILING);
}

TEST_F(FlatTest, AMirrorFloorIsLeftToItsPortalUnlessReflectionsAreOff)
{
	Room();
	View(64, 64, 41);
	level.sectors[unsigned(room)].reflect[sector_t::floor] = 1;
	const bool saved = gl_plane_reflection;
	// The renderer reads the setting's copy, kept by its callback.
	const bool savedCallbacks = FBaseCVar::m_UseCallback;
	FBaseCVar::m_UseCallback = true;
	gl_plane_reflection = false;
	gl_plane_reflection = true;
	ProcessRoom(SSRF_RENDERFLOOR);
	EXPECT_TRUE(Flats().empty()) << "a floor of full reflectiveness has alpha 0";
	gl_plane_reflection = false;
	ProcessRoom(SSRF_RENDERFLOOR);
	ASSERT_EQ(Flats().size(), 1u);
	EXPECT_FLOAT_EQ(Flats()[0]->alpha, 1);
	EXPECT_EQ(di->drawLists[DrawList_PlainFlats].flats.Size(), 1u) << "opaque";
	gl_plane_reflection = saved;
	FBaseCVar::m_UseCallback = savedCallbacks;
}

TEST_F(FlatTest, SkyPlanesAndBadTexturesAreNeverSubmitted)
{
	Room();
	View(64, 64, 41);
	sector_t& sector = level.sectors[unsigned(room)];
	const FTextureID nothing = Texture("SCNNOTEX", 64, 64, TexUse_Null);
	for (const FTextureID texture : {skyTexture, FTextureID(-1), FTextureID(TexMan.NumTextures() + 5), nothing})
	{
		sector.SetTexture(sector_t::floor, texture);
		sector.SetTexture(sector_t::ceiling, texture);
		ProcessRoom();
		EXPECT_TRUE(Flats().empty()) << "texture " << texture.GetIndex();
	}
}

TEST_F(FlatTest, FullbrightTexturesLightTheirPlaneFully)
{
	const FTextureID bright = Texture("SCNBRITE", 64, 64, TexUse_Flat);
	TexMan.GetGameTexture(bright)->SetFlags(GTex_Fullbright);
	Room();
	View(64, 64, 41);
	sector_t& sector = level.sectors[unsigned(room)];
	sector.lightlevel = 96;
	sector.Colormap.LightColor = 0x102030;
	sector.SetTexture(sector_t::floor, bright);
	ProcessRoom();
	for (HWFlat* flat : Flats())
	{
		const bool fullbright = !flat->ceiling;
		EXPECT_EQ(flat->lightLevel, fullbright ? 255 : 96);
		EXPECT_EQ(flat->colormap.LightColor, fullbright ? 0xFFFFFFu : 0x102030u);
	}
	EXPECT_EQ(Flats().size(), 2u);
}

TEST_F(FlatTest, OnlyMovedOrScaledOrOddSizedPlanesNeedATextureMatrix)
{
	const FTextureID wide = Texture("SCNWIDE", 128, 64, TexUse_Flat);
	struct Case
	{
		float offsetX, scaleX, angle;
		bool wideTexture;
		bool needed;
	};
	for (const Case c : {Case{0, 1, 0, false, false}, Case{8, 1, 0, false, true}, Case{0, 2, 0, false, true},
			 Case{0, 1, 90, false, true}, Case{0, 1, 0, true, true}})
	{
		HWSectorPlane plane{};
		plane.OffsX = c.offsetX;
		plane.ScaleX = c.scaleX;
		plane.ScaleY = 1;
		plane.Angle = c.angle;
		VSMatrix matrix;
		FGameTexture* texture = TexMan.GetGameTexture(c.wideTexture ? wide : flatTexture);
		EXPECT_EQ(hw_SetPlaneTextureRotation(&plane, texture, matrix), c.needed)
			<< c.offsetX << " " << c.scaleX << " " << c.angle << " " << c.wideTexture;
	}
}

TEST_F(FlatTest, DrawnFlatsUseTheirSectionsTrianglesAndOnlyTheMatrixTheyNeed)
{
	Room();
	CreateVBO(device->flatVertices, level.sectors);
	View(64, 64, 41);
	ProcessRoom();
	ASSERT_EQ(Flats().size(), 2u);
	scenetest::RecordingRenderState state;
	di->drawLists[DrawList_PlainFlats].Draw(di.get(), state, false);
	ASSERT_EQ(state.draws.size(), 2u);
	const FSection& section = level.sections[0];
	for (size_t i = 0; i < 2; i++)
	{
		EXPECT_EQ(state.draws[i].call, "DrawIndexed");
		EXPECT_EQ(state.draws[i].primitive, DT_Triangles);
		EXPECT_EQ(state.draws[i].count, section.vertexcount);
		EXPECT_FALSE(state.draws[i].textureMatrix);
	}
	EXPECT_EQ(state.draws[0].first, level.sectors[0].iboindex[sector_t::floor] + section.vertexindex);
	EXPECT_EQ(state.draws[1].first, level.sectors[0].iboindex[sector_t::ceiling] + section.vertexindex);
}

class FlatVertexTest : public WallScene
{
};

TEST_F(FlatVertexTest, SubsectorsAreFannedAndSliversContributeNothing)
{
	const int sector = AddSector(0, 64);
	Box(0, 0, 64, 64, sector, {FTextureID(), wallTexture, FTextureID()});
	Finish();
	subsector_t& sub = level.subsectors[0];
	ASSERT_EQ(sub.numlines, 4u);
	std::vector<FlatVertexBuilder> builders = BuildVertices(level.sectors);
	ASSERT_EQ(builders.size(), 1u);
	// A four-sided fan: hub, then each pair of following corners.
	const std::vector<uint32_t> fan = {0, 1, 2, 0, 2, 3};
	EXPECT_EQ(std::vector<uint32_t>(builders[0].indices.begin(), builders[0].indices.end()), fan);
	EXPECT_EQ(level.sections[0].vertexcount, 6);

	sub.numlines = 3;
	builders = BuildVertices(level.sectors);
	EXPECT_EQ(builders[0].indices.Size(), 3u) << "three lines: one triangle";
	sub.numlines = 2;
	builders = BuildVertices(level.sectors);
	EXPECT_EQ(builders[0].indices.Size(), 0u);
	EXPECT_EQ(level.sections[0].vertexcount, 0);
}

TEST_F(FlatVertexTest, HeightSectorsGetTheirUsersBuiltAtTheirOwnHeightsAndMovesRewriteThem)
{
	const int a = AddSector(0, 128);
	const int b = AddSector(8, 100);
	const int control = AddSector(-16, 40);
	Box(0, 0, 64, 64, a, {FTextureID(), wallTexture, FTextureID()});
	Box(100, 0, 164, 64, b, {FTextureID(), wallTexture, FTextureID()});
	Box(200, 0, 264, 64, control, {FTextureID(), wallTexture, FTextureID()});
	Finish();
	sector_t& controlSector = level.sectors[unsigned(control)];
	for (int user : {a, b})
	{
		level.sectors[unsigned(user)].heightsec = &controlSector;
		controlSector.e->fakefloor_sectors.Push(&level.sectors[unsigned(user)]);
	}
	FFlatVertexBuffer& buffer = *device->flatVertices;
	CreateVBO(&buffer, level.sectors);

	const auto indexedZ = [&](int user, int slot) {
		std::vector<float> heights;
		const sector_t& sector = level.sectors[unsigned(user)];
		for (int i = 0; i < sector.ibocount; i++)
		{
			heights.push_back(buffer.shadowVertices[buffer.shadowIndices[unsigned(sector.iboindex[slot] + i)]].z);
		}
		return heights;
	};
	for (int user : {a, b})
	{
		for (float z : indexedZ(user, 2)) EXPECT_FLOAT_EQ(z, -16) << "sector " << user << " at the control floor";
		for (float z : indexedZ(user, 3)) EXPECT_FLOAT_EQ(z, 40) << "sector " << user << " at the control ceiling";
		for (float z : indexedZ(user, sector_t::floor)) EXPECT_FLOAT_EQ(z, user == a ? 0 : 8) << "its own floor";
	}
	EXPECT_EQ(controlSector.vbocount[sector_t::floor], 3 * 4) << "its own vertices and those of its two users";

	// The control floor moves: its whole block follows, the ceiling's not.
	const int ceilingStart = controlSector.vboindex[sector_t::ceiling];
	const std::vector<FFlatVertex> ceilingBefore(buffer.shadowVertices.Data() + ceilingStart,
		buffer.shadowVertices.Data() + ceilingStart + controlSector.vbocount[sector_t::ceiling]);
	controlSector.floorplane.SetAtHeight(-8, sector_t::floor);
	controlSector.SetPlaneTexZ(sector_t::floor, -8);
	CheckUpdate(&buffer, &level.sectors[unsigned(a)]);
	for (int user : {a, b})
	{
		for (float z : indexedZ(user, 2)) EXPECT_FLOAT_EQ(z, -8);
	}
	for (size_t i = 0; i < ceilingBefore.size(); i++)
	{
		EXPECT_EQ(buffer.shadowVertices[unsigned(ceilingStart) + unsigned(i)].z, ceilingBefore[i].z);
	}
	const auto* mapped = static_cast<const FFlatVertex*>(buffer.currentBuffer->Memory());
	EXPECT_FLOAT_EQ(mapped[controlSector.vboindex[sector_t::floor]].z, -8) << "the GPU copy follows";
}

TEST_F(FlatVertexTest, SeeThroughDoorFloorsSitAUnitLow)
{
	const int door = AddSector(16, 16);
	Box(0, 0, 64, 64, door, {FTextureID(), wallTexture, FTextureID()});
	Finish();
	level.sectors[0].transdoor = true;
	FFlatVertexBuffer& buffer = *device->flatVertices;
	CreateVBO(&buffer, level.sectors);
	const sector_t& sector = level.sectors[0];
	for (int i = 0; i < sector.vbocount[sector_t::floor]; i++)
	{
		EXPECT_FLOAT_EQ(buffer.shadowVertices[unsigned(sector.vboindex[sector_t::floor] + i)].z, 15);
	}
	level.sectors[0].floorplane.SetAtHeight(0, sector_t::floor);
	level.sectors[0].SetPlaneTexZ(sector_t::floor, 0);
	CheckUpdate(&buffer, &level.sectors[0]);
	EXPECT_FLOAT_EQ(buffer.shadowVertices[unsigned(sector.vboindex[sector_t::floor])].z, -1) << "also after a move";
}

}
