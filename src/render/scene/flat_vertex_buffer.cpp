#include "render/scene/flat_vertex_buffer.h"

#include <cstring>

#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "utility/engine_errors.h"

namespace
{

const FVertexBufferAttribute FlatVertexFormat[] = {
	{0, 0, VertexFormat_Float3, 0},
	{0, 1, VertexFormat_Float2, 12},
	{0, 6, VertexFormat_Float3, 20},
};

void SetFullscreenQuad(FFlatVertex* vertices, float width, float height)
{
	vertices[0].Set(0, 0, 0, 0, 0);
	vertices[1].Set(0, height, 0, 0, 1);
	vertices[2].Set(width, 0, 0, 1, 0);
	vertices[3].Set(width, height, 0, 1, 1);
}

[[noreturn]] void OutOfVertexMemory(unsigned requestedEnd)
{
	I_FatalError("Out of vertex memory. Tried to allocate more than %u vertices for a single frame", requestedEnd);
}

} // namespace

FFlatVertexBuffer::FFlatVertexBuffer(int width, int height, int pipelines)
{
	pipelineCount = pipelines < 1 ? 1 : pipelines > 2 ? 2 : pipelines;
	pipelinePosition = 0;

	shadowVertices.Resize(NUM_RESERVED);
	FFlatVertex* vertices = &shadowVertices[0];
	// Corner numbers only: shaders that place the quad themselves read them.
	for (int i = 0; i < 4; i++)
	{
		vertices[i].Set(float(i), 0, 0, 0, 0);
	}
	SetFullscreenQuad(vertices + FULLSCREEN_INDEX, float(width), float(height));
	// Reaches to 3 so that its first triangle alone covers the clip square.
	vertices[8].Set(-1, -1, 0, 0, 0);
	vertices[9].Set(3, -1, 0, 2, 0);
	vertices[10].Set(-1, 3, 0, 0, 2);
	vertices[11].Set(3, 3, 0, 2, 2);
	// Caps that cover everything above and below, for stencil portals.
	vertices[12].Set(-32767, 32767, -32767, 0, 0);
	vertices[13].Set(-32767, 32767, 32767, 0, 0);
	vertices[14].Set(32767, 32767, 32767, 0, 0);
	vertices[15].Set(32767, 32767, -32767, 0, 0);
	vertices[16].Set(-32767, -32767, -32767, 0, 0);
	vertices[17].Set(-32767, -32767, 32767, 0, 0);
	vertices[18].Set(32767, -32767, 32767, 0, 0);
	vertices[19].Set(32767, -32767, -32767, 0, 0);

	DFrameBuffer* device = activeFrameBuffer;
	indexBuffer = device != nullptr ? device->CreateIndexBuffer() : nullptr;
	if (indexBuffer != nullptr)
	{
		const uint32_t zeros = 0;
		indexBuffer->SetData(sizeof(zeros), &zeros, BufferUsage_Static);
	}
	for (int i = 0; i < pipelineCount; i++)
	{
		IVertexBuffer* buffer = device != nullptr ? device->CreateVertexBuffer() : nullptr;
		if (buffer == nullptr)
		{
			I_FatalError("The render device made no vertex buffer");
		}
		buffer->SetData(size_t(NUM_RESERVED + FIRST_ROOM) * sizeof(FFlatVertex), nullptr, BufferUsage_Persistent);
		buffer->SetFormat(1, 3, sizeof(FFlatVertex), FlatVertexFormat);
		pipelineBuffers[i] = buffer;
	}
	currentBuffer = pipelineBuffers[0];
	capacity = NUM_RESERVED + FIRST_ROOM;
	staticEnd = reservedCount = NUM_RESERVED;
	streamIndex.store(NUM_RESERVED);
	Copy(0, NUM_RESERVED);
}

FFlatVertexBuffer::~FFlatVertexBuffer()
{
	for (IVertexBuffer*& buffer : pipelineBuffers)
	{
		delete buffer;
		buffer = nullptr;
	}
	delete indexBuffer;
	indexBuffer = nullptr;
	currentBuffer = nullptr;
}

void FFlatVertexBuffer::OutputResized(int width, int height)
{
	SetFullscreenQuad(&shadowVertices[FULLSCREEN_INDEX], float(width), float(height));
	Copy(FULLSCREEN_INDEX, 4);
}

std::pair<FFlatVertex*, unsigned> FFlatVertexBuffer::AllocVertices(unsigned count)
{
	// Pointer and index both come from the one atomic step, so concurrent
	// callers get disjoint ranges.
	const unsigned first = streamIndex.fetch_add(count, std::memory_order_relaxed);
	if (first + count >= BUFFER_LIMIT)
	{
		OutOfVertexMemory(first + count);
	}
	if (first + count > capacity)
	{
		return {nullptr, first};
	}
	FFlatVertex* memory = static_cast<FFlatVertex*>(currentBuffer->Memory());
	return {memory != nullptr ? memory + first : nullptr, first};
}

void FFlatVertexBuffer::Copy(int start, int count)
{
	IVertexBuffer* remembered = currentBuffer;
	for (int i = 0; i < pipelineCount; i++)
	{
		currentBuffer = pipelineBuffers[i];
		Map();
		auto* memory = static_cast<FFlatVertex*>(currentBuffer->Memory());
		if (memory != nullptr)
		{
			// From the same element: copying from element 0 would put the corner
			// vertices over the full-screen quad when the output is resized.
			memcpy(memory + start, &shadowVertices[start], size_t(count) * sizeof(FFlatVertex));
		}
		Unmap();
		currentBuffer->CommitRange(size_t(start) * sizeof(FFlatVertex), size_t(count) * sizeof(FFlatVertex));
	}
	currentBuffer = remembered;
}

void FFlatVertexBuffer::SetStaticVertices(const FFlatVertex* flats, unsigned count)
{
	const unsigned end = reservedCount + count;
	if (count >= BUFFER_LIMIT || end >= BUFFER_LIMIT)
	{
		OutOfVertexMemory(end);
	}
	// One copy of the whole block: a large map has a few hundred thousand.
	shadowVertices.Resize(end);
	if (count > 0) memcpy(&shadowVertices[reservedCount], flats, size_t(count) * sizeof(FFlatVertex));
	staticEnd = end;
	streamIndex.store(end);
	Grow(end + STREAM_ROOM, false);
	Copy(0, int(end));
}

void FFlatVertexBuffer::ResetStream()
{
	const unsigned streamed = streamIndex.load() - staticEnd;
	Grow(staticEnd + 2 * streamed, true);
	streamIndex.store(staticEnd);
}

void FFlatVertexBuffer::Grow(unsigned count, bool doubling)
{
	if (count <= capacity)
	{
		return;
	}
	// Doubling keeps a map whose scenes stream more and more from growing
	// every frame; a new level's size is known.
	unsigned wanted = doubling && capacity * 2 > count ? capacity * 2 : count;
	if (wanted > BUFFER_SIZE) wanted = BUFFER_SIZE;
	if (wanted <= capacity)
	{
		return;
	}
	const size_t bytes = size_t(wanted) * sizeof(FFlatVertex);
	bool refill = false;
	for (int i = 0; i < pipelineCount; i++)
	{
		IVertexBuffer* buffer = pipelineBuffers[i];
		buffer->Resize(bytes);
		if (buffer->Size() < bytes)
		{
			// A device that cannot resize in place gets a new store, which
			// the reserved and static vertices are copied into again.
			buffer->SetData(bytes, nullptr, BufferUsage_Persistent);
			buffer->SetFormat(1, 3, sizeof(FFlatVertex), FlatVertexFormat);
			refill = true;
		}
	}
	capacity = wanted;
	if (refill)
	{
		Copy(0, int(shadowVertices.Size()));
	}
}

void FFlatVertexBuffer::Map()
{
	mapStart = streamIndex.load();
	currentBuffer->Map();
}

void FFlatVertexBuffer::Unmap()
{
	const unsigned end = streamIndex.load();
	currentBuffer->Unmap();
	if (end > mapStart)
	{
		currentBuffer->CommitRange(size_t(mapStart) * sizeof(FFlatVertex), size_t(end - mapStart) * sizeof(FFlatVertex));
	}
}

void FFlatVertexBuffer::AdvancePipeline()
{
	pipelinePosition = (pipelinePosition + 1) % pipelineCount;
	currentBuffer = pipelineBuffers[pipelinePosition];
	currentBuffer->GPUWaitSync();
}
