#pragma once
// The one large vertex buffer of the hardware renderer: 20 reserved utility
// vertices, the level's static flats, and a streaming area that every frame
// hands out again by bump allocation. With two pipeline buffers the CPU
// writes one while the GPU may still read the other.

#include <atomic>
#include <cstdint>
#include <utility>

#include "utility/tarray.h"

class IVertexBuffer;
class IIndexBuffer;

struct FFlatVertex
{
	float x, z, y;
	float u, v;
	float lightmapU, lightmapV;
	float lightmapIndex;

	void Set(float px, float pz, float py, float pu, float pv)
	{
		x = px;
		z = pz;
		y = py;
		u = pu;
		v = pv;
		lightmapU = 0;
		lightmapV = 0;
		lightmapIndex = -1;
	}
};
static_assert(sizeof(FFlatVertex) == 32, "flat vertices are read by the shaders as 32-byte records");

class FFlatVertexBuffer
{
public:
	// The most a buffer may grow to.
	static constexpr unsigned BUFFER_SIZE = 2000000;
	// A margin below the largest size: the next free index must stay below
	// this.
	static constexpr unsigned BUFFER_LIMIT = BUFFER_SIZE - 500;
	// The streaming room behind the level's flats. The driver clears every
	// byte it is given (64 MB a pipeline buffer at the largest size, a good
	// part of a start-up on a software rasteriser), and a frame of a large
	// map streams a few ten thousand vertices.
	static constexpr unsigned STREAM_ROOM = 1u << 17;
	// The room before any level: screen quads and a title's pictures.
	static constexpr unsigned FIRST_ROOM = 1u << 14;
	// The reserved vertices' roles.
	enum
	{
		PRESENT_INDEX = 0,
		FULLSCREEN_INDEX = 4,
		PRESENT3D_INDEX = 8,
		STENCILTOP_INDEX = 12,
		STENCILBOTTOM_INDEX = 16,
		NUM_RESERVED = 20,
	};

	FFlatVertexBuffer(int width, int height, int pipelineCount = 1);
	~FFlatVertexBuffer();
	FFlatVertexBuffer(const FFlatVertexBuffer&) = delete;
	FFlatVertexBuffer& operator=(const FFlatVertexBuffer&) = delete;

	void OutputResized(int width, int height);
	// Reserves count vertices of the streaming area: their memory in the
	// current buffer and the index of the first. Vertices past what the
	// buffers hold now get no memory: the frame leaves them out, and the
	// buffers grow before the next one.
	std::pair<FFlatVertex*, unsigned> AllocVertices(unsigned count);
	void Copy(int start, int count);
	// The level's flats, appended to the reserved vertices: the static part
	// ends behind them. Stops the engine when they leave no streaming room.
	void SetStaticVertices(const FFlatVertex* flats, unsigned count);
	void Map();
	void Unmap();
	// Rewinds the streaming area at the start of a scene; the buffers first
	// grow to twice the room the last scene streamed.
	void ResetStream();
	void AdvancePipeline();

	IVertexBuffer* GetBufferObjects(IIndexBuffer** indices = nullptr) const
	{
		if (indices != nullptr) *indices = indexBuffer;
		return currentBuffer;
	}

	TArray<FFlatVertex> shadowVertices;
	TArray<uint32_t> shadowIndices;
	int pipelineCount = 1;
	int pipelinePosition = 0;
	IVertexBuffer* currentBuffer = nullptr;
	IVertexBuffer* pipelineBuffers[2] = {};
	IIndexBuffer* indexBuffer = nullptr;
	unsigned staticEnd = 0;
	// Written by the scene worker and the main thread alike; on its own cache
	// line so that neighbours' writes do not slow the reservations down.
	alignas(64) std::atomic<unsigned> streamIndex{0};
	alignas(64) unsigned reservedCount = NUM_RESERVED;
	unsigned mapStart = 0;
	// Vertices every pipeline buffer holds now.
	unsigned capacity = 0;

private:
	// Makes every pipeline buffer hold at least count vertices (at most
	// BUFFER_SIZE, at least twice the present size when doubling), keeping
	// the reserved and static vertices.
	void Grow(unsigned count, bool doubling);
};
