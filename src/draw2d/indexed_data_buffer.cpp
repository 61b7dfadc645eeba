#include "draw2d/indexed_data_buffer.h"

#include <algorithm>

#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "utility/engine_errors.h"

IndexedDataBuffer::IndexedDataBuffer(int pipelines, const Layout& layout)
	: capacity(layout.capacity), elementSize(layout.elementSize)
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
		blockAlign = std::max(alignment / elementSize, layout.minimumBlockAlign);
		blockSize = maxBlock / elementSize;
		maxUpload = int(blockSize - blockAlign);
	}
	const size_t byteSize = size_t(capacity) * elementSize;
	for (int i = 0; i < pipelineCount; i++)
	{
		IDataBuffer* buffer =
			device != nullptr ? device->CreateDataBuffer(layout.bindingPoint, storageBuffer, false) : nullptr;
		if (buffer == nullptr)
		{
			I_FatalError("The render device made no %s", layout.name);
		}
		buffer->SetData(byteSize, nullptr, BufferUsage_Persistent);
		pipelineBuffers[i] = buffer;
	}
	// With two buffers the first frame uses the second.
	Clear();
}

IndexedDataBuffer::~IndexedDataBuffer()
{
	for (IDataBuffer*& buffer : pipelineBuffers)
	{
		delete buffer;
		buffer = nullptr;
	}
	currentBuffer = nullptr;
}

void IndexedDataBuffer::Clear()
{
	nextIndex.store(0);
	pipelinePosition = (pipelinePosition + 1) % pipelineCount;
	currentBuffer = pipelineBuffers[pipelinePosition];
}

int IndexedDataBuffer::GetBinding(unsigned index, size_t* offset, size_t* size) const
{
	if (storageBuffer)
	{
		*offset = 0;
		*size = size_t(blockSize) * elementSize;
		return int(index);
	}
	const unsigned start = blockAlign == 0 ? 0 : index / blockAlign * blockAlign;
	*offset = size_t(start) * elementSize;
	*size = size_t(blockSize) * elementSize;
	return int(index - start);
}
