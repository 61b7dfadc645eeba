// KVX voxels: the levels and pivots read, damaged files refused, the remap
// and 32-bit copies of the slabs, and the mesh a voxel model draws.

#include "render/scene/model_fixture.h"

#include "support/print_capture.h"

namespace
{

using namespace scenetest;
namespace models = testsupport::models;

// A level with no slab data: sizes only.
models::KVXLevel EmptyLevel()
{
	models::KVXLevel level;
	level.sizeX = 0;
	level.sizeY = 0;
	return level;
}

class VoxelTest : public ModelTest
{
protected:
	FVoxel* Load(const std::vector<uint8_t>& bytes)
	{
		Mount({{"v.kvx", bytes}});
		FVoxel* voxel = R_LoadKVX(fileSystem.CheckNumForFullName("v.kvx"));
		if (voxel != nullptr) LoadedVoxels.Push(voxel);
		return voxel;
	}
};

TEST_F(VoxelTest, LevelsAndPivots)
{
	models::KVXLevel level = models::SingleVoxel();
	level.pivot = {256, 512, 128};
	FVoxel* one = Load(models::KVX({level}).data);
	ASSERT_NE(one, nullptr);
	EXPECT_EQ(one->NumMips, 1);
	EXPECT_EQ(one->Mips[0].Pivot.X, 1.0);
	EXPECT_EQ(one->Mips[0].Pivot.Y, 2.0);
	EXPECT_EQ(one->Mips[1].Pivot.Y, 1.0) << "half the level before";
	EXPECT_EQ(one->Palette.Size(), 768u);
	EXPECT_EQ(one->Palette[3], 1);

	models::KVXLevel other = models::SingleVoxel();
	other.pivot = {9999, 9999, 9999};
	FVoxel* five = Load(models::KVX({level, other, other, EmptyLevel(), EmptyLevel()}).data);
	ASSERT_NE(five, nullptr);
	EXPECT_EQ(five->NumMips, 3);
	EXPECT_EQ(five->Mips[2].Pivot.X, 0.25) << "the file's own pivot is not used";

	// An empty level inside ends the usable ones.
	FVoxel* gap = Load(models::KVX({level, EmptyLevel(), level}).data);
	ASSERT_NE(gap, nullptr);
	EXPECT_EQ(gap->NumMips, 1);
}

TEST_F(VoxelTest, DamagedFilesAreRefused)
{
	const models::Bytes good = models::KVX({models::SingleVoxel()});
	auto refused = [this](const std::vector<uint8_t>& bytes) { return Load(bytes) == nullptr; };
	std::vector<uint8_t> longer = good.data;
	longer.insert(longer.begin() + 44, 0);
	std::vector<uint8_t> shorter = good.data;
	shorter.erase(shorter.begin() + 43);
	EXPECT_TRUE(refused(longer)) << "a byte between the last level and the palette";
	EXPECT_TRUE(refused(shorter));
	EXPECT_TRUE(refused(std::vector<uint8_t>(772, 0)));

	models::KVXLevel tall = models::SingleVoxel();
	tall.columns = {{{0, 2, 0x3F, 5, 6}}};
	EXPECT_TRUE(refused(models::KVX({tall}).data)) << "a slab below the level's height";
	models::KVXLevel pastColumn = models::SingleVoxel();
	pastColumn.sizeZ = 9;
	pastColumn.columns = {{{0, 5, 0x3F, 5}}};
	EXPECT_TRUE(refused(models::KVX({pastColumn}).data)) << "a slab longer than its column";

	for (int field : {4, 8})
	{
		for (int32_t size : {-1, 1025, 0x40000000})
		{
			models::Bytes lying = good;
			lying.put32(size_t(field), size);
			EXPECT_TRUE(refused(lying.data)) << field << " " << size;
		}
	}
	models::Bytes column = good;
	column.put32(28, 13);
	EXPECT_TRUE(refused(column.data)) << "the first column must start the slabs";
}

TEST_F(VoxelTest, RemapSharesItsTableAndBgraUsesThePalette)
{
	FVoxel* voxel = Load(models::KVX({models::SingleVoxel(7)}).data);
	ASSERT_NE(voxel, nullptr);
	EXPECT_EQ(voxel->Mips[0].GetSlabData(true), voxel->Mips[0].SlabData) << "nothing remapped yet";
	voxel->Remap();
	const uint8_t* remapped = voxel->Mips[0].GetSlabData(true);
	ASSERT_NE(remapped, voxel->Mips[0].SlabData);
	EXPECT_EQ(remapped[0], 0);
	EXPECT_EQ(remapped[1], 1);
	EXPECT_EQ(remapped[2], 0x3F) << "the slab header stays";
	EXPECT_EQ(remapped[3], uint8_t(paletteMatcher.PickColor(voxel->PaletteColor(7))));

	voxel->CreateBgraSlabData();
	const TArray<uint32_t>& bgra = voxel->Mips[0].BgraSlabs;
	ASSERT_EQ(bgra.Size(), 4u);
	EXPECT_EQ(bgra[1], 1u);
	// Colour 7 is (7, 56, 3) in six bits.
	EXPECT_EQ(bgra[3], 0xFF000000u | uint32_t(7 << 2 | 7 >> 4) << 16 | uint32_t(56 << 2 | 56 >> 4) << 8 |
			uint32_t(3 << 2 | 3 >> 4));
}

TEST_F(VoxelTest, ModelMeshOfOneVoxel)
{
	models::KVXLevel level = models::SingleVoxel(0x35);
	level.pivot = {0, 0, 256};
	Mount({{"cube.kvx", models::KVX({level}).data}});
	PrintCapture printed;
	auto* model = dynamic_cast<FVoxelModel*>(Model(FindModel("", "cube.kvx")));
	ASSERT_NE(model, nullptr) << "an unknown file that is a voxel";
	EXPECT_TRUE(model->OwnsVoxel);
	EXPECT_EQ(model->getAspectFactor(1.2f), 1.2f);
	EXPECT_EQ(model->FindFrame("x", true), -2);
	std::vector<uint8_t> hits(size_t(TexMan.NumTextures()), 0);
	model->AddSkins(hits.data(), nullptr);
	EXPECT_EQ(hits[size_t(model->GetPaletteTexture().GetIndex())], 2);
	EXPECT_EQ(TexMan.GetGameTexture(model->GetPaletteTexture())->GetUseType(), TexUse_Override);

	model->BuildVertexBuffer(&renderer);
	EXPECT_EQ(renderer.Take(), Calls{"CreateVertexBuffer 1 1"});
	const std::vector<FModelVertex> vertices = Vertices();
	EXPECT_EQ(vertices.size(), 8u) << "six faces of one colour share the cube's corners";
	EXPECT_EQ(Indices().size(), 36u);
	EXPECT_FLOAT_EQ(vertices[0].u, 0.34375f);
	EXPECT_FLOAT_EQ(vertices[0].v, 0.21875f);
	// The top face's first corner (0, 0, 0) with pivot (0, 0, 1).
	EXPECT_EQ(vertices[0].x, 0.0f);
	EXPECT_EQ(vertices[0].y, 1.0f);
	EXPECT_EQ(vertices[0].z, 0.0f);
	model->RenderFrame(&renderer, AnySkin(), 0, 0, 0, FTranslationID(), nullptr, -1);
	EXPECT_EQ(renderer.Take(), (Calls{"SetMaterial 1 0", "SetupFrame 0 0 0 -1", "DrawElements 36 0"}));
}

TEST_F(VoxelTest, ModelMeshRunsAndColours)
{
	models::KVXLevel column;
	column.sizeZ = 12;
	// Ten voxels of one colour, sides 1 and 2, then two of two colours with
	// side 1 only.
	std::vector<uint8_t> slabs = {0, 10, 1 | 2};
	slabs.insert(slabs.end(), 10, 9);
	for (uint8_t b : {10, 2, 1, 3, 4}) slabs.push_back(b);
	column.columns = {{slabs}};
	Mount({{"col.kvx", models::KVX({column}).data}});
	FModel* model = Model(FindModel("", "col.kvx"));
	ASSERT_NE(model, nullptr);
	model->BuildVertexBuffer(&renderer);
	EXPECT_EQ(Indices().size(), (2 + 2) * 6u) << "one face per run and side";
	EXPECT_EQ(Vertices().size(), 4 * 4u) << "faces of different colours share no corner";
}

TEST_F(VoxelTest, DefinitionsAndLookupKeepTheirVoxels)
{
	Mount({{"a.kvx", models::KVX({models::SingleVoxel()}).data}, {"bad.kvx", Text("nothing")}});
	const int lump = fileSystem.CheckNumForFullName("a.kvx");
	FVoxel* first = VOX_GetVoxel(lump);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(VOX_GetVoxel(lump), first);
	FVoxelDef* def = R_LoadVoxelDef(lump, 6);
	ASSERT_NE(def, nullptr);
	EXPECT_NE(def->Voxel, first) << "a definition loads its voxel anew";
	EXPECT_EQ(def->PlacedSpin, 6);
	EXPECT_EQ(def->DroppedSpin, 6);
	EXPECT_EQ(def->Scale, 1.0);
	EXPECT_EQ(def->AngleOffset, 90.0);
	EXPECT_EQ(LoadedVoxels.Size(), 2u);
	PrintCapture printed;
	EXPECT_EQ(R_LoadVoxelDef(fileSystem.CheckNumForFullName("bad.kvx"), 0), nullptr);
	EXPECT_EQ(printed.Take(), "bad.kvx is not a valid voxel file\n");
}

} // namespace
