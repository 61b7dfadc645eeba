#pragma once
// The bone matrices of a frame's animated models: a model uploads its pose
// and hands the returned index to the shader.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "utility/matrix.h"
#include "utility/tarray.h"

class IDataBuffer;

class BoneBuffer
{
public:
	static constexpr unsigned ElementSize = 64;

	explicit BoneBuffer(int pipelineCount = 1);
	~BoneBuffer();
	BoneBuffer(const BoneBuffer&) = delete;
	BoneBuffer& operator=(const BoneBuffer&) = delete;

	void Clear();
	// The first matrix of the uploaded pose, or -1 (nothing to upload, or
	// the buffer is full this frame).
	int UploadBones(const TArray<VSMatrix>& bones);
	int GetBinding(unsigned index, size_t* offset, size_t* size) const;

	IDataBuffer* currentBuffer = nullptr;
	IDataBuffer* pipelineBuffers[2] = {};
	int pipelineCount = 1;
	int pipelinePosition = 0;
	bool storageBuffer = false;
	alignas(64) std::atomic<unsigned> nextIndex{0};
	alignas(64) unsigned blockAlign = 0;
	unsigned blockSize = 0;
	unsigned capacity = 80000;
	unsigned byteSize = 80000 * ElementSize;
	int maxUpload = 0;
};
