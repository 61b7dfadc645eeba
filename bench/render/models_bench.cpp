// Models: the bone matrices of a 100-joint IQM blending four frames (target
// under 20 µs per actor), the mesh of a 128³ voxel (under 50 ms), and an OBJ
// of 100,000 faces read and built (under 300 ms). The files are written by
// the tests' model writer into a folder mounted as a resource file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "filesystem/filesystem.h"
#include "render/scene/model.h"
#include "render/scene/model_formats.h"
#include "render/scene/model_renderer.h"
#include "render/scene/voxels.h"
#include "support/model_writer.h"
#include "textures/textures.h"

namespace
{
namespace models = testsupport::models;

class MemoryBuffer : public IModelVertexBuffer
{
public:
	FModelVertex* LockVertexBuffer(unsigned count) override
	{
		vertices.resize(count);
		return vertices.data();
	}
	void UnlockVertexBuffer() override {}
	unsigned* LockIndexBuffer(unsigned count) override
	{
		indices.resize(count);
		return indices.data();
	}
	void UnlockIndexBuffer() override {}
	std::vector<FModelVertex> vertices;
	std::vector<unsigned> indices;
};

class MemoryRenderer : public FModelRenderer
{
public:
	int GetRendererType() const override { return 0; }
	void BeginDrawModel(FRenderStyle, int, const VSMatrix&, bool) override {}
	void EndDrawModel(FRenderStyle, int) override {}
	IModelVertexBuffer* CreateVertexBuffer(bool, bool) override { return new MemoryBuffer; }
	VSMatrix GetViewToWorldMatrix() override { return VSMatrix(); }
	void BeginDrawHUDModel(FRenderStyle, const VSMatrix&, bool, int) override {}
	void EndDrawHUDModel(FRenderStyle, int) override {}
	void SetInterpolation(double) override {}
	void SetMaterial(FGameTexture*, bool, FTranslationID) override {}
	void DrawArrays(int, int) override {}
	void DrawElements(int, size_t) override {}
	void SetupFrame(FModel*, unsigned, unsigned, unsigned, int) override {}
};

// Writes the files into a fresh folder and mounts it.
void Mount(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files)
{
	const std::filesystem::path folder =
		std::filesystem::temp_directory_path() / ("velmor-models-bench-" + std::to_string(getpid()));
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	for (const auto& [name, bytes] : files)
	{
		std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
			std::streamsize(bytes.size()));
	}
	std::vector<std::string> names = {folder.string()};
	fileSystem.InitMultipleFiles(names);
	TexMan.Init();
	std::filesystem::remove_all(folder);
}

void BM_IQMCalculateBones(benchmark::State& state)
{
	models::IQMSpec spec;
	for (int j = 0; j < 100; j++)
	{
		spec.joints.push_back({"joint" + std::to_string(j), j - 1, {0.5f, 0.25f, 0}, {0, 0, 0.3826834f, 0.9238795f}});
	}
	spec.numFrames = 4;
	spec.anims = {{"walk", 0, 4}};
	Mount({{"skeleton.iqm", models::IQM(spec).data}});
	FModel* model = ModelList[unsigned(FindModel("", "skeleton.iqm"))];
	ModelAnimFrameInterp from;
	from.frame1 = 0;
	from.frame2 = 1;
	from.inter = 0.3f;
	ModelAnimFrameInterp to;
	to.frame1 = 2;
	to.frame2 = 3;
	to.inter = 0.6f;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(model->CalculateBones(ModelAnimFrame(from), to, 0.5f, nullptr));
	}
	ClearModelList();
}
BENCHMARK(BM_IQMCalculateBones)->Unit(benchmark::kMicrosecond);

void BM_VoxelModelInitialize(benchmark::State& state)
{
	models::KVXLevel level;
	level.sizeX = level.sizeY = level.sizeZ = 128;
	level.pivot = {64 * 256, 64 * 256, 128 * 256};
	level.columns.resize(128);
	for (int x = 0; x < 128; x++)
	{
		level.columns[size_t(x)].resize(128);
		for (int y = 0; y < 128; y++)
		{
			// Slabs of eight voxels in two colours, every eighth z left empty.
			std::vector<uint8_t>& column = level.columns[size_t(x)][size_t(y)];
			for (int z = 0; z + 7 <= 128; z += 16)
			{
				column.insert(column.end(), {uint8_t(z), 7, 0x3F});
				for (int i = 0; i < 7; i++) column.push_back(uint8_t((x + y + z + i / 4) & 255));
			}
		}
	}
	Mount({{"big.kvx", models::KVX({level}).data}});
	FModel* model = ModelList[unsigned(FindModel("", "big.kvx"))];
	MemoryRenderer renderer;
	for (auto _ : state)
	{
		model->BuildVertexBuffer(&renderer);
		state.PauseTiming();
		model->DestroyVertexBuffer();
		state.ResumeTiming();
	}
	ClearModelList();
}
BENCHMARK(BM_VoxelModelInitialize)->Unit(benchmark::kMillisecond);

void BM_ObjOf100000Faces(benchmark::State& state)
{
	std::string text;
	constexpr int side = 224;
	for (int y = 0; y <= side; y++)
	{
		for (int x = 0; x <= side; x++)
		{
			text += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * y) % 7) + "\n";
		}
	}
	text += "vt 0 0\nvt 1 1\nvn 0 0 1\ns 1\n";
	int faces = 0;
	for (int y = 0; y < side && faces < 100000; y++)
	{
		for (int x = 0; x < side && faces < 100000; x++, faces += 2)
		{
			const int a = y * (side + 1) + x + 1;
			text += "f " + std::to_string(a) + "/1 " + std::to_string(a + 1) + "/2 " + std::to_string(a + side + 1) +
				"/1\nf " + std::to_string(a + 1) + " " + std::to_string(a + side + 2) + " " +
				std::to_string(a + side + 1) + "\n";
		}
	}
	Mount({{"big.obj", std::vector<uint8_t>(text.begin(), text.end())}});
	MemoryRenderer renderer;
	for (auto _ : state)
	{
		FModel* model = ModelList[unsigned(FindModel("", "big.obj"))];
		model->BuildVertexBuffer(&renderer);
		state.PauseTiming();
		ClearModelList();
		state.ResumeTiming();
	}
	state.counters["faces"] = faces;
}
BENCHMARK(BM_ObjOf100000Faces)->Unit(benchmark::kMillisecond);

} // namespace
