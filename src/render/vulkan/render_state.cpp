#include "render/vulkan/render_state.h"

#include <algorithm>

#include "console/cvars.h"
#include "render/postprocess/shader_tables.h"
#include "render/scene/render_stats.h"
#include "render/scene/viewpoint_buffer.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/material.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/vulkan_device.h"
#include "textures/material.h"
#include "textures/textures.h"
#include "draw2d/video.h"
#include "render/scene/hardware_settings.h"

namespace
{

VkHardwareVertexBuffer* VkVertexBuffer(IVertexBuffer* buffer)
{
	return static_cast<VkHardwareVertexBuffer*>(buffer);
}

VkHardwareIndexBuffer* VkIndexBuffer(IIndexBuffer* buffer)
{
	return static_cast<VkHardwareIndexBuffer*>(buffer);
}

} // namespace

VkRenderState::VkRenderState(VulkanRenderDevice* fb)
	: fb(fb), mStreamWriter(fb->GetBufferManager()), mMatrixWriter(fb->GetBufferManager())
{
	ResetFields();
	mModelMatrix.loadIdentity();
	mTextureMatrix.loadIdentity();
}

bool VkRenderState::SetDepthClamp(bool on)
{
	const bool last = mDepthClampOn;
	mDepthClampOn = on;
	mNeedsApply = true;
	return last;
}

void VkRenderState::SetDepthMask(bool on)
{
	mDepthWriteOn = on;
	mNeedsApply = true;
}

void VkRenderState::SetDepthFunc(int func)
{
	mDepthCompare = func;
	mNeedsApply = true;
}

void VkRenderState::SetDepthRange(float min, float max)
{
	mDepthMin = min;
	mDepthMax = max;
	mViewportDirty = true;
	mNeedsApply = true;
}

void VkRenderState::SetColorMask(bool r, bool g, bool b, bool a)
{
	mColorWriteMask = (r ? 1 : 0) | (g ? 2 : 0) | (b ? 4 : 0) | (a ? 8 : 0);
	mNeedsApply = true;
}

void VkRenderState::SetStencil(int offset, int op, int flags)
{
	mStencilRefValue = fb->stencilValue + offset;
	mStencilRefDirty = true;
	mStencilPassOp = op;
	if (flags != -1)
	{
		const bool colorOn = (flags & 1) == 0;
		SetColorMask(colorOn, colorOn, colorOn, colorOn);
		mDepthWriteOn = (flags & 2) == 0;
	}
	mNeedsApply = true;
}

void VkRenderState::SetCulling(int mode)
{
	mCulling = mode;
	mNeedsApply = true;
}

void VkRenderState::EnableClipDistance(int, bool)
{
}

void VkRenderState::Clear(int targets)
{
	mPendingClears = targets;
	EndRenderPass();
}

void VkRenderState::EnableStencil(bool on)
{
	mStencilTestOn = on;
	mNeedsApply = true;
}

void VkRenderState::SetScissor(int x, int y, int w, int h)
{
	mScissorX = x;
	mScissorY = y;
	mScissorWidth = w;
	mScissorHeight = h;
	mScissorDirty = true;
	mNeedsApply = true;
}

void VkRenderState::SetViewport(int x, int y, int w, int h)
{
	mViewportX = x;
	mViewportY = y;
	mViewportWidth = w;
	mViewportHeight = h;
	mViewportDirty = true;
	mNeedsApply = true;
}

void VkRenderState::EnableDepthTest(bool on)
{
	mDepthTestOn = on;
	mNeedsApply = true;
}

void VkRenderState::EnableMultisampling(bool)
{
}

void VkRenderState::EnableLineSmooth(bool)
{
}

void VkRenderState::EnableDrawBuffers(int count, bool)
{
	if (mTarget.DrawBufferCount != count)
	{
		EndRenderPass();
		mTarget.DrawBufferCount = count;
	}
}

void VkRenderState::SetRenderTarget(VkTextureImage* image, VulkanImageView* depthStencilView, int width, int height,
	VkFormat format, VkSampleCountFlagBits samples, bool rowsTopDown)
{
	// The same images again keep the pass that is open: without an effect
	// between them, the scene, what is drawn after it and the 2D layer all
	// go into the first pipeline image, and on lavapipe the two passes ended
	// and begun again on it cost about 2.7 ms of a 21 ms frame at 1280x720.
	if (mCommands != nullptr && image == mTarget.Image && depthStencilView == mTarget.DepthStencilView &&
		width == mTarget.Width && height == mTarget.Height && format == mTarget.Format && samples == mTarget.Samples &&
		rowsTopDown == mTarget.RowsTopDown)
		return;
	EndRenderPass();
	mTarget.Image = image;
	mTarget.DepthStencilView = depthStencilView;
	mTarget.Width = width;
	mTarget.Height = height;
	mTarget.Format = format;
	mTarget.Samples = samples;
	mTarget.RowsTopDown = rowsTopDown;
	mScissorDirty = true;
	mViewportDirty = true;
}

void VkRenderState::ClearScreen()
{
	fb->viewpoints->Set2D(*this, fb->GetWidth(), fb->GetHeight(), 0);
	mStreamData.uVertexColor = {0.0f, 0.0f, 0.0f, 1.0f};
	mStreamData.uDesaturationFactor = 0.0f;
	Apply(4);
	mCommands->draw(4, 1, 4, 0);
}

void VkRenderState::Draw(int dt, int index, int count, bool apply)
{
	if (apply || mNeedsApply)
		Apply(dt);
	mCommands->draw(uint32_t(count), 1, uint32_t(index), 0);
}

void VkRenderState::DrawIndexed(int dt, int index, int count, bool apply)
{
	if (apply || mNeedsApply)
		Apply(dt);
	mCommands->drawIndexed(uint32_t(count), 1, uint32_t(index), 0, 0);
}

void VkRenderStateMolten::Draw(int dt, int index, int count, bool apply)
{
	if (dt != 3)
	{
		VkRenderState::Draw(dt, index, count, apply);
		return;
	}
	// A fan of fewer than three vertices has no triangle.
	if (count < 3)
		return;

	VkBufferManager* buffers = fb->GetBufferManager();
	buffers->CoverFan(count);
	IIndexBuffer* oldIndexBuffer = mIndexBuffer;
	mIndexBuffer = buffers->FanToTrisIndexBuffer.get();
	if (apply || mNeedsApply)
		Apply(2);
	else
		ApplyVertexBuffers();
	mCommands->drawIndexed(uint32_t(count - 2) * 3, 1, 0, index, 0);
	mIndexBuffer = oldIndexBuffer;
}

void VkRenderState::Apply(int dt)
{
	drawcallsTime.Clock();

	mAppliesSinceSubmit++;
	if (mAppliesSinceSubmit >= vk_submit_size)
	{
		fb->GetCommands()->FlushCommands(false, false, false);
		mAppliesSinceSubmit = 0;
	}

	ApplyStreamData();
	ApplyMatrices();
	ApplyRenderPass(dt);
	ApplyScissor();
	ApplyViewport();
	ApplyStencilRef();
	ApplyDepthBias();
	ApplyPushConstants();
	ApplyVertexBuffers();
	ApplyBufferSets();
	ApplyMaterial();
	mNeedsApply = false;

	drawcallsTime.Unclock();
}

void VkRenderState::WaitForStreamBuffers()
{
	fb->WaitForCommands(false);
	mAppliesSinceSubmit = 0;
	mMatrixWriter.Reset();
	mStreamWriter.Reset();
}

void VkRenderState::ApplyStreamData()
{
	VkRenderPassManager* passManager = fb->GetRenderPassManager();
	if (mVertexBuffer != nullptr)
		mStreamData.useVertexData =
			passManager->GetVertexFormat(VkVertexBuffer(mVertexBuffer)->mVertexFormat)->UseVertexData;
	else
		mStreamData.useVertexData = 0;

	if (mMaterial.mMaterial != nullptr && mMaterial.mMaterial->Source() != nullptr)
	{
		const uint64_t elapsed = uint64_t(fb->frameTime) - mFirstFrame;
		mStreamData.timer =
			float(double(mMaterial.mMaterial->Source()->GetShaderSpeed() * 0.001f) * double(elapsed));
	}
	else
	{
		mStreamData.timer = 0.0f;
	}

	if (!mStreamWriter.Write(mStreamData))
	{
		WaitForStreamBuffers();
		mStreamWriter.Write(mStreamData);
	}
}

void VkRenderState::ApplyMatrices()
{
	if (!mMatrixWriter.Write(mModelMatrix, SwitchIsOn(RSW_ModelMatrix), mTextureMatrix, SwitchIsOn(RSW_TextureMatrix)))
	{
		WaitForStreamBuffers();
		mMatrixWriter.Write(mModelMatrix, SwitchIsOn(RSW_ModelMatrix), mTextureMatrix, SwitchIsOn(RSW_TextureMatrix));
	}
}

VkPipelineKey VkRenderState::PipelineKey(int dt) const
{
	// A draw without a vertex format would pick a pipeline for an input
	// layout nobody declared.
	if (mVertexBuffer == nullptr)
		VulkanError("Draw without a vertex buffer");
	const int vertexFormat = VkVertexBuffer(mVertexBuffer)->mVertexFormat;
	fb->GetRenderPassManager()->GetVertexFormat(vertexFormat);

	VkPipelineKey key;
	key.RenderStyle = mRenderStyle;
	if (mSpecialEffect > EFF_NONE)
	{
		key.EffectShader = mSpecialEffect;
		key.MaterialShader = 0;
		key.AlphaTest = 0;
	}
	else
	{
		key.EffectShader = -1;
		if (mMaterial.mOverrideShader >= 0)
			key.MaterialShader = mMaterial.mOverrideShader;
		else if (mMaterial.mMaterial != nullptr)
			key.MaterialShader = mMaterial.mMaterial->GetShaderIndex();
		else
			key.MaterialShader = 0;
		if (!SwitchIsOn(RSW_Texture))
			key.MaterialShader = 6;
		if (r_skipmats && (key.MaterialShader == 3 || key.MaterialShader == 4))
			key.MaterialShader = 0;
		key.AlphaTest = mAlphaThreshold >= 0.0f ? 1 : 0;
		// A built-in material's program without what this draw leaves
		// unused: lavapipe, like llvmpipe, runs every branch of a fragment.
		if (key.MaterialShader < MaterialShaderCount)
			key.ShaderSkips = int(ShaderSkips(FogValue(), TextureModeWithFlags(), levelHasLightmap));
	}
	key.DepthTest = mDepthTestOn;
	key.DepthWrite = mDepthTestOn && mDepthWriteOn;
	key.DepthFunc = mDepthCompare;
	key.DepthClamp = mDepthClampOn;
	key.DepthBias = mBias.mFactor != 0.0f || mBias.mUnits != 0.0f;
	key.StencilTest = mStencilTestOn;
	key.StencilPassOp = mStencilPassOp;
	key.ColorMask = mColorWriteMask;
	key.CullMode = mCulling;
	key.VertexFormat = vertexFormat;
	key.DrawType = dt;
	key.NumTextureLayers = std::max(mMaterial.mMaterial != nullptr ? mMaterial.mMaterial->NumLayers() : 0, 11);
	return key;
}

void VkRenderState::ApplyRenderPass(int dt)
{
	const VkPipelineKey key = PipelineKey(dt);

	const bool inRenderPass = mCommands != nullptr;
	if (!inRenderPass)
	{
		mCommands = fb->GetCommands()->GetDrawCommands();
		mScissorDirty = true;
		mViewportDirty = true;
		mStencilRefDirty = true;
		mBias.mChanged = true;
		BeginRenderPass(mCommands);
	}
	if (!inRenderPass || memcmp(&key, &mBoundPipelineKey, sizeof(key)) != 0)
	{
		mCommands->bindPipeline(VK_PIPELINE_BIND_POINT_GRAPHICS, mPassSetup->GetPipeline(key)->pipeline);
		mBoundPipelineKey = key;
	}
}

void VkRenderState::ApplyScissor()
{
	if (!mScissorDirty)
		return;
	VkRect2D scissor;
	if (mScissorWidth >= 0)
	{
		const int x0 = std::clamp(mScissorX, 0, mTarget.Width);
		const int y0 = std::clamp(mScissorY, 0, mTarget.Height);
		const int x1 = std::clamp(mScissorX + mScissorWidth, 0, mTarget.Width);
		const int y1 = std::clamp(mScissorY + mScissorHeight, 0, mTarget.Height);
		scissor.offset = {x0, mTarget.RowsTopDown ? mTarget.Height - std::max(y1, y0) : y0};
		scissor.extent = {uint32_t(std::max(x1 - x0, 0)), uint32_t(std::max(y1 - y0, 0))};
	}
	else
	{
		scissor.offset = {0, 0};
		scissor.extent = {uint32_t(mTarget.Width), uint32_t(mTarget.Height)};
	}
	mCommands->setScissor(0, 1, &scissor);
	mLastScissor = scissor;
	mScissorDirty = false;
}

void VkRenderState::ApplyViewport()
{
	if (!mViewportDirty)
		return;
	VkViewport viewport;
	if (mViewportWidth >= 0)
	{
		viewport.x = float(mViewportX);
		viewport.y = float(mViewportY);
		viewport.width = float(mViewportWidth);
		viewport.height = float(mViewportHeight);
	}
	else
	{
		viewport.x = 0.0f;
		viewport.y = 0.0f;
		viewport.width = float(mTarget.Width);
		viewport.height = float(mTarget.Height);
	}
	if (mTarget.RowsTopDown)
	{
		// Clip space's lower edge goes to the target's last row: the
		// picture comes out upright, as the present pass turns the
		// off-screen images over.
		viewport.y = float(mTarget.Height) - viewport.y;
		viewport.height = -viewport.height;
	}
	viewport.minDepth = mDepthMin;
	viewport.maxDepth = mDepthMax;
	mCommands->setViewport(0, 1, &viewport);
	mViewportDirty = false;
}

void VkRenderState::ApplyStencilRef()
{
	if (!mStencilRefDirty)
		return;
	mCommands->setStencilReference(VK_STENCIL_FRONT_AND_BACK, uint32_t(mStencilRefValue));
	mStencilRefDirty = false;
}

void VkRenderState::ApplyDepthBias()
{
	if (!mBias.mChanged)
		return;
	mCommands->setDepthBias(mBias.mUnits, 0.0f, mBias.mFactor);
	mBias.mChanged = false;
}

int VkRenderState::FogValue() const
{
	if (mFogEnabled == 2)
		return -3;
	if (mFogEnabled != 0)
		return (mFogColor.d & 0xffffff) == 0 ? int(gl_fogmode) : -int(gl_fogmode);
	return 0;
}

int VkRenderState::TextureModeWithFlags() const
{
	int flags = mTextureModeFlags;
	if (!SwitchIsOn(RSW_Brightmap))
		flags &= ~(TEXF_Brightmap | TEXF_Glowmap);
	if (mTextureClamp != 0)
		flags |= TEXF_ClampY;

	int mode = mTextureMode;
	FMaterial* material = mMaterial.mMaterial;
	if (mode == TM_NORMAL && material != nullptr && material->Source() != nullptr &&
		material->Source()->GetTexture() != nullptr && material->Source()->GetTexture()->isHardwareCanvas())
		mode = TM_OPAQUE;
	return mode | flags;
}

void VkRenderState::ApplyPushConstants()
{
	const int fogEnabled = FogValue();
	FMaterial* material = mMaterial.mMaterial;
	mPushData.uTextureMode = TextureModeWithFlags();
	mPushData.uLightDist = mLightParms[0];
	mPushData.uLightFactor = mLightParms[1];
	mPushData.uFogDensity = mLightParms[2];
	mPushData.uLightLevel = mLightParms[3];
	mPushData.uFogEnabled = fogEnabled;
	mPushData.uAlphaThreshold = mAlphaThreshold;
	mPushData.uClipSplit[0] = mClipSplit[0];
	mPushData.uClipSplit[1] = mClipSplit[1];
	mPushData.uLightIndex = mLightIndex;
	mPushData.uBoneIndexBase = mBoneIndexBase;
	mPushData.uDataIndex = int(mStreamWriter.DataIndex());
	if (material != nullptr && material->Source() != nullptr)
	{
		mPushData.uSpecularMaterial[0] = material->Source()->GetGlossiness();
		mPushData.uSpecularMaterial[1] = material->Source()->GetSpecularLevel();
	}

	VulkanPipelineLayout* layout = fb->GetRenderPassManager()->GetPipelineLayout(mBoundPipelineKey.NumTextureLayers);
	mCommands->pushConstants(layout->layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
		sizeof(PushConstantsRecord), &mPushData);
}

void VkRenderState::ApplyVertexBuffers()
{
	if (mVertexBuffer != nullptr &&
		(mVertexBuffer != mBoundVertexBuffer || mVertexOffsets[0] != mBoundVertexOffsets[0] ||
			mVertexOffsets[1] != mBoundVertexOffsets[1]))
	{
		VkHardwareVertexBuffer* buffer = VkVertexBuffer(mVertexBuffer);
		const size_t stride = fb->GetRenderPassManager()->GetVertexFormat(buffer->mVertexFormat)->Stride;
		const VkBuffer handles[] = {buffer->DeviceBuffer()->buffer, buffer->DeviceBuffer()->buffer};
		const VkDeviceSize offsets[] = {VkDeviceSize(mVertexOffsets[0]) * stride,
			VkDeviceSize(mVertexOffsets[1]) * stride};
		mCommands->bindVertexBuffers(0, 2, handles, offsets);
		mBoundVertexBuffer = mVertexBuffer;
		mBoundVertexOffsets[0] = mVertexOffsets[0];
		mBoundVertexOffsets[1] = mVertexOffsets[1];
	}

	if (mIndexBuffer != nullptr && mIndexBuffer != mBoundIndexBuffer)
	{
		mCommands->bindIndexBuffer(VkIndexBuffer(mIndexBuffer)->DeviceBuffer()->buffer, 0, VK_INDEX_TYPE_UINT32);
		mBoundIndexBuffer = mIndexBuffer;
	}
}

void VkRenderState::ApplyBufferSets()
{
	const uint32_t matrixOffset = mMatrixWriter.Offset();
	const uint32_t streamOffset = mStreamWriter.StreamDataOffset();
	if (mViewpointOffset == mBoundViewpointOffset && matrixOffset == mBoundMatrixOffset &&
		streamOffset == mBoundStreamOffset)
		return;

	VkDescriptorSetManager* descriptors = fb->GetDescriptorSetManager();
	VulkanPipelineLayout* layout = fb->GetRenderPassManager()->GetPipelineLayout(mBoundPipelineKey.NumTextureLayers);
	const uint32_t offsets[] = {mViewpointOffset, matrixOffset, streamOffset};
	mCommands->bindDescriptorSets(VK_PIPELINE_BIND_POINT_GRAPHICS, layout->layout, 0, 1,
		&descriptors->GetFixedDescriptorSet()->set, 0, nullptr);
	mCommands->bindDescriptorSets(VK_PIPELINE_BIND_POINT_GRAPHICS, layout->layout, 1, 1,
		&descriptors->GetHWBufferDescriptorSet()->set, 3, offsets);
	mBoundViewpointOffset = mViewpointOffset;
	mBoundMatrixOffset = matrixOffset;
	mBoundStreamOffset = streamOffset;
}

void VkRenderState::ApplyMaterial()
{
	if (!mMaterial.mChanged)
		return;

	// A camera texture on screen is rendered before the next frame shows it.
	FMaterial* material = mMaterial.mMaterial;
	FTexture* base = material != nullptr && material->Source() != nullptr ? material->Source()->GetTexture() : nullptr;
	if (base != nullptr && base->isHardwareCanvas())
		static_cast<FCanvasTexture*>(base)->needsUpdate = true;

	VkDescriptorSetManager* descriptors = fb->GetDescriptorSetManager();
	VulkanPipelineLayout* layout = fb->GetRenderPassManager()->GetPipelineLayout(mBoundPipelineKey.NumTextureLayers);
	// A material made while no Vulkan device was up (the start-up's stand-in
	// device makes plain ones) has no sets to give.
	auto* vkMaterial = dynamic_cast<VkMaterial*>(material);
	VulkanDescriptorSet* set = vkMaterial != nullptr ? vkMaterial->GetDescriptorSet(mMaterial)
													  : descriptors->GetNullTextureDescriptorSet();
	mCommands->bindDescriptorSets(VK_PIPELINE_BIND_POINT_GRAPHICS, layout->layout, 0, 1,
		&descriptors->GetFixedDescriptorSet()->set, 0, nullptr);
	mCommands->bindDescriptorSets(VK_PIPELINE_BIND_POINT_GRAPHICS, layout->layout, 2, 1, &set->set, 0, nullptr);
	mMaterial.mChanged = false;
}

void VkRenderState::BeginRenderPass(VulkanCommandBuffer* cmd)
{
	if (mTarget.Image == nullptr)
		VulkanError("Draw without a render target");

	VkRenderPassKey key;
	key.DepthStencil = mTarget.DepthStencilView != nullptr;
	key.Samples = mTarget.Samples;
	key.DrawBuffers = mTarget.DrawBufferCount;
	key.DrawBufferFormat = mTarget.Format;
	mPassSetup = fb->GetRenderPassManager()->GetRenderPass(key);

	auto& framebuffer = mTarget.Image->RSFramebuffers[key];
	if (!framebuffer)
	{
		FramebufferBuilder builder;
		builder.RenderPass(mPassSetup->GetRenderPass(0));
		builder.Size(mTarget.Width, mTarget.Height);
		builder.AddAttachment(mTarget.Image->View.get());
		// Further draw buffers are the scene's: its fog and its normals, in
		// the order the render pass gives them.
		if (mTarget.DrawBufferCount > 1)
		{
			VkRenderBuffers* buffers = fb->GetBuffers();
			builder.AddAttachment(buffers->SceneFog.View.get());
			if (mTarget.DrawBufferCount > 2)
				builder.AddAttachment(buffers->SceneNormal.View.get());
		}
		if (mTarget.DepthStencilView != nullptr)
			builder.AddAttachment(mTarget.DepthStencilView);
		builder.DebugName("VkRenderPassSetup.Framebuffer");
		framebuffer = builder.Create(fb->GetDevice());
	}

	if (mTarget.DepthStencilView == nullptr)
		mPendingClears &= ~(1 | 2);

	VkClearValue clearValues[4] = {};
	uint32_t clearCount = 0;
	for (int i = 0; i < 4; i++)
		clearValues[clearCount].color.float32[i] = fb->sceneClearColor[i] / 255.0f;
	clearCount++;
	for (int i = 1; i < mTarget.DrawBufferCount && i < 3; i++)
		clearValues[clearCount++].color = {{0.0f, 0.0f, 0.0f, 0.0f}};
	clearValues[clearCount].depthStencil = {1.0f, 0};
	clearCount++;

	VkRenderPassBeginInfo begin = {};
	begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
	begin.renderPass = mPassSetup->GetRenderPass(mPendingClears)->renderPass;
	begin.framebuffer = framebuffer->framebuffer;
	begin.renderArea.extent = {uint32_t(mTarget.Width), uint32_t(mTarget.Height)};
	begin.clearValueCount = clearCount;
	begin.pClearValues = clearValues;
	cmd->beginRenderPass(&begin, VK_SUBPASS_CONTENTS_INLINE);

	mMaterial.mChanged = true;
	mPendingClears = 0;
}

void VkRenderState::BeginFrame()
{
	mMaterial.Reset();
	mAppliesSinceSubmit = 0;
}

void VkRenderState::EndRenderPass()
{
	if (mCommands == nullptr)
		return;
	mCommands->endRenderPass();
	mCommands = nullptr;
	mBoundPipelineKey = VkPipelineKey();
	mBoundViewpointOffset = 0xffffffff;
	mBoundVertexBuffer = nullptr;
	mBoundIndexBuffer = nullptr;
}

void VkRenderState::EndFrame()
{
	mMatrixWriter.Reset();
	mStreamWriter.Reset();
}

void VkRenderState::Bind(int bindingpoint, uint32_t offset)
{
	if (bindingpoint == 3)
	{
		mViewpointOffset = offset;
		mNeedsApply = true;
	}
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
