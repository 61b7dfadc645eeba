#include "render/vulkan/render_state.h"

#include "render/vulkan/vulkan_device.h"

VkRenderState::VkRenderState(VulkanRenderDevice* fb)
	: fb(fb), mStreamBufferWriter(fb->GetBufferManager()), mMatrixBufferWriter(fb->GetBufferManager())
{
}

bool VkRenderState::SetDepthClamp(bool on)
{
	const bool last = mDepthClamp;
	mDepthClamp = on;
	return last;
}

void VkRenderState::BeginFrame()
{
	mMaterial.Reset();
}

void VkRenderState::EndRenderPass()
{
	// No render pass of the scene is open before the render-pass manager
	// makes them; the present pass opens and closes its own.
}

void VkRenderState::EndFrame()
{
	mMatrixBufferWriter.Reset();
	mStreamBufferWriter.Reset();
}

void VkRenderState::Bind(int bindingpoint, uint32_t offset)
{
	if (bindingpoint == 3)
		mViewpointOffset = offset;
	else if (bindingpoint == 1)
		mLightBufferOffset = offset;
	else if (bindingpoint == 7)
		mBoneBufferOffset = offset;
}

uint32_t VkRenderState::BoundOffset(int bindingpoint) const
{
	switch (bindingpoint)
	{
	case 3:
		return mViewpointOffset;
	case 1:
		return mLightBufferOffset;
	case 7:
		return mBoneBufferOffset;
	default:
		return 0;
	}
}
