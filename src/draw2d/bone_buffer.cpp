#include "draw2d/bone_buffer.h"

#include <cstring>

#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "utility/engine_errors.h"

BoneBuffer::BoneBuffer(int pipelines)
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
		blockAlign = alignment >= ElementSize ? alignment / ElementSize : 1;
		blockSize = maxBlock / ElementSize;
		maxUpload = int(blockSize - blockAlign);
	}
	for (int i = 0; i < pipelineCount; i++)
	{
		IDataBuffer* buffer = device != nullptr ? device->CreateDataBuffer(7, storageBuffer, false) : nullptr;
		if (buffer == nullptr)
		{
			I_FatalError("The render device made no bone buffer");
		}
		buffer->SetData(byteSize, nullptr, BufferUsage_Persistent);
		pipelineBuffers[i] = buffer;
	}
	// With two buffers the first frame uses the second.
	Clear();
}

BoneBuffer::~BoneBuffer()
{
	for (IDataBuffer*& buffer : pipelineBuffers)
	{
		delete buffer;
		buffer = nullptr;
	}
	currentBuffer = nullptr;
}

void BoneBuffer::Clear()
{
	nextIndex.store(0);
	pipelinePosition = (pipelinePosition + 1) % pipelineCount;
	currentBuffer = pipelineBuffers[pipelinePosition];
}

int BoneBuffer::UploadBones(const TArray<VSMatrix>& bones)
{
	currentBuffer->Map();
	const int count = int(bones.Size()) < maxUpload ? int(bones.Size()) : maxUpload;
	auto* memory = static_cast<uint8_t*>(currentBuffer->Memory());
	int result = -1;
	if (memory != nullptr && count >= 1)
	{
		const unsigned first = nextIndex.fetch_add(unsigned(count), std::memory_order_relaxed);
		if (first + unsigned(count) <= capacity)
		{
			memcpy(memory + size_t(first) * ElementSize, &bones[0], size_t(count) * ElementSize);
			result = int(first);
		}
	}
	currentBuffer->Unmap();
	return result;
}

int BoneBuffer::GetBinding(unsigned index, size_t* offset, size_t* size) const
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
