#pragma once
// The bone matrices of a frame's animated models: a model uploads its pose
// and hands the returned index to the shader.

#include "draw2d/indexed_data_buffer.h"
#include "utility/matrix.h"
#include "utility/tarray.h"

class BoneBuffer : public IndexedDataBuffer
{
public:
	static constexpr unsigned ElementSize = 64;

	explicit BoneBuffer(int pipelineCount = 1);

	// The first matrix of the uploaded pose, or -1 (nothing to upload, or
	// the buffer is full this frame).
	int UploadBones(const TArray<VSMatrix>& bones);
};
