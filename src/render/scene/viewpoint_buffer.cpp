#include "render/scene/viewpoint_buffer.h"

#include <cstring>

#include "console/cvars.h"
#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/render_state.h"
#include "utility/engine_errors.h"

HWViewpointBuffer::HWViewpointBuffer(int pipelines)
{
	pipelineCount = pipelines < 1 ? 1 : pipelines > 2 ? 2 : pipelines;
	DFrameBuffer* device = activeFrameBuffer;
	const int alignment = device != nullptr && device->uniformBufferAlignment > 0
		? int(device->uniformBufferAlignment) : 256;
	blockAlign = (int(sizeof(HWViewpointUniforms)) / alignment + 1) * alignment;
	capacity = 100;
	byteSize = blockAlign * capacity;
	for (int i = 0; i < pipelineCount; i++)
	{
		IDataBuffer* buffer = device != nullptr ? device->CreateDataBuffer(3, false, true) : nullptr;
		if (buffer == nullptr)
		{
			I_FatalError("The render device made no viewpoint buffer");
		}
		buffer->SetData(size_t(byteSize), nullptr, BufferUsage_Persistent);
		pipelineBuffers[i] = buffer;
	}
	currentBuffer = pipelineBuffers[0];
	Clear();
	lastBoundIndex = -1;
}

HWViewpointBuffer::~HWViewpointBuffer()
{
	for (IDataBuffer*& buffer : pipelineBuffers)
	{
		delete buffer;
		buffer = nullptr;
	}
	currentBuffer = nullptr;
}

void HWViewpointBuffer::Clear()
{
	const bool uploaded = uploadIndex > 0;
	uploadIndex = 0;
	clipPlaneFlags.Clear();
	if (uploaded)
	{
		lastBoundIndex = -1;
		pipelinePosition = (pipelinePosition + 1) % pipelineCount;
	}
	currentBuffer = pipelineBuffers[pipelinePosition];
}

void HWViewpointBuffer::CheckSize()
{
	if (uploadIndex < capacity)
	{
		return;
	}
	capacity *= 2;
	byteSize = blockAlign * capacity;
	for (int i = 0; i < pipelineCount; i++)
	{
		pipelineBuffers[i]->Resize(size_t(byteSize));
	}
}

int HWViewpointBuffer::Bind(FRenderState& state, unsigned index)
{
	if (int(index) != lastBoundIndex)
	{
		lastBoundIndex = int(index);
		currentBuffer->BindRange(&state, size_t(index) * size_t(blockAlign), size_t(blockAlign));
		state.EnableClipDistance(0, index < clipPlaneFlags.Size() && clipPlaneFlags[index]);
	}
	return int(index);
}

int HWViewpointBuffer::Upload(FRenderState& state, const HWViewpointUniforms& block, bool clipPlane)
{
	CheckSize();
	currentBuffer->Map();
	auto* memory = static_cast<uint8_t*>(currentBuffer->Memory());
	if (memory != nullptr)
	{
		memcpy(memory + size_t(uploadIndex) * size_t(blockAlign), &block, sizeof(block));
	}
	currentBuffer->Unmap();
	clipPlaneFlags.Push(clipPlane);
	const int index = Bind(state, unsigned(uploadIndex));
	uploadIndex++;
	return index;
}

void HWViewpointBuffer::Set2D(FRenderState& state, int width, int height, int paletteLightLevels)
{
	HWViewpointUniforms block;
	block.ProjectionMatrix.ortho(0, float(width), float(height), 0, -1.0f, 1.0f);
	block.ViewMatrix.loadIdentity();
	block.NormalViewMatrix.computeNormalMatrix(block.ViewMatrix);
	block.uCameraPos = FVector4(0, 0, 0, 0);
	block.uClipLine = FVector4(HWViewpointUniforms::NoClipLine, 0, 0, 0);
	block.uGlobVis = 1.f;
	block.uPalLightLevels = paletteLightLevels;
	block.uViewHeight = 0;
	block.uClipHeight = 0;
	block.uClipHeightDirection = 0;
	block.uShadowmapFilter = gl_shadowmap_filter;
	block.uLightBlendMode = 0;
	Upload(state, block, false);
}

int HWViewpointBuffer::SetViewpoint(FRenderState& state, HWViewpointUniforms* block)
{
	const bool clipPlane = block->uClipHeightDirection != 0 || block->uClipLine.X > HWViewpointUniforms::NoClipLine;
	return Upload(state, *block, clipPlane);
}
