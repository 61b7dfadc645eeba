// The render buffers, the post-processing steps, the present pass, the
// screen read-back and the software renderer's picture shown in one pass
// of the Vulkan device on lavapipe, with the validation layer failing every
// test it reports an error in.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/resources.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/viewpoint_buffer.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/hardware_texture.h"
#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/postprocess.h"
#include "render/vulkan/presentation.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/render_device_fixture.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/shader_manager.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "support/graphics_libraries.h"
#include "support/shader_archive.h"
#include "support/software_picture.h"
#include "support/tempdir.h"
#include "textures/material.h"
#include "textures/png_file.h"
#include "textures/textures.h"

namespace
{

// Two steps of our own: a constant colour, without and with uniforms.
const char* const FillShader =
	"layout(location = 0) in vec2 TexCoord;\n"
	"layout(location = 0) out vec4 FragColor;\n"
	"void main() { FragColor = vec4(0.25, 0.5, 0.75, 1.0); }\n";
const char* const TintShader =
	"layout(location = 0) in vec2 TexCoord;\n"
	"layout(location = 0) out vec4 FragColor;\n"
	"void main() { FragColor = Tint; }\n";

struct TintUniforms
{
	float Tint[4];

	static std::vector<PPUniformField> Fields() { return {{"Tint", UniformType::Vec4, 0}}; }
};

// What the tests count of the commands recorded and the objects made.
struct Recorded
{
	std::vector<std::vector<uint8_t>> pushes;
	int stencilReferences = 0;
	int resolves = 0;
	int blits = 0;
	int images = 0;
	int draws = 0;
};
Recorded Seen;
PFN_vkCmdPushConstants RealPushConstants = nullptr;
PFN_vkCmdSetStencilReference RealStencilReference = nullptr;
PFN_vkCmdResolveImage RealResolveImage = nullptr;
PFN_vkCmdBlitImage RealBlitImage = nullptr;
PFN_vkCreateImage RealCreateImage = nullptr;
PFN_vkCmdDraw RealDraw = nullptr;
PFN_vkCmdDrawIndexed RealDrawIndexed = nullptr;
PFN_vkCreateFramebuffer RealCreateFramebuffer = nullptr;
PFN_vkCmdBeginRenderPass RealBeginRenderPass = nullptr;
// The views of every framebuffer made, and those of the last render pass
// begun.
std::map<VkFramebuffer, std::vector<VkImageView>> FramebufferViews;
std::vector<VkImageView> LastPassViews;
int PassesBegun = 0;

void VKAPI_PTR SeenPushConstants(VkCommandBuffer commands, VkPipelineLayout layout, VkShaderStageFlags stages,
	uint32_t offset, uint32_t size, const void* values)
{
	const auto* bytes = static_cast<const uint8_t*>(values);
	Seen.pushes.emplace_back(bytes, bytes + size);
	RealPushConstants(commands, layout, stages, offset, size, values);
}
void VKAPI_PTR SeenStencilReference(VkCommandBuffer commands, VkStencilFaceFlags faces, uint32_t reference)
{
	Seen.stencilReferences++;
	RealStencilReference(commands, faces, reference);
}
void VKAPI_PTR SeenResolveImage(VkCommandBuffer commands, VkImage source, VkImageLayout sourceLayout, VkImage target,
	VkImageLayout targetLayout, uint32_t count, const VkImageResolve* regions)
{
	Seen.resolves++;
	RealResolveImage(commands, source, sourceLayout, target, targetLayout, count, regions);
}
void VKAPI_PTR SeenBlitImage(VkCommandBuffer commands, VkImage source, VkImageLayout sourceLayout, VkImage target,
	VkImageLayout targetLayout, uint32_t count, const VkImageBlit* regions, VkFilter filter)
{
	Seen.blits++;
	RealBlitImage(commands, source, sourceLayout, target, targetLayout, count, regions, filter);
}
VkResult VKAPI_PTR SeenCreateImage(VkDevice device, const VkImageCreateInfo* info, const VkAllocationCallbacks* allocator,
	VkImage* image)
{
	Seen.images++;
	return RealCreateImage(device, info, allocator, image);
}
void VKAPI_PTR SeenDraw(VkCommandBuffer commands, uint32_t vertices, uint32_t instances, uint32_t first,
	uint32_t firstInstance)
{
	Seen.draws++;
	RealDraw(commands, vertices, instances, first, firstInstance);
}
void VKAPI_PTR SeenDrawIndexed(VkCommandBuffer commands, uint32_t indices, uint32_t instances, uint32_t first,
	int32_t offset, uint32_t firstInstance)
{
	Seen.draws++;
	RealDrawIndexed(commands, indices, instances, first, offset, firstInstance);
}
VkResult VKAPI_PTR SeenCreateFramebuffer(VkDevice device, const VkFramebufferCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkFramebuffer* framebuffer)
{
	const VkResult result = RealCreateFramebuffer(device, info, allocator, framebuffer);
	if (result == VK_SUCCESS)
		FramebufferViews[*framebuffer].assign(info->pAttachments, info->pAttachments + info->attachmentCount);
	return result;
}
void VKAPI_PTR SeenBeginRenderPass(VkCommandBuffer commands, const VkRenderPassBeginInfo* begin,
	VkSubpassContents contents)
{
	LastPassViews = FramebufferViews[begin->framebuffer];
	PassesBegun++;
	RealBeginRenderPass(commands, begin, contents);
}
VkResult VKAPI_PTR MapFails(VkDevice, VkDeviceMemory, VkDeviceSize, VkDeviceSize, VkMemoryMapFlags, void**)
{
	return VK_ERROR_MEMORY_MAP_FAILED;
}

// Every entry the tests count goes through the counters while one lives.
struct Watching
{
	Watching()
	{
		Seen = Recorded();
		RealPushConstants = vkCmdPushConstants;
		RealStencilReference = vkCmdSetStencilReference;
		RealResolveImage = vkCmdResolveImage;
		RealBlitImage = vkCmdBlitImage;
		RealCreateImage = vkCreateImage;
		RealDraw = vkCmdDraw;
		RealDrawIndexed = vkCmdDrawIndexed;
		swaps = std::make_unique<Swaps>();
	}
	struct Swaps
	{
		lavapipe::EntryPointSwap<PFN_vkCmdPushConstants> push{vkCmdPushConstants, SeenPushConstants};
		lavapipe::EntryPointSwap<PFN_vkCmdSetStencilReference> stencil{vkCmdSetStencilReference, SeenStencilReference};
		lavapipe::EntryPointSwap<PFN_vkCmdResolveImage> resolve{vkCmdResolveImage, SeenResolveImage};
		lavapipe::EntryPointSwap<PFN_vkCmdBlitImage> blit{vkCmdBlitImage, SeenBlitImage};
		lavapipe::EntryPointSwap<PFN_vkCreateImage> create{vkCreateImage, SeenCreateImage};
		lavapipe::EntryPointSwap<PFN_vkCmdDraw> draw{vkCmdDraw, SeenDraw};
		lavapipe::EntryPointSwap<PFN_vkCmdDrawIndexed> drawIndexed{vkCmdDrawIndexed, SeenDrawIndexed};
	};
	std::unique_ptr<Swaps> swaps;
};

// The render passes begun while one lives, with the views of each pass's
// framebuffer.
struct WatchingPasses
{
	WatchingPasses()
	{
		FramebufferViews.clear();
		LastPassViews.clear();
		PassesBegun = 0;
		RealCreateFramebuffer = vkCreateFramebuffer;
		RealBeginRenderPass = vkCmdBeginRenderPass;
		swaps = std::make_unique<Swaps>();
	}
	struct Swaps
	{
		lavapipe::EntryPointSwap<PFN_vkCreateFramebuffer> framebuffers{vkCreateFramebuffer, SeenCreateFramebuffer};
		lavapipe::EntryPointSwap<PFN_vkCmdBeginRenderPass> passes{vkCmdBeginRenderPass, SeenBeginRenderPass};
	};
	std::unique_ptr<Swaps> swaps;
};

// The present shader's push constants of the last present recorded.
PPPresentUniforms LastPresent()
{
	PPPresentUniforms values = {};
	for (auto it = Seen.pushes.rbegin(); it != Seen.pushes.rend(); ++it)
	{
		if (it->size() == sizeof(PPPresentUniforms))
		{
			memcpy(&values, it->data(), sizeof(values));
			return values;
		}
	}
	ADD_FAILURE() << "no present was recorded";
	return values;
}

class VulkanPostprocessOnLavapipe : public lavapipe::RenderDeviceTest
{
protected:
	void SetUp() override
	{
		OpenWindow(640, 400, {{"pp/testfill.fp", FillShader}, {"pp/testtint.fp", TintShader}});
		if (HasFatalFailure())
			return;
		MakeDevice();
		previousDrawer = drawer2D;
		drawer2D = &drawer;
	}

	void TearDown() override
	{
		VkShaderManager::SourceHook = nullptr;
		drawer.Clear();
		drawer2D = previousDrawer;
		DropDevice();
		gl_multisample = 1;
		vk_hdr = false;
		CloseWindow();
	}

	void MakeDevice()
	{
		RenderDeviceTest::MakeDevice();
		drawer.SetSize(device->GetWidth(), device->GetHeight());
	}

	int Width() const { return device->GetWidth(); }
	int Height() const { return device->GetHeight(); }
	// A frame begun, its pipeline image magenta: what an earlier frame left
	// there shows where none of this frame's passes went.
	void BeginFrame()
	{
		device->BeginFrame();
		VkTextureImage* image = &device->GetBuffers()->PipelineImage[Postprocess()->mCurrentPipelineImage];
		VulkanCommandBuffer* commands = device->GetCommands()->GetDrawCommands();
		VkImageTransition().AddImage(image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true).Execute(commands);
		VkClearColorValue magenta = {};
		magenta.float32[0] = 1.0f;
		magenta.float32[2] = 1.0f;
		magenta.float32[3] = 1.0f;
		VkImageSubresourceRange range = {};
		range.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
		range.levelCount = 1;
		range.layerCount = 1;
		commands->clearColorImage(image->Image->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &magenta, 1, &range);
		// As the scene's entry does before it asks for the software picture.
		device->SetActiveRenderTarget();
	}
	TArray<uint8_t> Screenshot()
	{
		int pitch = 0;
		ESSType type = SST_Paletted;
		float gamma = 0.0f;
		return device->GetScreenshotBuffer(pitch, type, gamma);
	}

	VkPostprocess* Postprocess() { return device->GetPostprocess(); }

	// One draw of the render state into its target, which begins its pass.
	void DrawQuad()
	{
		IIndexBuffer* indices = nullptr;
		IVertexBuffer* vertices = device->flatVertices->GetBufferObjects(&indices);
		device->RenderState()->SetVertexBuffer(vertices, 0, 0, indices);
		device->RenderState()->ClearScreen();
	}

	F2DDrawer drawer;
	F2DDrawer* previousDrawer = nullptr;
};

// The programs the shader manager compiled, in order, while a test watches.
std::vector<std::string> CompiledNames;

// A pixel's red, green and blue, as text.
std::string Rgb(const uint8_t* pixel)
{
	return std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]);
}

TEST_F(VulkanPostprocessOnLavapipe, RenderBuffersFollowTheOutputSizeAndTheSampleSetting)
{
	VkRenderBuffers buffers(device.get());
	struct SampleCase
	{
		int setting;
		VkSampleCountFlagBits samples;
	};
	// Lavapipe samples 1 or 4; a request above 64 counts as 64.
	for (const SampleCase& row : {SampleCase{8, VK_SAMPLE_COUNT_4_BIT}, SampleCase{100, VK_SAMPLE_COUNT_4_BIT},
			 SampleCase{2, VK_SAMPLE_COUNT_1_BIT}, SampleCase{0, VK_SAMPLE_COUNT_1_BIT},
			 SampleCase{-1, VK_SAMPLE_COUNT_1_BIT}})
	{
		gl_multisample = row.setting;
		EXPECT_EQ(buffers.GetBestSampleCount(), row.samples) << row.setting;
	}

	gl_multisample = 1;
	struct FrameCase
	{
		const char* what;
		int width, height, samples;
		int imagesMade;
		int widthAfter;
	};
	const FrameCase frames[] = {
		{"first frame", 320, 200, 1, 7, 320},
		{"same size", 320, 200, 1, 0, 320},
		{"resized", 400, 300, 1, 7, 400},
		{"multisampled", 400, 300, 4, 4, 400},
		{"minimised", 0, 0, 4, 0, 400},
		{"restored", 400, 300, 4, 0, 400},
	};
	for (const FrameCase& row : frames)
	{
		gl_multisample = row.samples;
		Watching watching;
		buffers.BeginFrame(row.width, row.height, row.width / 2, row.height / 2);
		EXPECT_EQ(Seen.images, row.imagesMade) << row.what;
		EXPECT_EQ(buffers.GetWidth(), row.widthAfter) << row.what;
		EXPECT_EQ(buffers.mSamples, row.samples) << row.what;
		EXPECT_EQ(buffers.SceneColor.Image->width, row.widthAfter) << row.what;
	}
	EXPECT_EQ(buffers.GetSceneWidth(), 200);
	EXPECT_EQ(buffers.SceneDepthStencilFormat, VK_FORMAT_D24_UNORM_S8_UINT);
	EXPECT_EQ(buffers.PipelineDepthStencilFormat, VK_FORMAT_D24_UNORM_S8_UINT);
	EXPECT_EQ(buffers.SceneDepthStencil.AspectMask, VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT));
	EXPECT_NE(buffers.PipelineDepthStencil.DepthOnlyView, nullptr);
	device->GetCommands()->WaitForCommands(false, false);
}

TEST_F(VulkanPostprocessOnLavapipe, PresentUniformsFollowTheSettings)
{
	struct PresentCase
	{
		const char* what;
		float gamma, saturation;
		int ditherBits;
		bool hdr;
		float invGamma, expectedSaturation, colorScale;
	};
	const PresentCase cases[] = {
		{"defaults", 1.0f, 1.0f, 0, false, 1.0f, 1.0f, 0.0f},
		{"gamma above the range", 10.0f, 1.0f, 0, false, 0.25f, 1.0f, 0.0f},
		{"saturation below the range", 1.0f, -20.0f, 0, false, 1.0f, -15.0f, 0.0f},
		{"8 bits", 1.0f, 1.0f, 8, false, 1.0f, 1.0f, 255.0f},
		{"10 bits", 1.0f, 1.0f, 10, false, 1.0f, 1.0f, 1023.0f},
		{"dither default", 1.0f, 1.0f, -1, false, 1.0f, 1.0f, 255.0f},
		// Lavapipe has no extended-sRGB-linear surface: the standard format
		// stays and the shader writes no HDR.
		{"HDR wanted", 1.0f, 1.0f, 0, true, 1.0f, 1.0f, 0.0f},
	};
	for (const PresentCase& row : cases)
	{
		vid_gamma = row.gamma;
		vid_saturation = row.saturation;
		gl_dither_bpc = row.ditherBits;
		vk_hdr = row.hdr;
		Watching watching;
		Frame();
		const PPPresentUniforms values = LastPresent();
		EXPECT_FLOAT_EQ(values.InvGamma, row.invGamma) << row.what;
		EXPECT_FLOAT_EQ(values.Saturation, row.expectedSaturation) << row.what;
		EXPECT_FLOAT_EQ(values.ColorScale, row.colorScale) << row.what;
		EXPECT_EQ(values.HdrMode, 0) << row.what;
		// Flipped for the swap chain.
		EXPECT_FLOAT_EQ(values.UVScale[0], 1.0f) << row.what;
		EXPECT_FLOAT_EQ(values.UVScale[1], -1.0f) << row.what;
		EXPECT_FLOAT_EQ(values.UVOffset[1], 1.0f) << row.what;
	}
	const VkSurfaceFormatKHR format = device->GetFramebufferManager()->SwapChain->Format;
	EXPECT_EQ(format.format, VK_FORMAT_B8G8R8A8_UNORM);
	EXPECT_EQ(format.colorSpace, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR);
	vid_gamma = 1.0f;
	vid_saturation = 1.0f;
	gl_dither_bpc = 0;

	// A screenshot's present is not flipped and goes into the next pipeline
	// image.
	Frame();
	const int before = Postprocess()->mCurrentPipelineImage;
	Watching watching;
	int pitch = 0;
	ESSType type = SST_Paletted;
	float gamma = 0.0f;
	device->GetScreenshotBuffer(pitch, type, gamma);
	const PPPresentUniforms values = LastPresent();
	EXPECT_FLOAT_EQ(values.UVScale[1], 1.0f);
	EXPECT_FLOAT_EQ(values.UVOffset[1], 0.0f);
	EXPECT_EQ(Postprocess()->mCurrentPipelineImage, 1 - before);
}

TEST_F(VulkanPostprocessOnLavapipe, StepsTurnThePipelineImagesAndPushOnlyTheirUniforms)
{
	PPShader fill("shaders/pp/testfill.fp", "", {});
	PPShader tint("shaders/pp/testtint.fp", "", TintUniforms::Fields());
	gl_multisample = 4;
	device->BeginFrame();
	VkRenderBuffers* buffers = device->GetBuffers();
	ASSERT_EQ(buffers->mSamples, VK_SAMPLE_COUNT_4_BIT);

	Watching watching;
	VkPPRenderState state(device.get());
	state.Shader = &fill;
	state.Viewport = {0, 0, buffers->GetWidth(), buffers->GetHeight()};
	state.SetInput(0, PPTextureType::CurrentPipelineTexture);
	state.SetOutput(PPTextureType::NextPipelineTexture);
	state.SetNoBlend();
	Postprocess()->mCurrentPipelineImage = 0;
	for (int i = 0; i < 3; i++)
		state.Draw();
	EXPECT_EQ(Postprocess()->mCurrentPipelineImage, 1);
	EXPECT_TRUE(Seen.pushes.empty());
	EXPECT_EQ(Seen.stencilReferences, 0);

	// Into the scene colour: the scene's samples, its depth-stencil and the
	// stencil reference; the pipeline image stays.
	state.Reset();
	state.Shader = &tint;
	state.Viewport = {0, 0, buffers->GetWidth(), buffers->GetHeight()};
	state.SetUniforms(TintUniforms{{1.0f, 0.0f, 0.0f, 1.0f}});
	state.SetOutput(PPTextureType::SceneColor);
	state.SetAdditiveBlend();
	state.Draw();
	EXPECT_EQ(Postprocess()->mCurrentPipelineImage, 1);
	ASSERT_EQ(Seen.pushes.size(), 1u);
	EXPECT_EQ(Seen.pushes[0].size(), sizeof(TintUniforms));
	EXPECT_EQ(Seen.stencilReferences, 1);
	bool multisampledPass = false;
	for (const auto& [key, setup] : device->GetRenderPassManager()->PPRenderPassSetups)
		multisampledPass |= key.StencilTest == 1 && key.Samples == VK_SAMPLE_COUNT_4_BIT;
	EXPECT_TRUE(multisampledPass);
	device->Update();
}

TEST_F(VulkanPostprocessOnLavapipe, TheSceneDrawsIntoThePipelineUnlessMultisampledOrOccluded)
{
	// Single-sampled, the scene's pass draws into the image the effects
	// start from, with the pipeline's depth-stencil, and nothing is copied;
	// multisampled it is resolved into it, and with ambient occlusion (whose
	// last step writes the scene's colour with the scene's depth-stencil)
	// copied, its pass holding all three draw buffers. The validation layer
	// checks each frame's layouts.
	struct SceneCase
	{
		int samples;
		int ssao;
		bool inPipeline;
		int resolves;
		int blits;
	};
	const SceneCase cases[] = {
		{1, 0, true, 0, 0},
		{4, 0, false, 1, 0},
		{1, 1, false, 0, 1},
		{1, 0, true, 0, 0},
	};
	WatchingPasses passes;
	for (const SceneCase& row : cases)
	{
		const std::string what = "samples " + std::to_string(row.samples) + ", ssao " + std::to_string(row.ssao);
		gl_multisample = row.samples;
		gl_ssao = row.ssao;
		device->BeginFrame();
		VkRenderBuffers* buffers = device->GetBuffers();
		device->ImageTransitionScene(true);
		device->SetSceneRenderTarget(row.ssao != 0);
		// The scene draws its fog and normals beside its colour for the
		// occlusion's steps, as the scene drawer asks.
		device->RenderState()->EnableDrawBuffers(row.ssao != 0 ? 3 : 1, true);
		LastPassViews.clear();
		DrawQuad();
		const std::vector<VkImageView> pipeline = {buffers->PipelineImage[0].View->view,
			buffers->PipelineDepthStencil.View->view};
		const std::vector<VkImageView> scene = row.ssao != 0
			? std::vector<VkImageView>{buffers->SceneColor.View->view, buffers->SceneFog.View->view,
				  buffers->SceneNormal.View->view, buffers->SceneDepthStencil.View->view}
			: std::vector<VkImageView>{buffers->SceneColor.View->view, buffers->SceneDepthStencil.View->view};
		EXPECT_EQ(LastPassViews, row.inPipeline ? pipeline : scene) << what;
		device->RenderState()->EnableDrawBuffers(1, true);

		Watching watching;
		int afterBloom = 0;
		device->PostProcessScene(false, 0, 0.0f, [&] { afterBloom++; });
		EXPECT_EQ(Seen.resolves, row.resolves) << what;
		EXPECT_EQ(Seen.blits, row.blits) << what;
		EXPECT_EQ(afterBloom, 1) << what;
		device->Update();
	}
	gl_ssao = 0;
}

TEST_F(VulkanPostprocessOnLavapipe, DrawsIntoTheSameImagesShareOnePass)
{
	// The scene, what is drawn after it and the 2D layer go into the first
	// pipeline image in one pass while nothing runs between them; an effect
	// step between them ends it.
	gl_multisample = 1;
	device->BeginFrame();
	WatchingPasses passes;
	device->ImageTransitionScene(true);
	device->SetSceneRenderTarget(false);
	DrawQuad();
	Postprocess()->BlitSceneToPostprocess();
	Postprocess()->SetActiveRenderTarget();
	DrawQuad();
	Postprocess()->SetActiveRenderTarget();
	DrawQuad();
	EXPECT_EQ(PassesBegun, 1);

	PPShader fill("shaders/pp/testfill.fp", "", {});
	VkPPRenderState state(device.get());
	state.Shader = &fill;
	state.Viewport = {0, 0, device->GetBuffers()->GetWidth(), device->GetBuffers()->GetHeight()};
	state.SetInput(0, PPTextureType::CurrentPipelineTexture);
	state.SetOutput(PPTextureType::NextPipelineTexture);
	state.SetNoBlend();
	state.Draw();
	Postprocess()->SetActiveRenderTarget();
	DrawQuad();
	EXPECT_EQ(PassesBegun, 3);
	device->Update();
}

TEST_F(VulkanPostprocessOnLavapipe, AFullRedDimReadsBackRed)
{
	device->BeginFrame();
	// Black, then the upper half red: the read-back's first rows are the
	// screen's top.
	Dim(&drawer, PalEntry(255, 0, 0, 0), 1.0f, 0, 0, drawer.GetWidth(), drawer.GetHeight());
	Dim(&drawer, PalEntry(255, 255, 0, 0), 1.0f, 0, 0, drawer.GetWidth(), drawer.GetHeight() / 2);
	device->Update();

	int pitch = 0;
	ESSType type = SST_Paletted;
	float gamma = 0.0f;
	const TArray<uint8_t> picture = device->GetScreenshotBuffer(pitch, type, gamma);
	const int width = device->GetWidth();
	const int height = device->GetHeight();
	ASSERT_EQ(picture.Size(), unsigned(width * height * 3));
	EXPECT_EQ(pitch, width * 3);
	EXPECT_EQ(type, SST_RGB);
	EXPECT_EQ(gamma, 1.0f);
	const auto near = [](int value, int expected) { return std::abs(value - expected) <= 2; };
	const uint8_t* top = &picture[unsigned((height / 4) * pitch + (width / 2) * 3)];
	EXPECT_TRUE(near(top[0], 255) && near(top[1], 0) && near(top[2], 0))
		<< int(top[0]) << "," << int(top[1]) << "," << int(top[2]);
	const uint8_t* bottom = &picture[unsigned((height * 3 / 4) * pitch + (width / 2) * 3)];
	EXPECT_TRUE(near(bottom[0], 0) && near(bottom[1], 0) && near(bottom[2], 0))
		<< int(bottom[0]) << "," << int(bottom[1]) << "," << int(bottom[2]);

	// The whole screen red, then the check's own: the centre.
	device->BeginFrame();
	Dim(&drawer, PalEntry(255, 255, 0, 0), 1.0f, 0, 0, drawer.GetWidth(), drawer.GetHeight());
	device->Update();
	const TArray<uint8_t> full = device->GetScreenshotBuffer(pitch, type, gamma);
	const uint8_t* centre = &full[unsigned((height / 2) * pitch + (width / 2) * 3)];
	EXPECT_TRUE(near(centre[0], 255) && near(centre[1], 0) && near(centre[2], 0))
		<< int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);

	// One pixel still makes its three bytes and no more.
	uint8_t one[4] = {7, 7, 7, 7};
	device->CopyScreenToBuffer(1, 1, one);
	EXPECT_TRUE(near(one[0], 255) && near(one[1], 0) && near(one[2], 0));
	EXPECT_EQ(one[3], 7);
}

// Every draw of the first frame, before anything was compiled ahead, has
// the program it asks for: the scene's material and effect programs and the
// 2D layer's, each compiled when its pipeline is made, and nothing more. A
// program standing in for all while the whole set compiled drew the 2D
// layer's untextured rectangles as nothing: the black bars beside the
// title page showed what the swap chain image held before.
TEST_F(VulkanPostprocessOnLavapipe, EveryDrawOfTheFirstFrameHasItsOwnProgram)
{
	VkShaderManager* shaders = device->GetShaderManager();
	ASSERT_EQ(shaders->BuiltCount(), 0u);
	CompiledNames.clear();
	VkShaderManager::SourceHook = [](const FString& name, const FString&) { CompiledNames.push_back(name.GetChars()); };
	const int width = Width();
	const int height = Height();
	testsupport::SoftwarePictures pictures;
	FMaterial* picture = FMaterial::ValidateTexture(pictures.Make(width, height, false), 0, true);
	ASSERT_NE(picture, nullptr);
	BeginFrame();

	// The scene, one column of the screen each: an untextured surface in its
	// blue vertex colour, the picture (its green top right quadrant in this
	// column) and the stencil effect's white.
	FRenderState& state = *device->RenderState();
	IIndexBuffer* indices = nullptr;
	IVertexBuffer* vertices = device->flatVertices->GetBufferObjects(&indices);
	state.SetVertexBuffer(vertices, 0, 0, indices);
	device->viewpoints->Set2D(state, width, height, 0);
	const auto drawColumn = [&](int column) {
		state.SetScissor(column * width / 4, 0, width / 4, height);
		state.Draw(DT_TriangleStrip, FFlatVertexBuffer::FULLSCREEN_INDEX, 4);
	};
	state.EnableTexture(false);
	state.SetColor(0.0f, 0.0f, 1.0f);
	drawColumn(0);
	state.EnableTexture(true);
	state.SetColor(1.0f, 1.0f, 1.0f);
	state.SetMaterialState(picture, 0, 0, -1);
	drawColumn(2);
	state.SetMaterialState(nullptr, 0, 0, -1);
	state.SetEffect(EFF_STENCIL);
	drawColumn(1);
	state.SetEffect(EFF_NONE);
	state.SetScissor(0, 0, -1, -1);

	// The 2D layer over the last column, as the page drawer leaves it: the
	// black fill and, in it, a red rectangle where the page would be.
	drawer.AddColorOnlyQuad(width * 3 / 4, 0, width / 4, height, PalEntry(255, 0, 0, 0));
	drawer.AddColorOnlyQuad(width * 3 / 4 + 40, height / 4, 80, height / 2, PalEntry(255, 255, 0, 0));
	device->Update();

	const TArray<uint8_t> shown = Screenshot();
	ASSERT_EQ(shown.Size(), unsigned(width * height * 3));
	const auto at = [&](int x, int y) { return Rgb(&shown[(size_t(y) * size_t(width) + size_t(x)) * 3]); };
	EXPECT_EQ(at(width / 8, height / 2), "0,0,255") << "the untextured scene surface";
	EXPECT_EQ(at(width * 3 / 8, height / 2), "255,255,255") << "the stencil effect";
	EXPECT_EQ(at(width * 5 / 8, height / 4), "0,255,0") << "the picture's top right quadrant";
	EXPECT_EQ(at(width * 5 / 8, height * 3 / 4), "255,255,255") << "the picture's bottom right quadrant";
	EXPECT_EQ(at(width - 10, 10), "0,0,0") << "the black fill of the 2D layer";
	EXPECT_EQ(at(width * 3 / 4 + 80, height / 2), "255,0,0") << "the red rectangle of the 2D layer";

	// The scene's untextured and textured materials and the effect, the 2D
	// layer's untextured material and the present pass: five programs, each
	// compiled once, the materials' without the parts their draws leave
	// unused.
	EXPECT_EQ(CompiledNames, (std::vector<std::string>{"No Texture", "No Texture", "Default", "Default", "stencil",
		"stencil", "No Texture", "No Texture", "shaders/pp/screenquad.vp", "shaders/pp/present.fp"}));
	EXPECT_EQ(shaders->BuiltCount(), 1u) << "only the effect's is a full program";
}

TEST_F(VulkanPostprocessOnLavapipe, ReadBacksOfNothingOrWithoutAMappingReadNothing)
{
	// Before the first frame (a screenshot on the command line) there is no
	// picture: the screenshot is empty and a read-back gives black.
	{
		int pitch = 0;
		ESSType type = SST_Paletted;
		float gamma = 0.0f;
		EXPECT_EQ(device->GetScreenshotBuffer(pitch, type, gamma).Size(), 0u);
		std::vector<uint8_t> black(4 * 4 * 3, 7);
		device->CopyScreenToBuffer(4, 4, black.data());
		EXPECT_EQ(black, std::vector<uint8_t>(4 * 4 * 3, 0));
	}
	Frame();
	{
		Watching watching;
		uint8_t untouched = 7;
		device->CopyScreenToBuffer(0, 0, &untouched);
		device->CopyScreenToBuffer(16, 0, &untouched);
		EXPECT_EQ(Seen.images, 0);
		EXPECT_EQ(untouched, 7);
	}

	std::vector<uint8_t> data(4 * 4 * 3, 7);
	bool raised = false;
	{
		lavapipe::EntryPointSwap<PFN_vkMapMemory> failing(vkMapMemory, MapFails);
		try
		{
			device->CopyScreenToBuffer(4, 4, data.data());
		}
		catch (const CVulkanError&)
		{
			raised = true;
		}
	}
	EXPECT_TRUE(raised);
	EXPECT_EQ(data, std::vector<uint8_t>(4 * 4 * 3, 7));
	Frame();
}

TEST_F(VulkanPostprocessOnLavapipe, WipeScreensAndCameraTexturesCaptureIntoTheirImages)
{
	Frame();
	device->BeginFrame();
	for (FTexture* capture : {device->WipeStartScreen(), device->WipeEndScreen()})
	{
		ASSERT_NE(capture, nullptr);
		std::unique_ptr<FTexture> owned(capture);
		auto* hardware = static_cast<VkHardwareTexture*>(capture->GetHardwareTexture(0, 0));
		EXPECT_EQ(hardware->mImage.Image->width, device->screenViewport.width);
		EXPECT_EQ(hardware->mImage.Image->height, device->screenViewport.height);
		EXPECT_EQ(hardware->mImage.Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
	}

	FCanvasTexture canvas(64, 32);
	IntRect seen = {};
	int calls = 0;
	device->RenderTextureView(&canvas, [&](IntRect& bounds) {
		seen = bounds;
		calls++;
	});
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(seen.width, 64);
	EXPECT_EQ(seen.height, 32);
	EXPECT_FALSE(canvas.needsUpdate);
	auto* hardware = static_cast<VkHardwareTexture*>(canvas.GetHardwareTexture(0, 0));
	EXPECT_EQ(hardware->mImage.Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
	EXPECT_THROW(device->RenderTextureView(&canvas, std::function<void(IntRect&)>()), std::bad_function_call);
	device->Update();
}

} // namespace

namespace
{

// The software renderer's picture shown by the device: without a step that
// reads it, straight into the swap chain image with the 2D layer, equal to
// the full way's frame (the picture into the pipeline image, then the
// present pass); a setting with a step takes the full way, and what reads
// the picture after it finds it.
class VulkanSoftwarePictureOnLavapipe : public VulkanPostprocessOnLavapipe
{
protected:
	void SetUp() override
	{
		VulkanPostprocessOnLavapipe::SetUp();
		if (HasFatalFailure())
			return;
		pictures = std::make_unique<testsupport::SoftwarePictures>();
		// The swap chain is made when the first frame ends: until then
		// every frame takes the full way.
		Frame();
	}
	void TearDown() override
	{
		testsupport::ResetPictureStepSettings();
		vid_scalefactor = 1.0f;
		pictures.reset();
		VulkanPostprocessOnLavapipe::TearDown();
	}
	// A picture of the screen's size as the software renderer leaves it.
	FGameTexture* Picture(bool paletted) { return pictures->Make(Width(), Height(), paletted); }
	void DrawWeaponAndHud() { testsupport::DrawWeaponAndHud(device.get(), drawer, Width(), Height()); }
	void FullWay(FGameTexture* picture) { testsupport::DrawFullWay(device.get(), drawer, picture, Width(), Height()); }
	// The current pipeline image, rows top down, as the captures take it.
	std::vector<uint8_t> PipelinePicture()
	{
		std::vector<uint8_t> pixels(size_t(Width()) * size_t(Height()) * 3);
		device->CopyScreenToBuffer(Width(), Height(), pixels.data());
		return pixels;
	}

	std::unique_ptr<testsupport::SoftwarePictures> pictures;
};

TEST_F(VulkanSoftwarePictureOnLavapipe, WithoutAnEffectThePictureGoesToTheSwapChainInOnePassAndEqualsTheFullWay)
{
	const int width = Width();
	const int height = Height();
	for (const bool paletted : {false, true})
	{
		SCOPED_TRACE(paletted ? "8-bit picture" : "true-colour picture");
		BeginFrame();
		ASSERT_EQ(device->outputLetterbox.width, width);
		ASSERT_EQ(device->outputLetterbox.height, height);
		FGameTexture* picture = Picture(paletted);
		int onePassDraws = 0;
		{
			Watching watching;
			ASSERT_TRUE(device->ShowSoftwarePictureInOnePass(picture, paletted));
			DrawWeaponAndHud();
			device->Update();
			onePassDraws = Seen.draws;
		}
		const std::vector<uint8_t> untouched = PipelinePicture();
		const TArray<uint8_t> onePass = Screenshot();

		BeginFrame();
		int fullWayDraws = 0;
		{
			Watching watching;
			FullWay(Picture(paletted));
			device->Update();
			fullWayDraws = Seen.draws;
		}
		const TArray<uint8_t> fullWay = Screenshot();

		// The picture, the weapon and the HUD; the full way copies the
		// pipeline image to the swap chain on top.
		EXPECT_EQ(onePassDraws, 3);
		EXPECT_EQ(fullWayDraws, 4);
		EXPECT_EQ(Rgb(&untouched[(size_t(height / 2) * width + width / 4) * 3]), "255,0,255")
			<< "the one pass drew nothing into the pipeline image";
		ASSERT_EQ(onePass.Size(), unsigned(width * height * 3));
		ASSERT_EQ(fullWay.Size(), onePass.Size());
		// The full way shows what lay under the patch of index 0 through it.
		const unsigned pitch = unsigned(width) * 3;
		const unsigned patchRows = testsupport::PicturePatchSize * pitch;
		EXPECT_TRUE(memcmp(&onePass[patchRows], &fullWay[patchRows], onePass.Size() - patchRows) == 0)
			<< "the two ways give different frames";
		// Rows top down, the quadrants in place; index 0 shows its palette
		// entry, no hole; the weapon and the HUD where they were drawn.
		EXPECT_EQ(Rgb(&onePass[5 * pitch + 5 * 3]), "255,0,0");
		EXPECT_EQ(Rgb(&onePass[50 * pitch + 50 * 3]), "255,0,0");
		EXPECT_EQ(Rgb(&onePass[50 * pitch + unsigned(width - 40) * 3]), "0,255,0");
		EXPECT_EQ(Rgb(&onePass[unsigned(height / 2 + 20) * pitch + 50 * 3]), "0,0,255");
		EXPECT_EQ(Rgb(&onePass[unsigned(height / 2 + 20) * pitch + unsigned(width - 40) * 3]), "255,255,255");
		EXPECT_EQ(Rgb(&onePass[unsigned(height - 80) * pitch + unsigned(width / 2) * 3]), "255,255,0");
		// Half the HUD's cyan over the blue quadrant.
		const uint8_t* hud = &onePass[unsigned(height - 10) * pitch + 50 * 3];
		EXPECT_EQ(int(hud[0]), 0);
		EXPECT_NEAR(int(hud[1]), 128, 1);
		EXPECT_EQ(int(hud[2]), 255);
	}
}

TEST_F(VulkanSoftwarePictureOnLavapipe, EachSettingWithAPassOverThePictureTakesTheFullWay)
{
	// The savegame picture's buffers as well, which the swap chain never
	// shows.
	std::vector<std::pair<const char*, std::function<void()>>> settings;
	for (const testsupport::PictureStepSetting& setting : testsupport::PictureStepSettings)
		settings.emplace_back(setting.name, setting.set);
	settings.emplace_back("the savegame picture's buffers", [this] { device->SetSaveBuffers(true); });
	for (const auto& [name, set] : settings)
	{
		SCOPED_TRACE(name);
		BeginFrame();
		FGameTexture* picture = Picture(false);
		set();
		{
			Watching watching;
			EXPECT_FALSE(device->ShowSoftwarePictureInOnePass(picture, false));
			EXPECT_EQ(Seen.draws, 0) << "nothing was drawn for the full way to draw again";
		}
		EXPECT_EQ(device->GetFramebufferManager()->FrameImage(), nullptr) << "no image was acquired";
		device->SetSaveBuffers(false);
		testsupport::ResetPictureStepSettings();
		drawer.Clear();
		device->Update();
	}
}

TEST_F(VulkanSoftwarePictureOnLavapipe, CapturesAfterAOnePassPictureHoldThePicture)
{
	const size_t topLeft = (size_t(50) * size_t(Width()) + 50) * 3;
	BeginFrame();
	ASSERT_TRUE(device->ShowSoftwarePictureInOnePass(Picture(false), false));
	// A wipe's end screen, in the frame: the picture and the 2D layer so far,
	// blitted from the pipeline image.
	std::unique_ptr<FTexture> end(device->WipeEndScreen());
	ASSERT_NE(end, nullptr);
	EXPECT_EQ(Rgb(&PipelinePicture()[topLeft]), "255,0,0");
	EXPECT_FALSE(device->DrawsIntoFrameImage()) << "the rest of the frame takes the full way";
	device->Update();

	// The next frame's wipe starts from the frame shown, not from what the
	// pipeline image held before it.
	BeginFrame();
	ASSERT_TRUE(device->ShowSoftwarePictureInOnePass(Picture(false), false));
	device->Update();
	EXPECT_EQ(Rgb(&PipelinePicture()[topLeft]), "255,0,255") << "the frame went to the swap chain alone";
	std::unique_ptr<FTexture> start(device->WipeStartScreen());
	ASSERT_NE(start, nullptr);
	EXPECT_EQ(Rgb(&PipelinePicture()[topLeft]), "255,0,0") << "the capture holds the pipeline image's old magenta";
}

TEST_F(VulkanSoftwarePictureOnLavapipe, BuffersMadeAgainAtTheWindowsSizeKeepTheOnePassWhole)
{
	BeginFrame();
	ASSERT_TRUE(device->ShowSoftwarePictureInOnePass(Picture(false), false));
	DrawWeaponAndHud();
	device->Update();
	// A larger screen in the same window makes the buffers again, and again
	// at the window's size, while the swap chain stays: the 2D layer's
	// framebuffers of the swap chain images held the old depth-stencil.
	const int made = device->GetBuffers()->ImagesCreated;
	vid_scalefactor = 2.0f;
	device->SetSize(device->GetClientWidth(), device->GetClientHeight());
	Frame();
	ASSERT_NE(device->GetBuffers()->GetWidth(), device->GetClientWidth()) << "the screen kept the window's size";
	vid_scalefactor = 1.0f;
	device->SetSize(device->GetClientWidth(), device->GetClientHeight());
	BeginFrame();
	ASSERT_TRUE(device->ShowSoftwarePictureInOnePass(Picture(false), false));
	DrawWeaponAndHud();
	device->Update();
	const TArray<uint8_t> shown = Screenshot();
	ASSERT_EQ(shown.Size(), unsigned(Width() * Height() * 3));
	EXPECT_EQ(Rgb(&shown[(size_t(Height() - 80) * Width() + Width() / 2) * 3]), "255,255,0");
	EXPECT_GT(device->GetBuffers()->ImagesCreated, made);
}

} // namespace
