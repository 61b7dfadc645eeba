#include "render/vulkan/postprocess.h"

#include <algorithm>

#include "console/cvars.h"
#include "draw2d/video.h"
#include "render/postprocess/framework.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/present_grading.h"
#include "render/scene/shadow_map.h"
#include "render/scene/stereo_modes.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/hardware_buffers.h"
#include "render/vulkan/presentation.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/shader_manager.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"

PPPresentUniforms VkPresentUniforms(const IntRect& screenViewport, int bufferWidth, int bufferHeight, bool applyGamma,
	bool screenshot, bool hdrSwapChain)
{
	PPPresentUniforms values = PresentGrading(applyGamma);
	// The picture's top row is the first of the pipeline image; the swap
	// chain wants it last, as the engine's other backend draws it.
	values.UVScale[0] = bufferWidth > 0 ? float(screenViewport.width) / float(bufferWidth) : 1.0f;
	values.UVScale[1] = bufferHeight > 0 ? float(screenViewport.height) / float(bufferHeight) : 1.0f;
	if (!screenshot)
	{
		values.UVScale[1] = -values.UVScale[1];
		values.UVOffset[1] = 1.0f;
	}
	values.HdrMode = applyGamma && !screenshot && hdrSwapChain ? 1 : 0;
	return values;
}

/////////////////////////////////////////////////////////////////////////////

VkPPRenderState::VkPPRenderState(VulkanRenderDevice* fb) : fb(fb)
{
}

void VkPPRenderState::PushGroup(const FString& name)
{
	fb->GetCommands()->PushGroup(name);
}

void VkPPRenderState::PopGroup()
{
	fb->GetCommands()->PopGroup();
}

void VkPPRenderState::Draw()
{
	fb->GetRenderState()->EndRenderPass();

	VkRenderBuffers* buffers = fb->GetBuffers();
	VkPPRenderPassKey key;
	key.Shader = fb->GetShaderManager()->GetVkShader(Shader);
	key.UniformsSize = int(Uniforms.Size());
	key.InputTextures = int(Textures.Size());
	key.BlendStyle = BlendMode;
	switch (Output.Type)
	{
	case PPTextureType::ShadowMap:
		key.OutputFormat = VK_FORMAT_R32_SFLOAT;
		break;
	case PPTextureType::SwapChain:
		key.OutputFormat = fb->GetFramebufferManager()->SwapChain->Format.format;
		break;
	case PPTextureType::PPTexture:
		key.OutputFormat = fb->GetTextureManager()->GetTextureFormat(Output.Texture);
		break;
	default:
		key.OutputFormat = VK_FORMAT_R16G16B16A16_SFLOAT;
		break;
	}
	key.SwapChain = Output.Type == PPTextureType::SwapChain;
	key.ShadowMapBuffers = ShadowMapBuffers;
	if (Output.Type == PPTextureType::SceneColor)
	{
		key.StencilTest = 1;
		key.Samples = buffers->mSamples;
	}
	else
	{
		key.StencilTest = 0;
		key.Samples = VK_SAMPLE_COUNT_1_BIT;
	}

	VkPPRenderPassSetup* passSetup = fb->GetRenderPassManager()->GetPPRenderPass(key);
	VulkanDescriptorSet* input = fb->GetDescriptorSetManager()->GetInput(passSetup, Textures, ShadowMapBuffers);
	int framebufferWidth = 0;
	int framebufferHeight = 0;
	VulkanFramebuffer* output = buffers->GetOutput(passSetup, Output, WhichDepthStencil(key.StencilTest),
		framebufferWidth, framebufferHeight);

	RenderScreenQuad(passSetup, input, output, framebufferWidth, framebufferHeight, Viewport.left, Viewport.top,
		Viewport.width, Viewport.height, Uniforms.Data(), Uniforms.Size(), key.StencilTest == 1);

	if (Output.Type == PPTextureType::NextPipelineTexture)
	{
		VkPostprocess* postprocess = fb->GetPostprocess();
		postprocess->mCurrentPipelineImage = (postprocess->mCurrentPipelineImage + 1) % 2;
	}
}

void VkPPRenderState::RenderScreenQuad(VkPPRenderPassSetup* passSetup, VulkanDescriptorSet* descriptorSet,
	VulkanFramebuffer* framebuffer, int framebufferWidth, int framebufferHeight, int x, int y, int width, int height,
	const void* pushConstants, uint32_t pushConstantsSize, bool stencilTest)
{
	VulkanCommandBuffer* cmdbuffer = fb->GetCommands()->GetDrawCommands();

	VkClearValue clear = {};
	clear.color.float32[3] = 1.0f;
	VkRenderPassBeginInfo begin = {};
	begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
	begin.renderPass = passSetup->RenderPass->renderPass;
	begin.framebuffer = framebuffer->framebuffer;
	begin.renderArea.extent.width = uint32_t(framebufferWidth);
	begin.renderArea.extent.height = uint32_t(framebufferHeight);
	begin.clearValueCount = 1;
	begin.pClearValues = &clear;
	cmdbuffer->beginRenderPass(&begin, VK_SUBPASS_CONTENTS_INLINE);

	cmdbuffer->bindPipeline(VK_PIPELINE_BIND_POINT_GRAPHICS, passSetup->Pipeline->pipeline);
	cmdbuffer->bindDescriptorSets(VK_PIPELINE_BIND_POINT_GRAPHICS, passSetup->PipelineLayout->layout, 0, 1,
		&descriptorSet->set, 0, nullptr);
	auto* vertices = static_cast<VkHardwareVertexBuffer*>(fb->flatVertices->GetBufferObjects());
	const VkBuffer vertexBuffer = vertices->DeviceBuffer()->buffer;
	const VkDeviceSize offset = 0;
	cmdbuffer->bindVertexBuffers(0, 1, &vertexBuffer, &offset);

	VkViewport viewport = {};
	viewport.x = float(x);
	viewport.y = float(y);
	viewport.width = float(width);
	viewport.height = float(height);
	viewport.minDepth = 0.0f;
	viewport.maxDepth = 1.0f;
	cmdbuffer->setViewport(0, 1, &viewport);

	VkRect2D scissor = {};
	scissor.extent.width = uint32_t(framebufferWidth);
	scissor.extent.height = uint32_t(framebufferHeight);
	cmdbuffer->setScissor(0, 1, &scissor);

	if (stencilTest)
		cmdbuffer->setStencilReference(VK_STENCIL_FRONT_AND_BACK, uint32_t(fb->stencilValue));
	if (pushConstantsSize > 0)
		cmdbuffer->pushConstants(passSetup->PipelineLayout->layout, VK_SHADER_STAGE_FRAGMENT_BIT, 0,
			pushConstantsSize, pushConstants);

	// The flat vertex buffer's triangle that alone covers the clip square.
	cmdbuffer->draw(3, 1, FFlatVertexBuffer::PRESENT3D_INDEX, 0);
	cmdbuffer->endRenderPass();
}

/////////////////////////////////////////////////////////////////////////////

VkPostprocess::VkPostprocess(VulkanRenderDevice* fb)
	: fb(fb), mPictureShader("shaders/pp/present.fp", "#define PICTURE\n", PPPresentUniforms::Fields()),
	  mPalettedPictureShader("shaders/pp/present.fp", "#define PICTURE\n#define PALETTED\n", PPPresentUniforms::Fields())
{
}

VkPostprocess::~VkPostprocess() = default;

void VkPostprocess::SetActiveRenderTarget()
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	VkTextureImage* image = &buffers->PipelineImage[mCurrentPipelineImage];
	VkImageTransition()
		.AddImage(image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, false)
		.AddImage(&buffers->PipelineDepthStencil, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, false)
		.Execute(fb->GetCommands()->GetDrawCommands());
	fb->GetRenderState()->SetRenderTarget(image, buffers->PipelineDepthStencil.View.get(), buffers->GetWidth(),
		buffers->GetHeight(), VK_FORMAT_R16G16B16A16_SFLOAT, VK_SAMPLE_COUNT_1_BIT);
}

void VkPostprocess::PostProcessScene(int fixedcm, float flash, const std::function<void()>& afterBloom)
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	const int sceneWidth = buffers->GetSceneWidth();
	const int sceneHeight = buffers->GetSceneHeight();

	VkPPRenderState renderstate(fb);
	postprocessEffects.Pass1(&renderstate, fixedcm, sceneWidth, sceneHeight);
	SetActiveRenderTarget();
	if (afterBloom)
		afterBloom();
	postprocessEffects.Pass2(&renderstate, fixedcm, flash, sceneWidth, sceneHeight);
}

void VkPostprocess::BlitSceneToPostprocess()
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	mCurrentPipelineImage = 0;
	// Already there: the scene's pass stays open for what the frame draws
	// into the image next.
	if (buffers->SceneInPipeline())
		return;

	fb->GetRenderState()->EndRenderPass();
	VulkanCommandBuffer* cmdbuffer = fb->GetCommands()->GetDrawCommands();
	VkTextureImage* target = &buffers->PipelineImage[mCurrentPipelineImage];
	VkImageTransition()
		.AddImage(&buffers->SceneColor, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false)
		.AddImage(target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true)
		.Execute(cmdbuffer);

	VulkanImage* source = buffers->SceneColor.Image.get();
	if (buffers->mSamples != VK_SAMPLE_COUNT_1_BIT)
	{
		VkImageResolve resolve = {};
		resolve.srcSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		resolve.srcSubresource.layerCount = 1;
		resolve.dstSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		resolve.dstSubresource.layerCount = 1;
		resolve.extent = {uint32_t(source->width), uint32_t(source->height), 1};
		cmdbuffer->resolveImage(source->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target->Image->image,
			VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &resolve);
		SceneResolves++;
	}
	else
	{
		VkImageBlit blit = {};
		blit.srcOffsets[1] = {source->width, source->height, 1};
		blit.srcSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		blit.srcSubresource.layerCount = 1;
		blit.dstOffsets[1] = {source->width, source->height, 1};
		blit.dstSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		blit.dstSubresource.layerCount = 1;
		cmdbuffer->blitImage(source->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target->Image->image,
			VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_NEAREST);
		SceneBlits++;
	}
}

void VkPostprocess::ImageTransitionScene(bool undefinedSrcLayout)
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	VkImageTransition()
		.AddImage(buffers->SceneColorImage(), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, undefinedSrcLayout)
		.AddImage(&buffers->SceneFog, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, undefinedSrcLayout)
		.AddImage(&buffers->SceneNormal, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, undefinedSrcLayout)
		.AddImage(buffers->SceneDepthStencilImage(), VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, undefinedSrcLayout)
		.Execute(fb->GetCommands()->GetDrawCommands());
}

void VkPostprocess::BlitCurrentToImage(VkTextureImage* dstimage, VkImageLayout finalLayout)
{
	fb->GetRenderState()->EndRenderPass();

	VkTextureImage* srcimage = &fb->GetBuffers()->PipelineImage[mCurrentPipelineImage];
	VulkanCommandBuffer* cmdbuffer = fb->GetCommands()->GetDrawCommands();

	VkImageTransition()
		.AddImage(srcimage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false)
		.AddImage(dstimage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true)
		.Execute(cmdbuffer);

	VkImageBlit blit = {};
	blit.srcOffsets[1] = {srcimage->Image->width, srcimage->Image->height, 1};
	blit.srcSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	blit.srcSubresource.layerCount = 1;
	blit.dstOffsets[1] = {dstimage->Image->width, dstimage->Image->height, 1};
	blit.dstSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	blit.dstSubresource.layerCount = 1;
	cmdbuffer->blitImage(srcimage->Image->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dstimage->Image->image,
		VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_NEAREST);

	VkImageTransition().AddImage(dstimage, finalLayout, false).Execute(cmdbuffer);
}

VulkanRenderPass* VkPostprocess::ClearOnlyRenderPass(VkFormat format)
{
	if (!mClearOnlyRenderPass || mClearOnlyFormat != format)
	{
		mClearOnlyRenderPass = RenderPassBuilder()
			.AddAttachment(format, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_ATTACHMENT_STORE_OP_STORE,
				VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR)
			.AddSubpass()
			.AddSubpassColorAttachmentRef(0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL)
			.AddExternalSubpassDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
				VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT)
			.DebugName("VkPostprocess.ClearOnlyRenderPass")
			.Create(fb->GetDevice());
		mClearOnlyFormat = format;
	}
	return mClearOnlyRenderPass.get();
}

void VkPostprocess::DrawPresentTexture(const IntRect& box, bool applyGamma, bool screenshot)
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	VkFramebufferManager* framebuffers = fb->GetFramebufferManager();
	if (!buffers->HasImages())
	{
		// No frame has had an output of any size yet (the window started
		// minimised): nothing to show, but the acquired image must still
		// reach the layout it is presented in.
		if (screenshot || framebuffers->AcquiredImageIndex < 0)
			return;
		VulkanSwapChain* swapChain = framebuffers->SwapChain.get();
		const int index = framebuffers->AcquiredImageIndex;
		VulkanRenderPass* renderPass = ClearOnlyRenderPass(swapChain->Format.format);
		std::unique_ptr<VulkanFramebuffer>& framebuffer = framebuffers->PresentFramebuffers[index];
		framebuffer = FramebufferBuilder()
			.RenderPass(renderPass)
			.AddAttachment(swapChain->Views[size_t(index)].get())
			.Size(int(swapChain->ActualExtent.width), int(swapChain->ActualExtent.height))
			.DebugName("PresentFramebuffer")
			.Create(fb->GetDevice());
		VkClearValue clear = {};
		clear.color.float32[3] = 1.0f;
		VkRenderPassBeginInfo begin = {};
		begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
		begin.renderPass = renderPass->renderPass;
		begin.framebuffer = framebuffer->framebuffer;
		begin.renderArea.extent = swapChain->ActualExtent;
		begin.clearValueCount = 1;
		begin.pClearValues = &clear;
		VulkanCommandBuffer* commands = fb->GetCommands()->GetDrawCommands();
		commands->beginRenderPass(&begin, VK_SUBPASS_CONTENTS_INLINE);
		commands->endRenderPass();
		// Made for this pass only: the present pass proper makes its own.
		fb->GetCommands()->DrawDeleteList()->Add(std::move(framebuffer));
		framebuffers->PresentFramebuffers.erase(index);
		return;
	}

	VkPPRenderState renderstate(fb);
	if (!screenshot)
		postprocessEffects.customShaders.Run(&renderstate, "screen");

	const bool hdrSwapChain =
		framebuffers->SwapChain->Format.colorSpace == VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT;
	const PPPresentUniforms uniforms = VkPresentUniforms(fb->screenViewport, buffers->GetWidth(),
		buffers->GetHeight(), applyGamma, screenshot, hdrSwapChain);

	renderstate.Reset();
	renderstate.Shader = &postprocessEffects.present.Present;
	renderstate.SetUniforms(uniforms);
	renderstate.Viewport = box;
	renderstate.SetInput(0, PPTextureType::CurrentPipelineTexture,
		ViewportLinearScale() ? PPFilterMode::Linear : PPFilterMode::Nearest, PPWrapMode::Clamp);
	renderstate.SetInputTexture(1, &postprocessEffects.present.Dither, PPFilterMode::Nearest, PPWrapMode::Repeat);
	renderstate.SetOutput(screenshot ? PPTextureType::NextPipelineTexture : PPTextureType::SwapChain);
	renderstate.SetNoBlend();
	renderstate.ShadowMapBuffers = false;
	renderstate.Draw();
}

bool VkPostprocess::CanDrawTwoDToOutput()
{
	VkFramebufferManager* framebuffers = fb->GetFramebufferManager();
	VulkanSwapChain* swapChain = framebuffers->SwapChain.get();
	const IntRect& box = fb->outputLetterbox;
	// The present pass writes its values into the swap chain's format as
	// they are; an sRGB format would blend the 2D layer in linear light,
	// a wider one keep what the pipeline image rounds.
	const VkFormat format = swapChain->Format.format;
	const bool eightBitUnorm = format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_R8G8B8A8_UNORM ||
		format == VK_FORMAT_A8B8G8R8_UNORM_PACK32;
	// A swap chain made for another size is made again when the frame
	// acquires its image, which takes the full way this once.
	const bool sameSize = !swapChain->Lost && int(swapChain->ActualExtent.width) == box.width &&
		int(swapChain->ActualExtent.height) == box.height && fb->GetClientWidth() == box.width &&
		fb->GetClientHeight() == box.height;
	// Turning the 2D layer over takes a viewport of negative height.
	const bool flips = fb->GetDevice()->Instance->ApiVersion >= VK_API_VERSION_1_1 &&
		fb->GetDevice()->PhysicalDevice.Properties.Core.apiVersion >= VK_API_VERSION_1_1;
	// What was drawn straight into the image is blitted into the pipeline
	// image for the steps that read it.
	VkFormatProperties properties = {};
	vkGetPhysicalDeviceFormatProperties(fb->GetDevice()->PhysicalDevice.Device, format, &properties);
	const bool readable = (swapChain->ImageUsage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0 &&
		(properties.optimalTilingFeatures & VK_FORMAT_FEATURE_BLIT_SRC_BIT) != 0;
	VkRenderBuffers* buffers = fb->GetBuffers();
	return fb->UsesScreenBuffers() && buffers->HasImages() && buffers->GetWidth() == box.width &&
		buffers->GetHeight() == box.height && eightBitUnorm &&
		swapChain->Format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR && sameSize && readable && flips &&
		PictureNeedsNoPresentPass(fb->screenViewport, box);
}

void VkPostprocess::SetOutputRenderTarget(VkTextureImage* output)
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	VkImageTransition()
		.AddImage(output, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, false)
		.AddImage(&buffers->PipelineDepthStencil, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, false)
		.Execute(fb->GetCommands()->GetDrawCommands());
	fb->GetRenderState()->SetRenderTarget(output, buffers->PipelineDepthStencil.View.get(), output->Image->width,
		output->Image->height, fb->GetFramebufferManager()->SwapChain->Format.format, VK_SAMPLE_COUNT_1_BIT, true);
}

void VkPostprocess::DrawSoftwarePicture(VkTextureImage* picture, VkTextureImage* palette, VkTextureImage* output)
{
	fb->GetRenderState()->EndRenderPass();

	VkPPRenderPassKey key;
	key.Shader = fb->GetShaderManager()->GetVkShader(palette != nullptr ? &mPalettedPictureShader : &mPictureShader);
	key.UniformsSize = int(sizeof(PPPresentUniforms));
	// Bindings 0 to 2, as the program declares them: the picture, the
	// dither's place (the copy reads no dither) and the palette.
	key.InputTextures = 3;
	key.BlendStyle = PPBlendNone;
	key.OutputFormat = fb->GetFramebufferManager()->SwapChain->Format.format;
	key.Samples = VK_SAMPLE_COUNT_1_BIT;
	VkPPRenderPassSetup* passSetup = fb->GetRenderPassManager()->GetPPRenderPass(key);

	VkTextureImage* inputs[3] = {picture, picture, palette != nullptr ? palette : picture};
	VulkanDescriptorSet* input = fb->GetDescriptorSetManager()->GetImageInput(passSetup, inputs, 3);

	VkImageTransition()
		.AddImage(output, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, false)
		.Execute(fb->GetCommands()->GetDrawCommands());
	if (!output->PPFramebuffer)
	{
		output->PPFramebuffer = FramebufferBuilder()
			.RenderPass(passSetup->RenderPass.get())
			.Size(output->Image->width, output->Image->height)
			.AddAttachment(output->View.get())
			.DebugName("SoftwarePictureFramebuffer")
			.Create(fb->GetDevice());
	}

	const PPPresentUniforms uniforms = PresentGrading(false);
	VkPPRenderState renderstate(fb);
	renderstate.RenderScreenQuad(passSetup, input, output->PPFramebuffer.get(), output->Image->width,
		output->Image->height, 0, 0, output->Image->width, output->Image->height, &uniforms, sizeof(uniforms), false);
}

void VkPostprocess::CopyToPipeline(VkTextureImage* source)
{
	fb->GetRenderState()->EndRenderPass();

	VkTextureImage* target = &fb->GetBuffers()->PipelineImage[mCurrentPipelineImage];
	VulkanCommandBuffer* cmdbuffer = fb->GetCommands()->GetDrawCommands();
	VkImageTransition()
		.AddImage(source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false)
		.AddImage(target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true)
		.Execute(cmdbuffer);

	const int width = std::min(source->Image->width, target->Image->width);
	const int height = std::min(source->Image->height, target->Image->height);
	VkImageBlit blit = {};
	blit.srcOffsets[0] = {0, height, 0};
	blit.srcOffsets[1] = {width, 0, 1};
	blit.srcSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	blit.srcSubresource.layerCount = 1;
	blit.dstOffsets[1] = {width, height, 1};
	blit.dstSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	blit.dstSubresource.layerCount = 1;
	cmdbuffer->blitImage(source->Image->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target->Image->image,
		VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_NEAREST);
}

void VkPostprocess::AmbientOccludeScene(float m5)
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	VkPPRenderState renderstate(fb);
	postprocessEffects.ssao.Render(&renderstate, m5, buffers->GetSceneWidth(), buffers->GetSceneHeight());
	ImageTransitionScene(false);
}

void VkPostprocess::BlurScene(float amount)
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	VkPPRenderState renderstate(fb);
	const VRMode* vrmode = VRMode::GetVRMode(true);
	for (int eye = 0; eye < vrmode->eyeCount; eye++)
		postprocessEffects.bloom.RenderBlur(&renderstate, buffers->GetSceneWidth(), buffers->GetSceneHeight(), amount);
}

void VkPostprocess::ClearTonemapPalette()
{
	postprocessEffects.tonemap.ClearPaletteTexture();
}

void VkPostprocess::UpdateShadowMap()
{
	if (fb->shadowMap == nullptr || !fb->shadowMap->PerformUpdate())
		return;

	VkPPRenderState renderstate(fb);
	postprocessEffects.shadowmap.Update(&renderstate);

	VkImageTransition()
		.AddImage(&fb->GetTextureManager()->Shadowmap, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false)
		.Execute(fb->GetCommands()->GetDrawCommands());

	IShadowMap::updateCycles.Unclock();
}
