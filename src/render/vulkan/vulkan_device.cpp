#include "render/vulkan/vulkan_device.h"

#include <algorithm>

#include "console/dispatch.h"
#include "console/cvars.h"
#include "draw2d/bone_buffer.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_time_split.h"
#include "draw2d/video.h"
#include "platform/system_services.h"
#include "render/postprocess/resources.h"
#include "render/scene/draw_2d.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_buffers.h"
#include "render/scene/shadow_map.h"
#include "render/scene/sky_vertex_buffer.h"
#include "render/scene/viewpoint_buffer.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/hardware_buffers.h"
#include "render/vulkan/hardware_texture.h"
#include "render/vulkan/material.h"
#include "render/vulkan/postprocess.h"
#include "render/vulkan/presentation.h"
#include "render/vulkan/raytrace.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/shader_manager.h"
#include "render/vulkan/spirv_cache.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "textures/material.h"
#include "textures/png_file.h"
#include "textures/textures.h"
#include "utility/printf.h"

CVAR(Int, vk_submit_size, 1000, 0)
CVAR(Bool, vk_raytrace, false, Archived | GlobalSection)
CUSTOM_CVAR(Bool, vk_debug, false, Archived | GlobalSection | NoInitialCallback)
{
	Printf("This won't take effect until Velmor is restarted.\n");
}
CUSTOM_CVAR(Int, vk_device, 0, Archived | GlobalSection | NoInitialCallback)
{
	Printf("This won't take effect until Velmor is restarted.\n");
}
CVAR(Bool, vk_hdr, false, Archived | GlobalSection)
CVAR(Bool, vk_exclusivefullscreen, false, Archived | GlobalSection)

std::vector<VulkanCompatibleDeviceName> CompatibleDeviceList;

CCMD(vk_listdevices)
{
	for (size_t i = 0; i < CompatibleDeviceList.size(); i++)
		Printf("#%d - %s\n", int(i), CompatibleDeviceList[i].deviceName.c_str());
}

namespace
{

DFrameBuffer* NewRenderDevice(bool fullscreen, std::shared_ptr<VulkanSurface> surface)
{
	return new VulkanRenderDevice(nullptr, fullscreen, std::move(surface));
}

bool StartupLogPrinted = false;

FString VersionText(uint32_t version)
{
	FString text;
	text.Format("%d.%d.%d", int(version >> 22), int((version >> 12) & 0x3FF), int(version & 0xFFF));
	return text;
}

const char* VendorName(uint32_t vendorID)
{
	switch (vendorID)
	{
	case 0x1002:
		return "ATI Technologies Inc.";
	case 0x8086:
		return "Intel";
	case 0x10DE:
		return "NVIDIA Corporation";
	default:
		return "Unknown";
	}
}

// The images of the software renderer's picture and, for an 8-bit one, of
// its palette; false when one is missing or the picture is not of the
// letterbox's size.
bool SoftwarePictureImages(FGameTexture* picture, bool paletted, const IntRect& box, VkTextureImage*& image,
	VkTextureImage*& palette)
{
	FMaterial* material = FMaterial::ValidateTexture(picture, 0, true);
	if (material == nullptr || (paletted && material->NumLayers() < 2) || picture->GetTexelWidth() != box.width ||
		picture->GetTexelHeight() != box.height)
		return false;
	const auto layerImage = [material](int index) -> VkTextureImage* {
		MaterialLayerInfo* layer = nullptr;
		auto* texture = static_cast<VkHardwareTexture*>(material->GetLayer(index, 0, &layer));
		if (texture == nullptr || layer == nullptr || layer->LayerTex == nullptr)
			return nullptr;
		VkTextureImage* result = texture->GetImage(layer->LayerTex, 0, layer->ScaleFlags);
		return result->Image && result->View ? result : nullptr;
	};
	image = layerImage(0);
	palette = paletted ? layerImage(1) : nullptr;
	return image != nullptr && image->Image->width == box.width && image->Image->height == box.height &&
		(!paletted || palette != nullptr);
}

} // namespace

DFrameBuffer* (*CreateVulkanDevice)(bool fullscreen, std::shared_ptr<VulkanSurface> surface) = NewRenderDevice;

DFrameBuffer* CreateVulkanFrameBuffer(bool fullscreen)
{
	unsigned count = 64;
	const char* names[64];
	if (!I_GetVulkanPlatformExtensions(&count, names))
		VulkanError("I_GetVulkanPlatformExtensions failed");
	VulkanInstanceBuilder builder;
	builder.DebugLayer(vk_debug);
	for (unsigned i = 0; i < count; i++)
		builder.RequireExtension(names[i]);
	std::shared_ptr<VulkanInstance> instance = builder.Create();
	uint64_t handle = 0;
	if (!I_CreateVulkanSurface(instance->Instance, &handle))
		VulkanError("I_CreateVulkanSurface failed");
	return CreateVulkanDevice(fullscreen, std::make_shared<VulkanSurface>(instance, VkSurfaceKHR(handle)));
}

VulkanRenderDevice::VulkanRenderDevice(void* hMonitor, bool fullscreen, std::shared_ptr<VulkanSurface> surface)
	: SystemBaseFrameBuffer(hMonitor, fullscreen)
{
	VulkanDeviceBuilder builder;
	builder.OptionalRayQuery();
	builder.Surface(surface);
	builder.SelectDevice(vk_device);
	CompatibleDeviceList.clear();
	for (const VulkanCompatibleDevice& device : builder.FindDevices(surface->Instance))
		CompatibleDeviceList.push_back({device.Device->Properties.Core.deviceName});
	mDevice = builder.Create(surface->Instance);
}

VulkanRenderDevice::~VulkanRenderDevice()
{
	vkDeviceWaitIdle(mDevice->Device);
	// The effects' shaders and textures outlive any device; what this one
	// made for them goes with it, so that the next device makes its own.
	PPResource::ReleaseAllBackends();

	DeleteSceneBuffers(*this);
	if (shadowMap != nullptr)
		shadowMap->Reset();

	if (mDescriptorSetManager)
		mDescriptorSetManager->Deinit();
	if (mTextureManager)
		mTextureManager->Deinit();
	if (mBufferManager)
		mBufferManager->Deinit();
	if (mShaderManager)
		mShaderManager->Deinit();

	if (mCommandBufferManager)
		mCommandBufferManager->DeleteFrameObjects(false);

	// The rest in the reverse order of the members, as their destructors
	// would; spelt out because the render state and the managers hold
	// back-pointers into each other until they go.
	mRenderState.reset();
	mRaytrace.reset();
	mRenderPassManager.reset();
	mDescriptorSetManager.reset();
	mPostprocess.reset();
	mSaveBuffers.reset();
	mScreenBuffers.reset();
	mShaderManager.reset();
	mFramebufferManager.reset();
	mTextureManager.reset();
	mSamplerManager.reset();
	mBufferManager.reset();
	mCommandBufferManager.reset();
	mDevice.reset();
}

void VulkanRenderDevice::InitializeState()
{
	if (!StartupLogPrinted)
	{
		PrintStartupLog();
		StartupLogPrinted = true;
	}

	const VkPhysicalDeviceProperties& properties = mDevice->PhysicalDevice.Properties.Core;
	vendorString = VendorName(properties.vendorID);
	capabilityFlags = 4 | 8;
	shaderLanguageVersion = 4.50f;
	uniformBufferAlignment = unsigned(properties.limits.minUniformBufferOffsetAlignment);
	maxUniformBlockSize = properties.limits.maxUniformBufferRange;

	mCommandBufferManager = std::make_unique<VkCommandBufferManager>(this);
	mSamplerManager = std::make_unique<VkSamplerManager>(this);
	mTextureManager = std::make_unique<VkTextureManager>(this);
	mFramebufferManager = std::make_unique<VkFramebufferManager>(this);
	mBufferManager = std::make_unique<VkBufferManager>(this);
	mBufferManager->Init();
	mScreenBuffers = std::make_unique<VkRenderBuffers>(this);
	mSaveBuffers = std::make_unique<VkRenderBuffers>(this);
	mActiveRenderBuffers = mScreenBuffers.get();
	mPostprocess = std::make_unique<VkPostprocess>(this);
	mDescriptorSetManager = std::make_unique<VkDescriptorSetManager>(this);
	mRenderPassManager = std::make_unique<VkRenderPassManager>(this);
	mRaytrace = std::make_unique<VkRaytrace>(this);

	CreateSceneBuffers(*this, 1);

	mShaderManager = std::make_unique<VkShaderManager>(this);
	mDescriptorSetManager->Init();

	mRenderState.reset();
	mRenderState = std::make_unique<VkRenderStateMolten>(this);
}

void VulkanRenderDevice::PrintStartupLog()
{
	const VkPhysicalDeviceProperties& props = mDevice->PhysicalDevice.Properties.Core;

	FString deviceType;
	switch (props.deviceType)
	{
	case VK_PHYSICAL_DEVICE_TYPE_OTHER:
		deviceType = "other";
		break;
	case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
		deviceType = "integrated gpu";
		break;
	case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
		deviceType = "discrete gpu";
		break;
	case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
		deviceType = "virtual gpu";
		break;
	case VK_PHYSICAL_DEVICE_TYPE_CPU:
		deviceType = "cpu";
		break;
	default:
		deviceType.Format("%d", int(props.deviceType));
		break;
	}

	const FString apiVersion = VersionText(props.apiVersion);
	const FString driverVersion = VersionText(props.driverVersion);

	Printf("Vulkan device: \x1cI%s\n", props.deviceName);
	Printf("Vulkan device type: %s\n", deviceType.GetChars());
	Printf("Vulkan version: %s (api) %s (driver)\n", apiVersion.GetChars(), driverVersion.GetChars());
	if (props.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU)
		Printf("The renderer runs on the CPU: textures are filtered without anisotropy.\n");

	Printf(PRINT_LOG, "Vulkan extensions:");
	for (const VkExtensionProperties& extension : mDevice->PhysicalDevice.Extensions)
		Printf(PRINT_LOG, " %s", extension.extensionName);
	Printf(PRINT_LOG, "\n");

	const VkPhysicalDeviceLimits& limits = props.limits;
	Printf("Max. texture size: %d\n", int(limits.maxImageDimension2D));
	Printf("Max. uniform buffer range: %d\n", int(limits.maxUniformBufferRange));
	Printf("Min. uniform buffer offset alignment: %llu\n",
		static_cast<unsigned long long>(limits.minUniformBufferOffsetAlignment));
}

int VulkanRenderDevice::CpuRasterizerThreads()
{
	const bool cpu = mDevice->PhysicalDevice.Properties.Core.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
	return cpu ? I_GetCpuRasterizerThreadCount() : 0;
}

bool VulkanRenderDevice::RaytracingEnabled()
{
	return vk_raytrace && mDevice->SupportsExtension("VK_KHR_ray_query");
}

bool VulkanRenderDevice::CompileNextShader()
{
	return mShaderManager->CompileNextShader();
}

void VulkanRenderDevice::Update()
{
	twoDTime.Reset();
	finish3DTime.Reset();
	finish3DTime.Clock();
	// The 2D pass, the submission and the wait for the device; the present
	// inside it takes its own share.
	FFramePartScope backEnd(EFramePart::BackEnd);

	// A setting changed since the picture went into the swap chain image
	// needs the full way; the picture is taken along.
	if (mOnePassFrame && !mPostprocess->CanDrawTwoDToOutput())
		LeaveOnePassFrame();
	// Until an output of some size has been seen (a window that starts
	// minimised) there is no picture to draw the 2D layer into.
	if (mActiveRenderBuffers->HasImages())
	{
		SetActiveRenderTarget();
		Draw2D();
	}
	if (drawer2D != nullptr)
		drawer2D->Clear();

	mRenderState->EndRenderPass();
	mRenderState->EndFrame();

	finish3DTime.Unclock();

	mCommandBufferManager->WaitForCommands(true, false);
	mCommandBufferManager->UpdateGpuStats();
	// The programs this frame compiled first are kept now rather than only
	// at the device's end, which a run that is killed never reaches; a frame
	// that compiled none writes nothing.
	mShaderManager->SpirvCache().Save();
	mLastFrameOnePass = mOnePassFrame;
	mOnePassFrame = false;

	DFrameBuffer::Update();
}

void VulkanRenderDevice::BeginFrame()
{
	// A frame that never ended leaves its image to the next frame's present
	// pass.
	mOnePassFrame = false;
	SetViewportRects(nullptr);
	viewpoints->Clear();
	mCommandBufferManager->BeginFrame();
	mTextureManager->BeginFrame();
	mScreenBuffers->BeginFrame(screenViewport.width, screenViewport.height, sceneViewport.width,
		sceneViewport.height);
	mSaveBuffers->BeginFrame(216, 162, 216, 162);
	mRenderState->BeginFrame();
	mDescriptorSetManager->BeginFrame();
}

IVertexBuffer* VulkanRenderDevice::CreateVertexBuffer()
{
	return mBufferManager->CreateVertexBuffer();
}

IIndexBuffer* VulkanRenderDevice::CreateIndexBuffer()
{
	return mBufferManager->CreateIndexBuffer();
}

IDataBuffer* VulkanRenderDevice::CreateDataBuffer(int bindingpoint, bool ssbo, bool needsresize)
{
	return mBufferManager->CreateDataBuffer(bindingpoint, ssbo, needsresize);
}

IHardwareTexture* VulkanRenderDevice::CreateHardwareTexture(int numchannels)
{
	return new VkHardwareTexture(this, numchannels);
}

FMaterial* VulkanRenderDevice::CreateMaterial(FGameTexture* tex, int scaleflags)
{
	return new VkMaterial(this, tex, scaleflags);
}

void VulkanRenderDevice::PrecacheMaterial(FMaterial* mat, int translation)
{
	// The software renderer's frame is written anew every frame.
	if (mat == nullptr || mat->Source()->GetUseType() == TexUse_SWCanvas)
		return;

	MaterialLayerInfo* layer = nullptr;
	auto* systex = static_cast<VkHardwareTexture*>(mat->GetLayer(0, translation, &layer));
	if (systex != nullptr && layer->LayerTex != nullptr)
		systex->GetImage(layer->LayerTex, translation, layer->ScaleFlags);

	for (int i = 1; i < mat->NumLayers(); i++)
	{
		systex = static_cast<VkHardwareTexture*>(mat->GetLayer(i, 0, &layer));
		if (systex != nullptr && layer->LayerTex != nullptr)
			systex->GetImage(layer->LayerTex, 0, layer->ScaleFlags);
	}
}

void VulkanRenderDevice::StartPrecaching()
{
	mDescriptorSetManager->ResetHWTextureSets();
}

void VulkanRenderDevice::SetTextureFilterMode()
{
	if (mSamplerManager)
	{
		mDescriptorSetManager->ResetHWTextureSets();
		mSamplerManager->ResetHWSamplers();
	}
}

void VulkanRenderDevice::SetLevelMesh(hwrenderer::LevelMesh* mesh)
{
	mRaytrace->SetLevelMesh(mesh);
}

void VulkanRenderDevice::InitLightmap(int size, int count, TArray<uint16_t>& data)
{
	// Called for every level: one without a light map lets the material
	// programs leave its lookup out.
	mRenderState->levelHasLightmap = data.Size() > 0;
	if (data.Size() > 0)
	{
		mTextureManager->SetLightmap(size, count, data);
		data.Reset();
	}
}

FRenderState* VulkanRenderDevice::RenderState()
{
	return mRenderState.get();
}

const char* VulkanRenderDevice::DeviceName()
{
	return mDevice->PhysicalDevice.Properties.Core.deviceName;
}

void VulkanRenderDevice::WaitForCommands(bool finish)
{
	mCommandBufferManager->WaitForCommands(finish, false);
}

void VulkanRenderDevice::SetSaveBuffers(bool yes)
{
	LeaveOnePassFrame();
	mActiveRenderBuffers = yes ? mSaveBuffers.get() : mScreenBuffers.get();
}

bool VulkanRenderDevice::ShowSoftwarePictureInOnePass(FGameTexture* picture, bool paletted)
{
	if (drawer2D == nullptr || !mPostprocess->CanDrawTwoDToOutput())
		return false;
	VkTextureImage* image = nullptr;
	VkTextureImage* palette = nullptr;
	if (!SoftwarePictureImages(picture, paletted, outputLetterbox, image, palette))
		return false;
	// The image is the frame's from here on, drawn into or not; a swap chain
	// made again for it must still suit the one pass.
	if (!mFramebufferManager->AcquireFrameImage() || !mPostprocess->CanDrawTwoDToOutput())
		return false;

	VkTextureImage* output = mFramebufferManager->FrameImage();
	mRenderState->EndRenderPass();
	// What the image held is of no use; the change waits at the stage the
	// submission's wait for the image holds back.
	PipelineBarrier()
		.AddImage(output->Image.get(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
			VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_IMAGE_ASPECT_COLOR_BIT)
		.Execute(mCommandBufferManager->GetDrawCommands(), VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
	output->Layout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
	mOnePassFrame = true;

	// The 2D list queued before the picture lies under it, as on the full
	// way; the picture covers every pixel of the image.
	Draw2D();
	drawer2D->Clear();
	mPostprocess->DrawSoftwarePicture(image, palette, output);
	return true;
}

void VulkanRenderDevice::LeaveOnePassFrame()
{
	if (!mOnePassFrame)
		return;
	mOnePassFrame = false;
	mPostprocess->CopyToPipeline(mFramebufferManager->FrameImage());
	mPostprocess->SetActiveRenderTarget();
}

void VulkanRenderDevice::RestoreShownFrame()
{
	if (!mLastFrameOnePass || mOnePassFrame || !UsesScreenBuffers() || !mActiveRenderBuffers->HasImages() ||
		!mFramebufferManager->ShownImage.Image)
		return;
	mLastFrameOnePass = false;
	mPostprocess->CopyToPipeline(&mFramebufferManager->ShownImage);
}

void VulkanRenderDevice::Draw2D()
{
	if (drawer2D == nullptr)
		return;
	if (mOnePassFrame)
		mPostprocess->SetOutputRenderTarget(mFramebufferManager->FrameImage());
	::Draw2D(drawer2D, *mRenderState);
}

void VulkanRenderDevice::UpdatePalette()
{
	if (mPostprocess)
		mPostprocess->ClearTonemapPalette();
}

void VulkanRenderDevice::UpdateShadowMap()
{
	mPostprocess->UpdateShadowMap();
}

void VulkanRenderDevice::BlurScene(float amount)
{
	LeaveOnePassFrame();
	if (mPostprocess)
		mPostprocess->BlurScene(amount);
}

void VulkanRenderDevice::AmbientOccludeScene(float m5)
{
	LeaveOnePassFrame();
	mPostprocess->AmbientOccludeScene(m5);
}

void VulkanRenderDevice::SetSceneRenderTarget(bool)
{
	LeaveOnePassFrame();
	VkRenderBuffers* buffers = GetBuffers();
	mRenderState->SetRenderTarget(buffers->SceneColorImage(), buffers->SceneDepthStencilImage()->View.get(),
		buffers->GetWidth(), buffers->GetHeight(), VK_FORMAT_R16G16B16A16_SFLOAT, buffers->mSamples);
}

void VulkanRenderDevice::ImageTransitionScene(bool unknown)
{
	mPostprocess->ImageTransitionScene(unknown);
}

void VulkanRenderDevice::SetActiveRenderTarget()
{
	if (mOnePassFrame)
		mPostprocess->SetOutputRenderTarget(mFramebufferManager->FrameImage());
	else
		mPostprocess->SetActiveRenderTarget();
}

void VulkanRenderDevice::PostProcessScene(bool swscene, int fixedcm, float flash,
	const std::function<void()>& afterBloom)
{
	LeaveOnePassFrame();
	if (!swscene)
		mPostprocess->BlitSceneToPostprocess();
	mPostprocess->PostProcessScene(fixedcm, flash, afterBloom);
}

void VulkanRenderDevice::CopyScreenToBuffer(int w, int h, uint8_t* data)
{
	if (w <= 0 || h <= 0)
		return;
	LeaveOnePassFrame();
	// Before the first frame (a screenshot asked for on the command line)
	// there is no picture to read back.
	if (!mActiveRenderBuffers->HasImages())
	{
		std::fill_n(data, size_t(w) * size_t(h) * 3, uint8_t(0));
		return;
	}

	VkTextureImage image;
	image.Image = ImageBuilder()
		.Size(w, h)
		.Format(VK_FORMAT_R8G8B8A8_UNORM)
		.Usage(VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT)
		.DebugName("CopyScreenToBuffer")
		.Create(mDevice.get());

	GetPostprocess()->BlitCurrentToImage(&image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);

	std::unique_ptr<VulkanBuffer> staging = BufferBuilder()
		.Size(size_t(w) * size_t(h) * 4)
		.Usage(VK_BUFFER_USAGE_TRANSFER_DST_BIT, VMA_MEMORY_USAGE_GPU_TO_CPU)
		.DebugName("CopyScreenToBuffer")
		.Create(mDevice.get());

	VkBufferImageCopy region = {};
	region.imageSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
	region.imageSubresource.layerCount = 1;
	region.imageExtent = {uint32_t(w), uint32_t(h), 1};
	GetCommands()->GetDrawCommands()->copyImageToBuffer(image.Image->image, image.Layout, staging->buffer, 1,
		&region);

	// The copy is done and nothing refers to the two any more when the wait
	// returns, so they go at once.
	GetCommands()->WaitForCommands(false, false);

	const auto* pixels = static_cast<const uint8_t*>(staging->Map(0, VkDeviceSize(w) * VkDeviceSize(h) * 4));
	if (pixels == nullptr)
		VulkanError("CopyScreenToBuffer could not map the read-back buffer");
	for (int y = 0; y < h; y++)
	{
		const uint8_t* row = pixels + size_t(h - 1 - y) * size_t(w) * 4;
		uint8_t* out = data + size_t(y) * size_t(w) * 3;
		for (int x = 0; x < w; x++)
		{
			out[x * 3] = row[x * 4];
			out[x * 3 + 1] = row[x * 4 + 1];
			out[x * 3 + 2] = row[x * 4 + 2];
		}
	}
	staging->Unmap();
}

TArray<uint8_t> VulkanRenderDevice::GetScreenshotBuffer(int& pitch, ESSType& colorType, float& gamma)
{
	const int width = GetWidth();
	const int height = GetHeight();
	pitch = width * 3;
	colorType = SST_RGB;
	gamma = 1.0f;
	TArray<uint8_t> ScreenshotBuffer;
	if (width <= 0 || height <= 0 || !mActiveRenderBuffers->HasImages())
		return ScreenshotBuffer;
	LeaveOnePassFrame();
	RestoreShownFrame();

	const IntRect box = {0, 0, width, height};
	mPostprocess->DrawPresentTexture(box, true, true);
	ScreenshotBuffer.Resize(unsigned(width) * unsigned(height) * 3);
	CopyScreenToBuffer(width, height, ScreenshotBuffer.Data());
	return ScreenshotBuffer;
}

void VulkanRenderDevice::RenderTextureView(FCanvasTexture* texture, std::function<void(IntRect&)> renderFunc)
{
	auto* hardware = static_cast<VkHardwareTexture*>(texture->GetHardwareTexture(0, 0));
	VkTextureImage* image = hardware->GetImage(texture, 0, 0);
	VkTextureImage* depthStencil = hardware->GetDepthStencil(texture);

	mRenderState->EndRenderPass();
	VkImageTransition()
		.AddImage(image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, false)
		.Execute(mCommandBufferManager->GetDrawCommands());
	mRenderState->SetRenderTarget(image, depthStencil->View.get(), image->Image->width, image->Image->height,
		VK_FORMAT_R8G8B8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);

	IntRect bounds;
	bounds.left = 0;
	bounds.top = 0;
	bounds.width = std::min(texture->GetTexelWidth(), image->Image->width);
	bounds.height = std::min(texture->GetTexelHeight(), image->Image->height);
	renderFunc(bounds);

	mRenderState->EndRenderPass();
	VkImageTransition()
		.AddImage(image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false)
		.Execute(mCommandBufferManager->GetDrawCommands());

	SetSceneRenderTarget(false);
	texture->needsUpdate = false;
	texture->firstUpdate = false;
}

namespace
{

FTexture* CaptureScreen(VulkanRenderDevice* device, const char* name)
{
	const int width = device->screenViewport.width;
	const int height = device->screenViewport.height;
	auto* texture = new FWrapperTexture(width, height, 1);
	auto* hardware = static_cast<VkHardwareTexture*>(texture->GetHardwareTexture(0, 0));
	hardware->CreateWipeTexture(width, height, name);
	return texture;
}

} // namespace

FTexture* VulkanRenderDevice::WipeStartScreen()
{
	SetViewportRects(nullptr);
	RestoreShownFrame();
	return CaptureScreen(this, "WipeStartScreen");
}

FTexture* VulkanRenderDevice::WipeEndScreen()
{
	LeaveOnePassFrame();
	mPostprocess->SetActiveRenderTarget();
	Draw2D();
	if (drawer2D != nullptr)
		drawer2D->Clear();
	return CaptureScreen(this, "WipeEndScreen");
}
