#include "render/scene/light_buffer.h"

#include <cstring>

#include "draw2d/buffers.h"
#include "render/scene/render_state.h"

FLightBuffer::FLightBuffer(int pipelines)
	: IndexedDataBuffer(pipelines, {ElementSize, 320000, 1, 0, "light buffer"})
{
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
	const int first = Reserve(unsigned(total));
	if (first < 0)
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
	return first;
}
