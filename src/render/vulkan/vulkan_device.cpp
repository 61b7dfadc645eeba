#include "render/vulkan/vulkan_device.h"

#include "console/dispatch.h"
#include "console/cvars.h"
#include "draw2d/bone_buffer.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "render/scene/draw_2d.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/render_stats.h"
#include "render/scene/shadow_map.h"
#include "render/scene/sky_vertex_buffer.h"
#include "render/scene/viewpoint_buffer.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/hardware_buffers.h"
#include "render/vulkan/postprocess.h"
#include "render/vulkan/presentation.h"
#include "render/vulkan/raytrace.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/shader_manager.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/wrapper/errors.h"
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

	delete flatVertices;
	flatVertices = nullptr;
	delete skyVertices;
	skyVertices = nullptr;
	delete viewpoints;
	viewpoints = nullptr;
	delete lights;
	lights = nullptr;
	delete bones;
	bones = nullptr;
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

	flatVertices = new FFlatVertexBuffer(GetWidth(), GetHeight(), 1);
	skyVertices = new FSkyVertexBuffer;
	viewpoints = new HWViewpointBuffer(1);
	lights = new FLightBuffer(1);
	bones = new BoneBuffer(1);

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

bool VulkanRenderDevice::RaytracingEnabled()
{
	return vk_raytrace && mDevice->SupportsExtension("VK_KHR_ray_query");
}

bool VulkanRenderDevice::CompileNextShader()
{
	const bool compiling = mShaderManager->NextCompileIndex() != -1;
	const bool done = mShaderManager->CompileNextShader();
	if (compiling && done)
	{
		// The pipelines made so far were built with the stand-in program;
		// once the GPU is done with them they go, and each key gets its own
		// program when next drawn.
		mRenderState->EndRenderPass();
		mCommandBufferManager->WaitForCommands(false, false);
		mRenderPassManager->RenderBuffersReset();
	}
	return done;
}

void VulkanRenderDevice::Update()
{
	twoDTime.Reset();
	finish3DTime.Reset();
	finish3DTime.Clock();

	mPostprocess->SetActiveRenderTarget();
	Draw2D();
	if (drawer2D != nullptr)
		drawer2D->Clear();

	mRenderState->EndRenderPass();
	mRenderState->EndFrame();

	finish3DTime.Unclock();

	mCommandBufferManager->WaitForCommands(true, false);
	mCommandBufferManager->UpdateGpuStats();

	DFrameBuffer::Update();
}

void VulkanRenderDevice::BeginFrame()
{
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
	mActiveRenderBuffers = yes ? mSaveBuffers.get() : mScreenBuffers.get();
}

void VulkanRenderDevice::Draw2D()
{
	if (drawer2D != nullptr)
		::Draw2D(drawer2D, *mRenderState);
}
