#include "render/scene/light_buffer.h"

#include <cstring>

#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/render_state.h"
#include "utility/engine_errors.h"

FLightBuffer::FLightBuffer(int pipelines)
{
	pipelineCount = pipelines < 1 ? 1 : pipelines > 2 ? 2 : pipelines;
	pipelinePosition = 0;
	DFrameBuffer* device = activeFrameBuffer;
	if (device != nullptr && device->IsVulkanDevice())
	{
		storageBuffer = true;
		blockAlign = 0;
		blockSize = capacity;
		maxUpload = int(capacity);
	}
	else
	{
		storageBuffer = false;
		const unsigned alignment = device != nullptr ? device->uniformBufferAlignment : 256;
		const unsigned maxBlock = device != nullptr ? device->maxUniformBlockSize : 65536;
		blockAlign = alignment / ElementSize;
		blockSize = maxBlock / ElementSize;
		maxUpload = int(blockSize - blockAlign);
	}
	for (int i = 0; i < pipelineCount; i++)
	{
		IDataBuffer* buffer = device != nullptr ? device->CreateDataBuffer(1, storageBuffer, false) : nullptr;
		if (buffer == nullptr)
		{
			I_FatalError("The render device made no light buffer");
		}
		buffer->SetData(byteSize, nullptr, BufferUsage_Persistent);
		pipelineBuffers[i] = buffer;
	}
	// With two buffers the first frame uses the second.
	Clear();
}

FLightBuffer::~FLightBuffer()
{
	for (IDataBuffer*& buffer : pipelineBuffers)
	{
		delete buffer;
		buffer = nullptr;
	}
	currentBuffer = nullptr;
}

void FLightBuffer::Clear()
{
	nextIndex.store(0);
	pipelinePosition = (pipelinePosition + 1) % pipelineCount;
	currentBuffer = pipelineBuffers[pipelinePosition];
}

int FLightBuffer::UploadLights(FDynLightData& data)
{
	int sizes[3];
	for (int i = 0; i < 3; i++)
	{
		sizes[i] = int(data.arrays[i].Size() / 4);
	}
	int total = sizes[0] + sizes[1] + sizes[2] + 1;
	if (total > maxUpload)
	{
		// Lights are dropped from the end of the last list first.
		const int excess = total - maxUpload;
		sizes[2] -= excess;
		if (sizes[2] < 0)
		{
			sizes[1] += sizes[2];
			sizes[2] = 0;
		}
		if (sizes[1] < 0)
		{
			sizes[0] += sizes[1];
			sizes[1] = 0;
		}
		total = sizes[0] + sizes[1] + sizes[2] + 1;
	}
	auto* memory = static_cast<float*>(currentBuffer->Memory());
	if (memory == nullptr || total <= 1)
	{
		return -1;
	}
	const unsigned first = nextIndex.fetch_add(unsigned(total), std::memory_order_relaxed);
	if (first + unsigned(total) > capacity)
	{
		return -1;
	}
	float* element = memory + size_t(first) * 4;
	element[0] = 0;
	element[1] = float(sizes[0]);
	element[2] = float(sizes[0] + sizes[1]);
	element[3] = float(sizes[0] + sizes[1] + sizes[2]);
	element += 4;
	for (int i = 0; i < 3; i++)
	{
		if (sizes[i] > 0)
		{
			memcpy(element, &data.arrays[i][0], size_t(sizes[i]) * ElementSize);
			element += size_t(sizes[i]) * 4;
		}
	}
	return int(first);
}

int FLightBuffer::GetBinding(unsigned index, size_t* offset, size_t* size) const
{
	if (storageBuffer)
	{
		*offset = 0;
		*size = size_t(blockSize) * ElementSize;
		return int(index);
	}
	const unsigned start = blockAlign == 0 ? 0 : index / blockAlign * blockAlign;
	*offset = size_t(start) * ElementSize;
	*size = size_t(blockSize) * ElementSize;
	return int(index - start);
}
