#pragma once
// The render state of the Vulkan backend as far as the frame needs it: the
// per-draw stream and matrix writers, reset at the end of each frame, and
// the frame's start and end. Pipelines, descriptor sets and draw calls are
// recorded once the shader and pipeline managers exist; until then the
// drawing operations record nothing.

#include <memory>

#include "render/scene/render_state.h"
#include "render/vulkan/hardware_buffers.h"

class VulkanRenderDevice;

class VkRenderState : public FRenderState
{
public:
	explicit VkRenderState(VulkanRenderDevice* fb);

	void ClearScreen() override {}
	void Draw(int, int, int, bool) override {}
	void DrawIndexed(int, int, int, bool) override {}
	bool SetDepthClamp(bool on) override;
	void SetDepthMask(bool) override {}
	void SetDepthFunc(int) override {}
	void SetDepthRange(float, float) override {}
	void SetColorMask(bool, bool, bool, bool) override {}
	void SetStencil(int, int, int) override {}
	void SetCulling(int) override {}
	void EnableClipDistance(int, bool) override {}
	void Clear(int) override {}
	void EnableStencil(bool) override {}
	void SetScissor(int, int, int, int) override {}
	void SetViewport(int, int, int, int) override {}
	void EnableDepthTest(bool) override {}
	void EnableMultisampling(bool) override {}
	void EnableLineSmooth(bool) override {}
	void EnableDrawBuffers(int, bool) override {}

	// The offset of a data buffer's range for the binding point, used by the
	// next draw's descriptor set.
	void Bind(int bindingpoint, uint32_t offset);
	uint32_t BoundOffset(int bindingpoint) const;

	void BeginFrame();
	void EndRenderPass();
	void EndFrame();

	VkStreamBufferWriter& StreamWriter() { return mStreamBufferWriter; }
	VkMatrixBufferWriter& MatrixWriter() { return mMatrixBufferWriter; }

protected:
	VulkanRenderDevice* fb = nullptr;
	bool mDepthClamp = true;
	uint32_t mViewpointOffset = 0;
	uint32_t mLightBufferOffset = 0;
	uint32_t mBoneBufferOffset = 0;
	VkStreamBufferWriter mStreamBufferWriter;
	VkMatrixBufferWriter mMatrixBufferWriter;
};

// The render state the device makes: the form for drivers layered on
// Metal, which the shared code paths use everywhere.
class VkRenderStateMolten : public VkRenderState
{
public:
	using VkRenderState::VkRenderState;
};
