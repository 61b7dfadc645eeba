#include "draw2d/bone_buffer.h"

#include <cstdint>
#include <cstring>

#include "draw2d/buffers.h"

BoneBuffer::BoneBuffer(int pipelines)
	: IndexedDataBuffer(pipelines, {ElementSize, 80000, 7, 1, "bone buffer"})
{
}

int BoneBuffer::UploadBones(const TArray<VSMatrix>& bones)
{
	currentBuffer->Map();
	const int count = int(bones.Size()) < maxUpload ? int(bones.Size()) : maxUpload;
	auto* memory = static_cast<uint8_t*>(currentBuffer->Memory());
	int result = -1;
	if (memory != nullptr && count >= 1)
	{
		result = Reserve(unsigned(count));
		if (result >= 0)
		{
			memcpy(memory + size_t(result) * ElementSize, &bones[0], size_t(count) * ElementSize);
		}
	}
	currentBuffer->Unmap();
	return result;
}
