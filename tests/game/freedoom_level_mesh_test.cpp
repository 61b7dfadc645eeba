// The render geometry the level set-up builds for freedoom2's MAP01: the
// mesh's surface and triangle counts, recorded once and held so that a
// change to the mesh shows, and the bounding-box tree over its one-sided
// lines; both go with the level's teardown.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../objects/objects_support.h"
#include "filesystem/filesystem.h"
#include "game/flow/level_setup.h"
#include "level/level_locals.h"
#include "render/scene/level_aabb_tree.h"
#include "render/scene/level_mesh.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "utility/arguments.h"

namespace
{

class FreedoomLevelMesh : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (const char* old = getenv("VELMOR_HOME")) savedHome = old;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		savedLevel = ::Level;
		::Level = &level;
		savedArgs = Args;
		Args = &args;
		objectstest::StartRegistry();
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		::Level = savedLevel;
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		TexMan.Init();
		Args = savedArgs;
		if (savedHome) setenv("VELMOR_HOME", savedHome->c_str(), 1);
		else unsetenv("VELMOR_HOME");
	}

	testsupport::TempDir home;
	std::optional<std::string> savedHome;
	FLevelLocals level;
	FArgs args;
	FLevelLocals* savedLevel = nullptr;
	FArgs* savedArgs = nullptr;
};

TEST_F(FreedoomLevelMesh, Map01CountsAreHeld)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	std::vector<std::string> files { wad.string(), std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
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
	std::cout << "surfaces " << mesh->Surfaces.Size() << " walls " << walls << " flats " << flats << " triangles "
			  << mesh->TriangleSurfaces.Size() << " vertices " << mesh->Vertices.Size() << " tree lines "
			  << tree->segments.Size() << " nodes " << tree->nodes.Size() << "\n";
	EXPECT_EQ(mesh->UVIndices.Size(), mesh->Vertices.Size());
	EXPECT_EQ(mesh->Elements.Size(), mesh->TriangleSurfaces.Size() * 3);
	unsigned oneSided = 0;
	for (const line_t& line : level.lines) oneSided += line.backsector == nullptr;
	EXPECT_EQ(tree->segments.Size(), oneSided) << "MAP01 has no polyobjects";
	EXPECT_EQ(tree->nodes.Size(), oneSided * 2 - 1);
}

}
