// The render state's draws on the Vulkan render device: ns per Draw
// recorded into the draw command buffer when nothing changed, when only
// the per-draw stream data changed, and when the pipeline key switches
// between two cached pipelines, with the Vulkan create and allocate calls
// counted (none is expected); then start-up's 52 program compilations, and
// the pipelines a level start makes with the pipeline cache and without
// one. Runs like frame_bench (xvfb-run, VK_ICD_FILENAMES for lavapipe);
// the shader lumps come from the source tree's data/velmor folder.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_device.h"
#include "filesystem/filesystem.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/shader_manager.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"

namespace
{

int CreateCalls = 0;
int PipelineCreateCalls = 0;
PFN_vkCreateGraphicsPipelines RealCreateGraphicsPipelines;
PFN_vkAllocateDescriptorSets RealAllocateDescriptorSets;
PFN_vkCreateFramebuffer RealCreateFramebuffer;
PFN_vkCreateBuffer RealCreateBuffer;
PFN_vkAllocateMemory RealAllocateMemory;
bool WithoutCache = false;

VkResult VKAPI_PTR CountPipelines(VkDevice device, VkPipelineCache cache, uint32_t count,
	const VkGraphicsPipelineCreateInfo* infos, const VkAllocationCallbacks* allocator, VkPipeline* pipelines)
{
	CreateCalls++;
	PipelineCreateCalls++;
	return RealCreateGraphicsPipelines(device, WithoutCache ? VK_NULL_HANDLE : cache, count, infos, allocator,
		pipelines);
}
VkResult VKAPI_PTR CountSets(VkDevice device, const VkDescriptorSetAllocateInfo* info, VkDescriptorSet* sets)
{
	CreateCalls++;
	return RealAllocateDescriptorSets(device, info, sets);
}
VkResult VKAPI_PTR CountFramebuffers(VkDevice device, const VkFramebufferCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkFramebuffer* framebuffer)
{
	CreateCalls++;
	return RealCreateFramebuffer(device, info, allocator, framebuffer);
}
VkResult VKAPI_PTR CountBuffers(VkDevice device, const VkBufferCreateInfo* info, const VkAllocationCallbacks* allocator,
	VkBuffer* buffer)
{
	CreateCalls++;
	return RealCreateBuffer(device, info, allocator, buffer);
}
VkResult VKAPI_PTR CountMemory(VkDevice device, const VkMemoryAllocateInfo* info,
	const VkAllocationCallbacks* allocator, VkDeviceMemory* memory)
{
	CreateCalls++;
	return RealAllocateMemory(device, info, allocator, memory);
}

// The device with the shader lumps loaded, the first program compiled, a
// 256 x 256 target and a vertex buffer set on the render state.
struct DrawSetup
{
	DrawSetup()
	{
		device = Device();
		if (device == nullptr)
			return;
		std::vector<std::string> files = {VELMOR_SOURCE_DIR "/data/velmor"};
		fileSystem.InitMultipleFiles(files);
		device->CompileNextShader();
		target.Image = ImageBuilder()
			.Size(256, 256)
			.Format(VK_FORMAT_R8G8B8A8_UNORM)
			.Usage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT)
			.Create(device->GetDevice());
		target.View = ImageViewBuilder().Image(target.Image.get(), VK_FORMAT_R8G8B8A8_UNORM).Create(device->GetDevice());
		PipelineBarrier()
			.AddImage(target.Image.get(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
				VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_IMAGE_ASPECT_COLOR_BIT)
			.Execute(device->GetCommands()->GetDrawCommands(), VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
				VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
		vertices.reset(device->CreateVertexBuffer());
		const std::vector<float> data(3 * 5, 0.0f);
		vertices->SetData(data.size() * sizeof(float), data.data(), BufferUsage_Static);
		const FVertexBufferAttribute attrs[] = {{0, 0, 1, 0}, {0, 1, 2, 12}};
		vertices->SetFormat(1, 2, 20, attrs);
	}

	VkRenderState* Ready()
	{
		VkRenderState* state = device->GetRenderState();
		state->SetRenderTarget(&target, nullptr, 256, 256, VK_FORMAT_R8G8B8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);
		state->SetVertexBuffer(vertices.get());
		state->EnableTexture(true);
		state->SetRenderStyle(STYLE_Normal);
		return state;
	}

	void Finish()
	{
		VkRenderState* state = device->GetRenderState();
		state->EndRenderPass();
		device->GetCommands()->WaitForCommands(false, false);
		state->EndFrame();
	}

	VulkanRenderDevice* device = nullptr;
	VkTextureImage target;
	std::unique_ptr<IVertexBuffer> vertices;
};

DrawSetup& Setup()
{
	static DrawSetup setup;
	return setup;
}

// Counts the create calls made while the benchmark's loop runs.
struct CountedCreates
{
	CountedCreates()
	{
		CreateCalls = 0;
		PipelineCreateCalls = 0;
		RealCreateGraphicsPipelines = vkCreateGraphicsPipelines;
		RealAllocateDescriptorSets = vkAllocateDescriptorSets;
		RealCreateFramebuffer = vkCreateFramebuffer;
		RealCreateBuffer = vkCreateBuffer;
		RealAllocateMemory = vkAllocateMemory;
		vkCreateGraphicsPipelines = CountPipelines;
		vkAllocateDescriptorSets = CountSets;
		vkCreateFramebuffer = CountFramebuffers;
		vkCreateBuffer = CountBuffers;
		vkAllocateMemory = CountMemory;
	}
	~CountedCreates()
	{
		vkCreateGraphicsPipelines = RealCreateGraphicsPipelines;
		vkAllocateDescriptorSets = RealAllocateDescriptorSets;
		vkCreateFramebuffer = RealCreateFramebuffer;
		vkCreateBuffer = RealCreateBuffer;
		vkAllocateMemory = RealAllocateMemory;
	}
};

// kind 0: nothing changes; 1: the stream data changes every draw; 2: the
// render style, and with it the pipeline, switches every draw.
void DrawRecorded(benchmark::State& state)
{
	DrawSetup& setup = Setup();
	if (setup.device == nullptr)
	{
		state.SkipWithError("no Vulkan window or device (an X server and a Vulkan driver are needed)");
		return;
	}
	const int kind = int(state.range(0));
	VkRenderState* renderState = setup.Ready();
	// Both pipelines and the pass exist before the count starts.
	renderState->Draw(2, 0, 3);
	renderState->SetRenderStyle(STYLE_Translucent);
	renderState->Draw(2, 0, 3);
	renderState->SetRenderStyle(STYLE_Normal);
	renderState->Draw(2, 0, 3);

	int64_t draws = 0;
	int creates = 0;
	{
		CountedCreates counted;
		for (auto _ : state)
		{
			if (kind == 1)
				renderState->SetDesaturation(float(draws & 1));
			else if (kind == 2)
				renderState->SetRenderStyle((draws & 1) ? STYLE_Translucent : STYLE_Normal);
			renderState->Draw(2, 0, 3);
			draws++;
		}
		creates = CreateCalls;
	}
	setup.Finish();
	state.counters["creates"] = double(creates);
	state.SetItemsProcessed(draws);
}
BENCHMARK(DrawRecorded)->Arg(0)->Arg(1)->Arg(2)->Iterations(20000)->Repetitions(5)->Unit(benchmark::kNanosecond);

// Start-up's program compilation: the 52 calls, on a fresh shader manager.
void StartupCompilation(benchmark::State& state)
{
	DrawSetup& setup = Setup();
	if (setup.device == nullptr)
	{
		state.SkipWithError("no Vulkan window or device (an X server and a Vulkan driver are needed)");
		return;
	}
	for (auto _ : state)
	{
		VkShaderManager shaders(setup.device);
		int calls = 1;
		while (!shaders.CompileNextShader())
			calls++;
		state.counters["calls"] = calls;
		state.PauseTiming();
		shaders.Deinit();
		state.ResumeTiming();
	}
}
BENCHMARK(StartupCompilation)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The pipelines a level start makes: the fifteen materials with and without
// alpha test, in the triangle types the scene draws, after the render
// buffers were made again; arg 1 with the pipeline cache, arg 0 without.
void LevelStartPipelines(benchmark::State& state)
{
	DrawSetup& setup = Setup();
	if (setup.device == nullptr)
	{
		state.SkipWithError("no Vulkan window or device (an X server and a Vulkan driver are needed)");
		return;
	}
	while (!setup.device->CompileNextShader())
	{
	}
	VkRenderPassManager* passes = setup.device->GetRenderPassManager();
	const int format = static_cast<VkHardwareVertexBuffer*>(setup.vertices.get())->mVertexFormat;
	VkRenderPassKey passKey;
	passKey.Samples = VK_SAMPLE_COUNT_1_BIT;
	passKey.DrawBuffers = 1;
	passKey.DrawBufferFormat = VK_FORMAT_R8G8B8A8_UNORM;
	std::vector<VkPipelineKey> keys;
	for (int shader = 0; shader < 15; shader++)
	{
		for (int alpha = 0; alpha < 2; alpha++)
		{
			for (int drawType : {2, 4})
			{
				VkPipelineKey key;
				key.RenderStyle = LegacyRenderStyles[STYLE_Normal];
				key.EffectShader = -1;
				key.MaterialShader = shader;
				key.AlphaTest = alpha;
				key.DepthTest = 1;
				key.DepthWrite = 1;
				key.ColorMask = 15;
				key.VertexFormat = format;
				key.DrawType = drawType;
				key.NumTextureLayers = 11;
				keys.push_back(key);
			}
		}
	}
	WithoutCache = state.range(0) == 0;
	CountedCreates counted;
	for (auto _ : state)
	{
		state.PauseTiming();
		passes->RenderBuffersReset();
		state.ResumeTiming();
		VkRenderPassSetup* setupForPass = passes->GetRenderPass(passKey);
		for (const VkPipelineKey& key : keys)
			setupForPass->GetPipeline(key);
	}
	WithoutCache = false;
	state.counters["pipelines"] = double(keys.size());
}
BENCHMARK(LevelStartPipelines)->Arg(0)->Arg(1)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace
