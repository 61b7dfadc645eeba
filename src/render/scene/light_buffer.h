#pragma once
// The dynamic-light lists of a frame's surfaces: each lit surface uploads
// its list once and hands the returned index to the shader. Uploads may come
// from the scene worker and the main thread at once.

#include "draw2d/indexed_data_buffer.h"

struct FDynLightData;

class FLightBuffer : public IndexedDataBuffer
{
public:
	static constexpr unsigned ElementSize = 16;

	explicit FLightBuffer(int pipelineCount = 1);

	// The first element of the uploaded list, or -1 when nothing was
	// uploaded (no lights, or the buffer is full this frame).
	int UploadLights(FDynLightData& data);
};
