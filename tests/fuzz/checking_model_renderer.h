#pragma once
// A model renderer for the fuzz targets that draw models: buffers in memory,
// so that every vertex and index a model writes is checked against the
// count it asked for, and every draw against the buffer of the model drawn.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "models/model.h"
#include "render/scene/model_renderer.h"

namespace fuzzsupport
{

class MemoryBuffer : public IModelVertexBuffer
{
public:
	FModelVertex* LockVertexBuffer(unsigned count) override
	{
		vertices.assign(count, FModelVertex{});
		return vertices.data();
	}
	void UnlockVertexBuffer() override {}
	unsigned* LockIndexBuffer(unsigned count) override
	{
		indices.assign(count, 0);
		return indices.data();
	}
	void UnlockIndexBuffer() override {}

	std::vector<FModelVertex> vertices;
	std::vector<unsigned> indices;
};

// Checks that every draw stays inside the buffer the model built.
class CheckingRenderer : public FModelRenderer
{
public:
	int GetRendererType() const override { return 0; }
	void BeginDrawModel(FRenderStyle, int, const VSMatrix&, bool) override {}
	void EndDrawModel(FRenderStyle, int) override {}
	IModelVertexBuffer* CreateVertexBuffer(bool, bool) override { return buffer = new MemoryBuffer; }
	VSMatrix GetViewToWorldMatrix() override { return VSMatrix(); }
	void BeginDrawHUDModel(FRenderStyle, const VSMatrix&, bool, int) override {}
	void EndDrawHUDModel(FRenderStyle, int) override {}
	void SetInterpolation(double) override {}
	void SetMaterial(FGameTexture*, bool, FTranslationID) override {}
	void DrawArrays(int start, int count) override
	{
		if (buffer != nullptr && uint64_t(first) + uint64_t(start) + uint64_t(count) > buffer->vertices.size()) abort();
	}
	void DrawElements(int count, size_t offset) override
	{
		if (buffer != nullptr && offset / 4 + uint64_t(count) > buffer->indices.size()) abort();
	}
	void SetupFrame(FModel* model, unsigned frame1, unsigned, unsigned, int) override
	{
		first = frame1;
		if (model != nullptr)
		{
			if (auto* own = dynamic_cast<MemoryBuffer*>(model->GetVertexBuffer(GetRendererType())))
			{
				buffer = own;
			}
		}
	}

	MemoryBuffer* buffer = nullptr;
	unsigned first = 0;
};

}
