// The render geometry the level set-up builds for freedoom2's MAP01: the
// mesh's surface and triangle counts, recorded once and held so that a
// change to the mesh shows, and the bounding-box tree over its one-sided
// lines; both go with the level's teardown.

#include <gtest/gtest.h>

#include "freedoom_map_fixture.h"
#include "render/scene/level_aabb_tree.h"
#include "render/scene/level_mesh.h"
#include "support/print_capture.h"
#include "textures/textures.h"

namespace
{

class FreedoomLevelMesh : public gametest::FreedoomMapFixture
{
protected:
	void TearDown() override
	{
		FreedoomMapFixture::TearDown();
		TexMan.Init();
	}
};

TEST_F(FreedoomLevelMesh, Map01CountsAreHeld)
{
	if (!MountFreedoom2())
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	{
		PrintSilence quiet;
		TexMan.Init();
		TexMan.AddTextures(nullptr, nullptr, nullptr);
		level.MapName = "MAP01";
		P_SetupLevel(&level, 0, true);
	}
	const auto* mesh = dynamic_cast<const DoomLevelMesh*>(level.levelMesh);
	ASSERT_NE(mesh, nullptr) << "the map loader builds the mesh";
	const auto* tree = dynamic_cast<const DoomLevelAABBTree*>(level.aabbTree);
	ASSERT_NE(tree, nullptr) << "and the tree";

	int walls = 0, flats = 0;
	for (const DoomLevelMeshSurface& surface : mesh->Surfaces)
	{
		(surface.type == ST_FLOOR || surface.type == ST_CEILING ? flats : walls)++;
	}
	// Recorded from the first build of the mesh, with the game's textures
	// loaded (they decide which upper and lower walls exist).
	EXPECT_EQ(mesh->Surfaces.Size(), 2320u);
	EXPECT_EQ(walls, 1102);
	EXPECT_EQ(flats, 1218);
	EXPECT_EQ(mesh->TriangleSurfaces.Size(), 5304u);
	EXPECT_EQ(mesh->Vertices.Size(), 10558u);
	EXPECT_EQ(mesh->UVIndices.Size(), mesh->Vertices.Size());
	EXPECT_EQ(mesh->Elements.Size(), mesh->TriangleSurfaces.Size() * 3);
	unsigned oneSided = 0;
	for (const line_t& line : level.lines) oneSided += line.backsector == nullptr;
	EXPECT_EQ(tree->segments.Size(), oneSided) << "MAP01 has no polyobjects";
	EXPECT_EQ(tree->nodes.Size(), oneSided * 2 - 1);
}

}
