#pragma once
// The dynamic-light lists of a frame's surfaces: each lit surface uploads
// its list once and hands the returned index to the shader. Uploads may come
// from the scene worker and the main thread at once, so the next free
// element is an atomic counter.

#include <atomic>
#include <cstddef>
#include <cstdint>

struct FDynLightData;
class IDataBuffer;

class FLightBuffer
{
public:
	static constexpr unsigned ElementSize = 16;

	explicit FLightBuffer(int pipelineCount = 1);
	~FLightBuffer();
	FLightBuffer(const FLightBuffer&) = delete;
	FLightBuffer& operator=(const FLightBuffer&) = delete;

	void Clear();
	// The first element of the uploaded list, or -1 when nothing was
	// uploaded (no lights, or the buffer is full this frame).
	int UploadLights(FDynLightData& data);
	// The byte range to bind for an element and the element's index in it.
	int GetBinding(unsigned index, size_t* offset, size_t* size) const;

	IDataBuffer* currentBuffer = nullptr;
	IDataBuffer* pipelineBuffers[2] = {};
	int pipelineCount = 1;
	int pipelinePosition = 0;
	bool storageBuffer = false;
	// On its own cache line: every upload of both threads adds to it.
	alignas(64) std::atomic<unsigned> nextIndex{0};
	alignas(64) unsigned blockAlign = 0;
	unsigned blockSize = 0;
	unsigned capacity = 320000;
	unsigned byteSize = 320000 * ElementSize;
	int maxUpload = 0;
};
