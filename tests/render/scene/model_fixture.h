#pragma once
// Model files in fixture ZIPs, loaded through the model list and drawn by a
// model renderer that records every call. Its buffers are the recording
// backend's, so tests read back the vertices and indices a model wrote.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/filesystem.h"
#include "models/model.h"
#include "models/model_formats.h"
#include "render/scene/model_renderer.h"
#include "render/scene/recording_backend.h"
#include "models/voxels.h"
#include "support/fixtures.h"
#include "support/model_writer.h"
#include "support/tempdir.h"
#include "textures/textures.h"

namespace scenetest
{

class RecordingModelRenderer : public FModelRenderer
{
public:
	int GetRendererType() const override { return 0; }
	void BeginDrawModel(FRenderStyle, int flags, const VSMatrix& objectToWorld, bool mirrored) override
	{
		matrix = objectToWorld;
		Add("BeginDrawModel " + std::to_string(flags) + " " + std::to_string(mirrored));
	}
	void EndDrawModel(FRenderStyle, int flags) override { Add("EndDrawModel " + std::to_string(flags)); }
	IModelVertexBuffer* CreateVertexBuffer(bool needsIndexBuffer, bool singleFrame) override
	{
		Add("CreateVertexBuffer " + std::to_string(needsIndexBuffer) + " " + std::to_string(singleFrame));
		auto* buffer = new FModelVertexBuffer(needsIndexBuffer, singleFrame);
		lastBuffer = buffer;
		return buffer;
	}
	VSMatrix GetViewToWorldMatrix() override { return VSMatrix(); }
	void BeginDrawHUDModel(FRenderStyle, const VSMatrix& objectToWorld, bool mirrored, int flags) override
	{
		matrix = objectToWorld;
		Add("BeginDrawHUDModel " + std::to_string(flags) + " " + std::to_string(mirrored));
	}
	void EndDrawHUDModel(FRenderStyle, int flags) override { Add("EndDrawHUDModel " + std::to_string(flags)); }
	void SetInterpolation(double interpolation)  override
	{
		std::ostringstream text;
		text << "SetInterpolation " << interpolation;
		Add(text.str());
	}
	void SetMaterial(FGameTexture* skin, bool clampNoFilter, FTranslationID translation) override
	{
		materials.push_back(skin);
		Add("SetMaterial " + std::to_string(clampNoFilter) + " " + std::to_string(translation.index()));
	}
	void DrawArrays(int start, int count) override
	{
		Add("DrawArrays " + std::to_string(start) + " " + std::to_string(count));
	}
	void DrawElements(int numIndices, size_t offset) override
	{
		Add("DrawElements " + std::to_string(numIndices) + " " + std::to_string(offset));
	}
	void SetupFrame(FModel*, unsigned frame1, unsigned frame2, unsigned size, int boneStart) override
	{
		Add("SetupFrame " + std::to_string(frame1) + " " + std::to_string(frame2) + " " + std::to_string(size) + " " +
			std::to_string(boneStart));
	}

	// The calls since the last Take.
	std::vector<std::string> Take()
	{
		std::vector<std::string> result;
		result.swap(calls);
		materials.clear();
		return result;
	}
	void Add(const std::string& call) { calls.push_back(call); }

	std::vector<std::string> calls;
	std::vector<FGameTexture*> materials;
	FModelVertexBuffer* lastBuffer = nullptr;
	// The object transform of the last model begun.
	VSMatrix matrix;
};

using Calls = std::vector<std::string>;

inline std::vector<uint8_t> Text(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

class ModelTest : public ::testing::Test
{
protected:
	using Member = std::pair<std::string, std::vector<uint8_t>>;

	void SetUp() override
	{
		saved = activeFrameBuffer;
		activeFrameBuffer = &device;
		TexMan.Init();
	}
	void TearDown() override
	{
		ClearModelList();
		VOX_ClearVoxels();
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		TexMan.Init();
		activeFrameBuffer = saved;
	}

	// Each list of members is one ZIP, mounted in order: later archives'
	// lumps have higher numbers.
	void Mount(const std::vector<std::vector<Member>>& archives)
	{
		std::vector<std::string> names;
		for (size_t i = 0; i < archives.size(); i++)
		{
			testsupport::ZipBuilder zip;
			for (const Member& member : archives[i]) zip.member(member.first, member.second);
			names.push_back(dir.write("models" + std::to_string(i) + ".zip", zip.build()).string());
		}
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}
	void Mount(const std::vector<Member>& members) { Mount(std::vector<std::vector<Member>>{members}); }

	FModel* Model(int index) { return index >= 0 && unsigned(index) < ModelList.Size() ? ModelList[unsigned(index)] : nullptr; }

	// A skin that is always drawable: the placeholder texture every game has.
	FGameTexture* AnySkin() { return TexMan.GetGameTexture(FTextureID(1)); }

	// The vertices the model wrote into its last buffer.
	std::vector<FModelVertex> Vertices()
	{
		std::vector<FModelVertex> out;
		auto* buffer = dynamic_cast<RecordingBuffer*>(renderer.lastBuffer->vertexBuffer);
		const size_t count = buffer->bytes.size() / sizeof(FModelVertex);
		out.resize(count);
		memcpy(out.data(), buffer->bytes.data(), count * sizeof(FModelVertex));
		return out;
	}
	// The vertices of the OBJ model of the given text, mounted alone; none
	// (and a failure) when it does not load.
	std::vector<FModelVertex> ObjVertices(const std::string& text)
	{
		Mount({{"s.obj", Text(text)}});
		FModel* model = Model(FindModel("", "s.obj"));
		if (model == nullptr)
		{
			ADD_FAILURE() << "the OBJ model did not load";
			return {};
		}
		model->BuildVertexBuffer(&renderer);
		return Vertices();
	}
	std::vector<uint32_t> Indices()
	{
		std::vector<uint32_t> out;
		auto* buffer = dynamic_cast<RecordingBuffer*>(renderer.lastBuffer->indexBuffer);
		out.resize(buffer->bytes.size() / 4);
		memcpy(out.data(), buffer->bytes.data(), out.size() * 4);
		return out;
	}

	testsupport::TempDir dir;
	RecordingFrameBuffer device;
	RecordingModelRenderer renderer;
	DFrameBuffer* saved = nullptr;
};

// A 1 x 1 picture in the Doom patch format, recognised by its content
// whatever its file name says.
inline std::vector<uint8_t> TinyPicture()
{
	return {1, 0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 1, 0, 5, 0, 0xFF};
}

// The packed normal's three components, each as the signed 10-bit value.
inline std::array<int, 3> UnpackNormal(uint32_t packed)
{
	std::array<int, 3> out;
	for (int c = 0; c < 3; c++)
	{
		const int value = int((packed >> (10 * c)) & 1023);
		out[size_t(c)] = value >= 512 ? value - 1024 : value;
	}
	return out;
}

}
