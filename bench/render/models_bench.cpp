// Models: the bone matrices of a 100-joint IQM blending four frames (target
// under 20 µs per actor), the mesh of a 128³ voxel (under 50 ms), an OBJ of
// 100,000 faces read and built (under 300 ms), and the model-frame lookup
// for a class with 500 records (under 100 ns per call). The files are
// written by the tests' model writer into a folder mounted as a resource
// file.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "filesystem/filesystem.h"
#include "models/model.h"
#include "models/model_formats.h"
#include "render/scene/model_renderer.h"
#include "objects/class_registry.h"
#include "models/models.h"
#include "scripting/frontend/actor_flags.h"
#include "scripting/vm/types.h"
#include "models/voxels.h"
#include "support/model_writer.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/sprites.h"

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

// Writes the files into a fresh folder and mounts it; the folder is read
// lazily, so it stays until the next mount.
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
}

// The model of a mounted file, or null after marking the benchmark failed.
FModel* Find(benchmark::State& state, const char* name)
{
	const int index = FindModel("", name);
	if (index < 0)
	{
		state.SkipWithError("the model file was not accepted");
		return nullptr;
	}
	return ModelList[unsigned(index)];
}

void BM_IQMCalculateBones(benchmark::State& state)
{
	models::IQMLayout layout;
	for (int j = 0; j < 100; j++)
	{
		layout.joints.push_back({"joint" + std::to_string(j), j - 1, {0.5f, 0.25f, 0}, {0, 0, 0.3826834f, 0.9238795f}});
	}
	layout.numFrames = 4;
	layout.anims = {{"walk", 0, 4}};
	Mount({{"skeleton.iqm", models::IQM(layout).data}});
	FModel* model = Find(state, "skeleton.iqm");
	if (model == nullptr) return;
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
	// A ball filling the 128³ box: one slab per column, coloured in bands of
	// four, with the faces a neighbouring column leaves uncovered.
	models::KVXLevel level;
	level.sizeX = level.sizeY = level.sizeZ = 128;
	level.pivot = {64 * 256, 64 * 256, 64 * 256};
	auto span = [](int x, int y, int& top, int& length) {
		const double dx = x - 63.5, dy = y - 63.5, r2 = 64.0 * 64.0 - dx * dx - dy * dy;
		length = r2 > 0 ? 2 * int(std::sqrt(r2)) : 0;
		top = 64 - length / 2;
		return length > 0;
	};
	level.columns.assign(128, std::vector<std::vector<uint8_t>>(128));
	for (int x = 0; x < 128; x++)
	{
		for (int y = 0; y < 128; y++)
		{
			int top, length;
			if (!span(x, y, top, length)) continue;
			uint8_t faces = 16 | 32;
			const int neighbours[4][3] = {{-1, 0, 1}, {1, 0, 2}, {0, -1, 4}, {0, 1, 8}};
			for (const auto& n : neighbours)
			{
				int otherTop = 0, otherLength = 0;
				if (!span(x + n[0], y + n[1], otherTop, otherLength) || otherTop > top ||
					otherTop + otherLength < top + length)
				{
					faces |= uint8_t(n[2]);
				}
			}
			std::vector<uint8_t>& column = level.columns[size_t(x)][size_t(y)];
			column = {uint8_t(top), uint8_t(length), faces};
			for (int z = 0; z < length; z++) column.push_back(uint8_t((x / 8 + y / 8 + (top + z) / 4) & 255));
		}
	}
	Mount({{"big.kvx", models::KVX({level}).data}});
	FModel* model = Find(state, "big.kvx");
	if (model == nullptr) return;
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
		FModel* model = Find(state, "big.obj");
		if (model == nullptr) return;
		model->BuildVertexBuffer(&renderer);
		state.PauseTiming();
		ClearModelList();
		state.ResumeTiming();
	}
	state.counters["faces"] = faces;
}
BENCHMARK(BM_ObjOf100000Faces)->Unit(benchmark::kMillisecond);

// 20 sprites of 25 frames each, every frame a record of one class, looked
// up in turn.
void BM_FindModelFrameOf500Records(benchmark::State& state)
{
	// The benchmark runs more than once; the class is made on the first.
	static PClassActor* const modelled = [] {
		PClass::StaticInit();
		PType::StaticInit();
		PClassActor* actor = RUNTIME_CLASS(AActor);
		NewClassType(actor);
		AddActorInfo(actor);
		InitializeActorDefaults(actor);
		PClassActor* cls = actor->CreateDerivedClass(FName("BenchModelled"), actor->InstanceSize);
		InitializeActorDefaults(cls);
		return cls;
	}();

	ResetSpriteTable();
	std::string text = "model BenchModelled\n{\n";
	std::vector<int> sprites;
	for (int s = 0; s < 20; s++)
	{
		char name[5];
		snprintf(name, sizeof(name), "B%03d", s);
		sprites.push_back(GetSpriteIndex(name));
		text += std::string("\tframeindex ") + name + " ABCDEFGHIJKLMNOPQRSTUVWXY 0 0\n";
	}
	text += "}\n";
	Mount({{"modeldef.txt", std::vector<uint8_t>(text.begin(), text.end())}});
	InitModels();
	if (SpriteModelFrameList.Size() != 500)
	{
		state.SkipWithError("the definitions did not give 500 records");
		return;
	}
	unsigned at = 0;
	for (auto _ : state)
	{
		const int sprite = sprites[at % 20];
		const int frame = int(at / 20 % 25);
		benchmark::DoNotOptimize(FindModelFrame(modelled, sprite, frame, false));
		at++;
	}
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
	InitModels();
	ResetSpriteTable();
}
BENCHMARK(BM_FindModelFrameOf500Records)->Unit(benchmark::kNanosecond);

} // namespace
