// The render device's programs, passes, pipelines, descriptor sets and
// render state on lavapipe, made on a game window the way the video driver
// makes them, with the engine's shader sources as its archive and the
// validation layer watching: each program compiled when first asked for,
// the user shaders of GLDEFS at the start, the pipeline cache kept between runs, the
// pipeline layouts and vertex formats, blending, the descriptor pools and
// the draws the render state records.

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "render/postprocess/resources.h"
#include "render/postprocess/shader_tables.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/hardware_buffers.h"
#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/render_device_fixture.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/shader_manager.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "support/graphics_libraries.h"
#include "support/print_capture.h"
#include "support/shader_archive.h"
#include "support/tempdir.h"
#include "support/source_paths.h"
#include "textures/material.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "draw2d/video.h"

namespace
{

// The programs the shader manager compiled, in order.
std::vector<std::pair<std::string, std::string>> CompiledSources;
void RecordSource(const FString& name, const FString& source)
{
	CompiledSources.emplace_back(name.GetChars(), source.GetChars());
}

// Counts of the create calls the tests look at, with what they were given.
struct CreateCounts
{
	std::vector<uint32_t> pipelineLayoutSets;
	std::vector<std::vector<VkPushConstantRange>> pushRanges;
	std::vector<uint32_t> setLayoutBindings;
	std::vector<std::vector<VkDescriptorPoolSize>> poolSizes;
	std::vector<size_t> cacheInitialSizes;
	int renderPasses = 0;
	int pipelines = 0;
	std::vector<uint32_t> drawIndexedCounts;
	std::vector<int32_t> drawIndexedOffsets;
	int draws = 0;
	std::vector<VkRenderPass> begunPasses;
};
CreateCounts Counted;

PFN_vkCreatePipelineLayout RealCreatePipelineLayout;
PFN_vkCreateDescriptorSetLayout RealCreateDescriptorSetLayout;
PFN_vkCreateDescriptorPool RealCreateDescriptorPool;
PFN_vkCreatePipelineCache RealCreatePipelineCache;
PFN_vkCreateRenderPass RealCreateRenderPass;
PFN_vkCreateGraphicsPipelines RealCreateGraphicsPipelines;
PFN_vkCmdDrawIndexed RealCmdDrawIndexed;
PFN_vkCmdDraw RealCmdDraw;
PFN_vkCmdBeginRenderPass RealCmdBeginRenderPass;

VkResult VKAPI_PTR CountPipelineLayout(VkDevice device, const VkPipelineLayoutCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkPipelineLayout* layout)
{
	Counted.pipelineLayoutSets.push_back(info->setLayoutCount);
	Counted.pushRanges.emplace_back(info->pPushConstantRanges, info->pPushConstantRanges + info->pushConstantRangeCount);
	return RealCreatePipelineLayout(device, info, allocator, layout);
}

VkResult VKAPI_PTR CountSetLayout(VkDevice device, const VkDescriptorSetLayoutCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkDescriptorSetLayout* layout)
{
	Counted.setLayoutBindings.push_back(info->bindingCount);
	return RealCreateDescriptorSetLayout(device, info, allocator, layout);
}

VkResult VKAPI_PTR CountPool(VkDevice device, const VkDescriptorPoolCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkDescriptorPool* pool)
{
	Counted.poolSizes.emplace_back(info->pPoolSizes, info->pPoolSizes + info->poolSizeCount);
	return RealCreateDescriptorPool(device, info, allocator, pool);
}

VkResult VKAPI_PTR CountCache(VkDevice device, const VkPipelineCacheCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkPipelineCache* cache)
{
	Counted.cacheInitialSizes.push_back(info->initialDataSize);
	return RealCreatePipelineCache(device, info, allocator, cache);
}

VkResult VKAPI_PTR CountRenderPass(VkDevice device, const VkRenderPassCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkRenderPass* pass)
{
	Counted.renderPasses++;
	return RealCreateRenderPass(device, info, allocator, pass);
}

VkResult VKAPI_PTR CountPipelines(VkDevice device, VkPipelineCache cache, uint32_t count,
	const VkGraphicsPipelineCreateInfo* infos, const VkAllocationCallbacks* allocator, VkPipeline* pipelines)
{
	Counted.pipelines += int(count);
	return RealCreateGraphicsPipelines(device, cache, count, infos, allocator, pipelines);
}

void VKAPI_PTR CountDrawIndexed(VkCommandBuffer cmd, uint32_t indexCount, uint32_t instances, uint32_t firstIndex,
	int32_t vertexOffset, uint32_t firstInstance)
{
	Counted.drawIndexedCounts.push_back(indexCount);
	Counted.drawIndexedOffsets.push_back(vertexOffset);
	RealCmdDrawIndexed(cmd, indexCount, instances, firstIndex, vertexOffset, firstInstance);
}

void VKAPI_PTR CountDraw(VkCommandBuffer cmd, uint32_t vertices, uint32_t instances, uint32_t first,
	uint32_t firstInstance)
{
	Counted.draws++;
	RealCmdDraw(cmd, vertices, instances, first, firstInstance);
}

void VKAPI_PTR CountBeginPass(VkCommandBuffer cmd, const VkRenderPassBeginInfo* info, VkSubpassContents contents)
{
	Counted.begunPasses.push_back(info->renderPass);
	RealCmdBeginRenderPass(cmd, info, contents);
}

// The real entry points, taken before the counting ones replace them.
struct RealEntryPoints
{
	RealEntryPoints()
	{
		Counted = CreateCounts();
		RealCreatePipelineLayout = vkCreatePipelineLayout;
		RealCreateDescriptorSetLayout = vkCreateDescriptorSetLayout;
		RealCreateDescriptorPool = vkCreateDescriptorPool;
		RealCreatePipelineCache = vkCreatePipelineCache;
		RealCreateRenderPass = vkCreateRenderPass;
		RealCreateGraphicsPipelines = vkCreateGraphicsPipelines;
		RealCmdDrawIndexed = vkCmdDrawIndexed;
		RealCmdDraw = vkCmdDraw;
		RealCmdBeginRenderPass = vkCmdBeginRenderPass;
	}
};

// Every create and record entry the tests count goes through the counters
// while one of these lives.
struct CountingSwaps : RealEntryPoints
{
	lavapipe::EntryPointSwap<PFN_vkCreatePipelineLayout> layouts{vkCreatePipelineLayout, CountPipelineLayout};
	lavapipe::EntryPointSwap<PFN_vkCreateDescriptorSetLayout> setLayouts{vkCreateDescriptorSetLayout, CountSetLayout};
	lavapipe::EntryPointSwap<PFN_vkCreateDescriptorPool> pools{vkCreateDescriptorPool, CountPool};
	lavapipe::EntryPointSwap<PFN_vkCreatePipelineCache> caches{vkCreatePipelineCache, CountCache};
	lavapipe::EntryPointSwap<PFN_vkCreateRenderPass> passes{vkCreateRenderPass, CountRenderPass};
	lavapipe::EntryPointSwap<PFN_vkCreateGraphicsPipelines> pipelines{vkCreateGraphicsPipelines, CountPipelines};
	lavapipe::EntryPointSwap<PFN_vkCmdDrawIndexed> drawIndexed{vkCmdDrawIndexed, CountDrawIndexed};
	lavapipe::EntryPointSwap<PFN_vkCmdDraw> draws{vkCmdDraw, CountDraw};
	lavapipe::EntryPointSwap<PFN_vkCmdBeginRenderPass> begins{vkCmdBeginRenderPass, CountBeginPass};
};

class VulkanPipelinesOnLavapipe : public lavapipe::RenderDeviceTest
{
protected:
	void SetUp() override
	{
		OpenWindow(640, 400);
		if (HasFatalFailure())
			return;
		VkShaderManager::SourceHook = RecordSource;
		CompiledSources.clear();
	}

	void TearDown() override
	{
		DropDevice();
		VkShaderManager::SourceHook = nullptr;
		UserShaderList.Clear();
		r_skipmats = false;
		CloseWindow();
	}

	// Calls CompileNextShader until it reports completion; the number of
	// calls it took.
	int CompileAll()
	{
		int calls = 0;
		bool done = false;
		while (!done && calls < 200)
		{
			done = device->CompileNextShader();
			calls++;
		}
		return calls;
	}

	std::filesystem::path CacheFile() const { return CacheHome() / "velmor" / "pipelinecache.qvpc"; }

	std::vector<uint8_t> ReadCacheFile() const
	{
		std::ifstream file(CacheFile(), std::ios::binary);
		return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
	}

	VkShaderManager* Shaders() { return device->GetShaderManager(); }
	VkRenderPassManager* Passes() { return device->GetRenderPassManager(); }
	VkDescriptorSetManager* Descriptors() { return device->GetDescriptorSetManager(); }
	VkRenderStateMolten* State() { return static_cast<VkRenderStateMolten*>(device->GetRenderState()); }
};

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
	return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
		uint32_t(bytes[offset + 3]) << 24;
}

// Nothing is compiled ahead of the pipelines that ask: each program when
// first asked for, once, and it stays where it is while the others are
// compiled. Every program of both passes compiles.
TEST_F(VulkanPipelinesOnLavapipe, EachProgramIsCompiledWhenFirstAskedFor)
{
	MakeDevice();
	VkShaderManager* shaders = Shaders();
	EXPECT_TRUE(device->CompileNextShader()) << "without user shaders the start compiles nothing";
	EXPECT_TRUE(CompiledSources.empty());
	EXPECT_EQ(shaders->BuiltCount(), 0u);

	VkShaderProgram* specular = shaders->Get(3, false, 0);
	ASSERT_NE(specular, nullptr);
	ASSERT_EQ(CompiledSources.size(), 2u);
	EXPECT_EQ(CompiledSources[1].first, "Specular");
	EXPECT_NE(CompiledSources[1].second.find("#define NO_ALPHATEST\n"), std::string::npos);
	EXPECT_EQ(shaders->Get(3, false, 0), specular);
	EXPECT_EQ(CompiledSources.size(), 2u) << "compiled once";

	// Pass by pass: fifteen alpha-testing rows, six without, five effects.
	for (int pass = 0; pass < 2; pass++)
	{
		for (unsigned row = 0; row < 15; row++)
			EXPECT_NE(shaders->Get(row, true, pass), nullptr) << pass << " " << row;
		for (unsigned row = 0; row < 6; row++)
			EXPECT_NE(shaders->Get(row, false, pass), nullptr) << pass << " " << row;
		for (int effect = 0; effect < 5; effect++)
			EXPECT_NE(shaders->GetEffect(effect, pass), nullptr) << pass << " " << effect;
	}
	EXPECT_EQ(shaders->BuiltCount(), 52u);
	ASSERT_EQ(CompiledSources.size(), 104u);
	EXPECT_EQ(shaders->Get(3, false, 0), specular) << "the first program stayed where it was";
	for (const auto& [name, source] : CompiledSources)
	{
		EXPECT_EQ(source.rfind("#version 460\n#extension GL_EXT_ray_query : enable\n", 0), 0u) << name;
		EXPECT_NE(source.find("\n#define MAX_STREAM_DATA 170\n"), std::string::npos) << name;
		EXPECT_EQ(source.find("#define SUPPORTS_RAYTRACING"), std::string::npos) << name;
	}
	// After the first program: the alpha-testing rows of the normal pass,
	// the fragment stage after its vertex stage; the g-buffer pass's after
	// the normal pass's 26 programs.
	EXPECT_EQ(CompiledSources[2 + 2 * 3 + 1].first, "Specular");
	EXPECT_EQ(CompiledSources[2 + 2 * 3 + 1].second.find("#define NO_ALPHATEST\n"), std::string::npos);
	EXPECT_EQ(CompiledSources[52].second.find("#define GBUFFER_PASS\n"), std::string::npos);
	EXPECT_NE(CompiledSources[52 + 1].second.find("#define GBUFFER_PASS\n"), std::string::npos);

	// Rows 0 to 5 have their own program without alpha test; the others
	// always test alpha.
	EXPECT_NE(shaders->Get(3, false, 0), shaders->Get(3, true, 0));
	EXPECT_EQ(shaders->Get(6, false, 0), shaders->Get(6, true, 0));
	EXPECT_NE(shaders->Get(3, false, 0), shaders->Get(3, false, 1));
	EXPECT_NE(shaders->GetEffect(4, 0), shaders->GetEffect(4, 1));
	EXPECT_EQ(shaders->Get(15, true, 0), nullptr);
	EXPECT_EQ(shaders->Get(0, true, 2), nullptr);
	EXPECT_EQ(shaders->GetEffect(5, 0), nullptr);
	EXPECT_EQ(shaders->GetEffect(-1, 0), nullptr);
	EXPECT_EQ(CompiledSources.size(), 104u);
}

// The user shaders of GLDEFS, a mod's, are compiled at the start, one a
// call, so that one that does not build ends the start; the built-in
// programs still wait for their pipelines.
TEST_F(VulkanPipelinesOnLavapipe, UserShadersOfGLDEFSAreCompiledOneACallAtTheStart)
{
	// An older material interface that calls the noise functions, which
	// Vulkan's GLSL lacks, and a texture-coordinate function of the OpenGL
	// era.
	LoadArchive({{"user/legacy.fp",
					 "Material ProcessMaterial() { Material m; m.Base = getTexel(vTexCoord.st) + "
					 "vec4(noise1(1.0), noise2(vec2(1.0)).x, noise3(vec3(1.0)).y, noise4(vec4(1.0)).w);\n"
					 "m.Bright = vec4(0.0); m.Glow = vec4(0.0); m.Normal = vec3(0.0, 0.0, 1.0); m.Specular = vec3(0.0);\n"
					 "m.Glossiness = 0.0; m.SpecularLevel = 0.0; m.Metallic = 0.0; m.Roughness = 0.0; m.AO = 0.0;\n"
					 "return m; }\n"},
		{"user/coords.fp", "vec2 GetTexCoord() { return gl_TexCoord[0].st * 2.0; }\n"}});
	UserShaderDesc legacy;
	legacy.shader = "shaders/user/legacy.fp";
	legacy.shaderType = 3;
	UserShaderDesc coords;
	coords.shader = "shaders/user/coords.fp";
	coords.defines = "#define COORDS\n";
	UserShaderList.Push(legacy);
	UserShaderList.Push(coords);
	MakeDevice();

	EXPECT_EQ(CompileAll(), 2 * 2 + 1);
	ASSERT_EQ(CompiledSources.size(), 2u * 2 * 2);
	EXPECT_EQ(Shaders()->BuiltCount(), 4u);
	EXPECT_NE(CompiledSources[4 + 1].second.find("#define GBUFFER_PASS\n"), std::string::npos);

	const auto& legacyFragment = CompiledSources[1];
	EXPECT_EQ(legacyFragment.first, "legacy");
	EXPECT_NE(legacyFragment.second.find("#define SPECULAR\n#define NORMALMAP\n\n\n#define LEGACY_USER_SHADER\n"),
		std::string::npos);
	const auto& coordsFragment = CompiledSources[3];
	EXPECT_EQ(coordsFragment.first, "coords");
	EXPECT_NE(coordsFragment.second.find("#define COORDS\n"), std::string::npos);
	EXPECT_EQ(coordsFragment.second.find("#define LEGACY_USER_SHADER"), std::string::npos);
	EXPECT_EQ(coordsFragment.second.find("gl_TexCoord[0]"), std::string::npos);
	EXPECT_NE(coordsFragment.second.find("vTexCoord.st * 2.0"), std::string::npos);
	const std::string defaultMaterial2 =
		testsupport::ReadText(testsupport::ShaderSourceFolder() / "glsl" / "func_defaultmat2.fp");
	EXPECT_NE(coordsFragment.second.find(defaultMaterial2), std::string::npos);

	VkShaderManager* shaders = Shaders();
	for (int pass = 0; pass < 2; pass++)
	{
		EXPECT_NE(shaders->Get(15, true, pass), nullptr);
		EXPECT_EQ(shaders->Get(15, false, pass), shaders->Get(15, true, pass));
		EXPECT_NE(shaders->Get(16, false, pass), nullptr);
		EXPECT_EQ(shaders->Get(17, true, pass), nullptr);
	}
	EXPECT_EQ(CompiledSources.size(), 2u * 2 * 2) << "the user programs were compiled once";
}

// The start reads no lump of a built-in program nothing has asked for; the
// first pipeline that asks for it ends with the lump's name, and so does
// the next ask. A user shader's missing lump ends the start.
TEST_F(VulkanPipelinesOnLavapipe, AMissingLumpStopsTheProgramThatNeedsItWithItsName)
{
	// The engine's table names the specular row's lump for what it holds.
	LoadArchive({{"glsl/func_specular.fp", std::nullopt}});
	MakeDevice();
	EXPECT_TRUE(device->CompileNextShader());
	EXPECT_NE(Shaders()->Get(0, true, 0), nullptr);
	const auto failure = [](const std::function<void()>& ask) {
		try
		{
			ask();
		}
		catch (const CEngineError& error)
		{
			return std::string(error.what());
		}
		return std::string("no error");
	};
	for (int ask = 0; ask < 2; ask++)
	{
		EXPECT_EQ(failure([this] { Shaders()->Get(3, true, 0); }), "Unable to load 'shaders/glsl/func_specular.fp'")
			<< ask;
	}
	EXPECT_EQ(Shaders()->BuiltCount(), 1u);

	UserShaderDesc missing;
	missing.shader = "shaders/user/nosuch.fp";
	UserShaderList.Push(missing);
	EXPECT_EQ(failure([this] { device->CompileNextShader(); }), "Unable to load 'shaders/user/nosuch.fp'");
}

// A program without a draw's unused parts that does not build costs only
// speed: the full program serves, compiled then if it was not yet, and the
// reduced one is not tried again.
TEST_F(VulkanPipelinesOnLavapipe, AReducedProgramThatDoesNotBuildGivesTheFullOne)
{
	const std::string mainFragment =
		testsupport::ReadText(testsupport::ShaderSourceFolder() / "glsl" / "main.fp");
	LoadArchive({{"glsl/main.fp", "#ifdef NO_LIGHTMAP\n#error not without the light map\n#endif\n" + mainFragment}});
	MakeDevice();
	const unsigned scene = SKIP_ALL & ~unsigned(SKIP_SCENE);
	VkShaderProgram* program = Shaders()->GetReduced(0, true, 0, scene);
	ASSERT_NE(program, nullptr);
	EXPECT_NE(program->frag, nullptr);
	EXPECT_EQ(program, Shaders()->Get(0, true, 0));
	const size_t compiled = CompiledSources.size();
	EXPECT_EQ(Shaders()->GetReduced(0, true, 0, scene), program);
	EXPECT_EQ(CompiledSources.size(), compiled);
}

TEST_F(VulkanPipelinesOnLavapipe, ProgramsFollowTheInstanceVersion)
{
	// The maker's steps with an instance that offers only API 1.1.
	unsigned count = 64;
	const char* names[64];
	ASSERT_TRUE(I_GetVulkanPlatformExtensions(&count, names));
	VulkanInstanceBuilder builder;
	builder.DebugLayer(true).ApiVersionsToTry({VK_API_VERSION_1_1});
	for (unsigned i = 0; i < count; i++)
		builder.RequireExtension(names[i]);
	testing::internal::CaptureStdout();
	std::shared_ptr<VulkanInstance> instance = builder.Create();
	uint64_t handle = 0;
	ASSERT_TRUE(I_CreateVulkanSurface(instance->Instance, &handle));
	device = std::make_unique<VulkanRenderDevice>(nullptr, false,
		std::make_shared<VulkanSurface>(instance, VkSurfaceKHR(handle)));
	lavapipe::FailOnLayerOutput(testing::internal::GetCapturedStdout());
	watch = std::make_unique<lavapipe::ValidationWatch>(instance->Instance);
	instance.reset();
	activeFrameBuffer = device.get();
	device->InitializeState();

	EXPECT_STREQ(Shaders()->GetTargetGlslVersion(), "#version 450 core\n");
	EXPECT_NE(Shaders()->Get(0, true, 0), nullptr);
	ASSERT_EQ(CompiledSources.size(), 2u);
	EXPECT_EQ(CompiledSources[0].second.rfind("#version 450 core\n", 0), 0u);
	EXPECT_EQ(CompiledSources[1].second.rfind("#version 450 core\n", 0), 0u);
}

TEST_F(VulkanPipelinesOnLavapipe, PostProcessProgramsAreMadeOnceAndLetGoOfTheDevice)
{
	MakeDevice();
	LoadArchive({{"pp/plain.fp", "layout(location = 0) in vec2 TexCoord;\nlayout(location = 0) out vec4 FragColor;\n"
									"void main() { FragColor = vec4(TexCoord, 0.0, 1.0); }\n"}});
	PPShader plain("shaders/pp/plain.fp", "", {});
	VkPPShader* made = Shaders()->GetVkShader(&plain);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(Shaders()->GetVkShader(&plain), made);
	ASSERT_EQ(CompiledSources.size(), 2u);
	EXPECT_EQ(CompiledSources[1].second.find("Uniforms"), std::string::npos);
	EXPECT_NE(made->VertexShader, nullptr);
	EXPECT_NE(made->FragmentShader, nullptr);

	// Shutting the device down detaches it; destroying it afterwards touches
	// neither device nor manager.
	device->GetShaderManager()->Deinit();
	EXPECT_EQ(made->fb, nullptr);
	EXPECT_EQ(made->FragmentShader, nullptr);
	plain.Backend.reset();
}

TEST_F(VulkanPipelinesOnLavapipe, PipelineCacheIsKeptBetweenRuns)
{
	std::vector<uint8_t> bytes;
	{
		CreateDevice();
		CountingSwaps swaps;
		InitializeDevice();
		device->CompileNextShader();
		DropDevice();
		ASSERT_EQ(Counted.cacheInitialSizes, std::vector<size_t>{0});
	}
	EXPECT_FALSE(std::filesystem::exists(CacheFile().string() + ".tmp"));
	bytes = ReadCacheFile();
	ASSERT_GE(bytes.size(), 32u);
	EXPECT_EQ(Word(bytes, 4), 1u);
	EXPECT_EQ(Word(bytes, 8), 0x10005u);

	{
		CreateDevice();
		CountingSwaps swaps;
		InitializeDevice();
		DropDevice();
		EXPECT_EQ(Counted.cacheInitialSizes, std::vector<size_t>{bytes.size()});
	}

	// A cut file, a foreign header version and another device's file give
	// an empty cache, each with the reason on the console, and the file is
	// written again whole.
	std::vector<uint8_t> foreign = bytes;
	foreign[4] = 2;
	std::vector<uint8_t> otherDevice = bytes;
	otherDevice[12] ^= 1;
	const struct
	{
		std::vector<uint8_t> bytes;
		const char* reason;
	} broken[] = {{std::vector<uint8_t>(bytes.begin(), bytes.begin() + 31), "(shorter than its header)"},
		{foreign, "(of another header version)"}, {otherDevice, "(made for another device or driver)"}};
	for (const auto& file : broken)
	{
		std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc)
			.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
		CreateDevice();
		CountingSwaps swaps;
		PrintCapture printed;
		InitializeDevice();
		DropDevice();
		EXPECT_EQ(Counted.cacheInitialSizes, std::vector<size_t>{0});
		EXPECT_NE(printed.Text().find("The pipeline cache " + CacheFile().string() + " is refused " + file.reason),
			std::string::npos) << printed.Text();
		EXPECT_FALSE(std::filesystem::exists(CacheFile().string() + ".tmp"));
		EXPECT_EQ(ReadCacheFile(), bytes);
	}
}

TEST_F(VulkanPipelinesOnLavapipe, ACacheFolderThatCannotBeWrittenIsNoError)
{
	// A plain file where the cache folder should be: nothing can be made
	// under it, whoever runs the test.
	std::ofstream(CacheHome().string()) << "not a folder";
	MakeDevice();
	Shaders()->Get(0, true, 0);
	EXPECT_NO_THROW(Frame());
	EXPECT_NO_THROW(DropDevice());
	EXPECT_TRUE(std::filesystem::is_regular_file(CacheHome()));
}

TEST_F(VulkanPipelinesOnLavapipe, LayoutsFormatsAndSetupsAreMadeOnce)
{
	MakeDevice();
	CountingSwaps swaps;
	VkRenderPassManager* passes = Passes();
	passes->PipelineLayouts.clear();

	passes->GetPipelineLayout(0);
	ASSERT_EQ(Counted.pipelineLayoutSets, std::vector<uint32_t>{2});
	passes->GetPipelineLayout(5);
	ASSERT_EQ(passes->PipelineLayouts.size(), 6u);
	for (size_t i = 1; i < 5; i++)
		EXPECT_EQ(passes->PipelineLayouts[i], nullptr) << i;
	ASSERT_EQ(Counted.pipelineLayoutSets, (std::vector<uint32_t>{2, 3}));
	ASSERT_EQ(Counted.pushRanges[1].size(), 1u);
	EXPECT_EQ(Counted.pushRanges[1][0].offset, 0u);
	EXPECT_EQ(Counted.pushRanges[1][0].size, 68u);
	EXPECT_EQ(Counted.pushRanges[1][0].stageFlags, VkShaderStageFlags(VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT));
	EXPECT_EQ(passes->GetPipelineLayout(5), passes->PipelineLayouts[5].get());
	EXPECT_EQ(Counted.pipelineLayoutSets.size(), 2u);

	// Formats: the same attributes in another order are another format;
	// the vertex colour and normal locations set the vertex-data bits.
	const FVertexBufferAttribute plain[] = {{0, 0, 1, 0}, {0, 1, 2, 12}};
	const FVertexBufferAttribute swapped[] = {{0, 1, 2, 12}, {0, 0, 1, 0}};
	const FVertexBufferAttribute full[] = {{0, 0, 1, 0}, {0, 2, 4, 12}, {0, 4, 5, 16}};
	const int a = passes->GetVertexFormat(1, 2, 20, plain);
	const int b = passes->GetVertexFormat(1, 2, 20, swapped);
	const int c = passes->GetVertexFormat(1, 3, 20, full);
	EXPECT_NE(a, b);
	EXPECT_EQ(passes->GetVertexFormat(1, 2, 20, plain), a);
	EXPECT_EQ(passes->GetVertexFormat(a)->UseVertexData, 0);
	EXPECT_EQ(passes->GetVertexFormat(c)->UseVertexData, 3);
	EXPECT_THROW(passes->GetVertexFormat(-1), CVulkanError);

	// A setup per target shape until the render buffers are made again.
	VkRenderPassKey key;
	key.Samples = VK_SAMPLE_COUNT_1_BIT;
	key.DrawBuffers = 1;
	key.DrawBufferFormat = VK_FORMAT_R8G8B8A8_UNORM;
	VkRenderPassSetup* setup = passes->GetRenderPass(key);
	EXPECT_EQ(passes->GetRenderPass(key), setup);
	setup->GetRenderPass(0);
	setup->GetRenderPass(0);
	EXPECT_EQ(Counted.renderPasses, 1);
	passes->RenderBuffersReset();
	EXPECT_TRUE(passes->RenderPassSetups.empty());
	passes->GetRenderPass(key)->GetRenderPass(0);
	EXPECT_EQ(Counted.renderPasses, 2);
	EXPECT_EQ(passes->RenderPassSetups.size(), 1u);
}

struct BlendCase
{
	FRenderStyle style;
	bool blending;
	VkBlendOp op;
	VkBlendFactor source;
	VkBlendFactor destination;
};

TEST(VulkanBlendMode, StylesTurnIntoBlendStates)
{
	const BlendCase cases[] = {
		{{1, 1, 0, 0}, false, VK_BLEND_OP_ADD, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ZERO},
		{{1, 1, 0, 4}, true, VK_BLEND_OP_ADD, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ZERO},
		{{1, 2, 3, 0}, true, VK_BLEND_OP_ADD, VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
		{{2, 2, 1, 0}, true, VK_BLEND_OP_SUBTRACT, VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE},
		{{3, 1, 1, 0}, true, VK_BLEND_OP_REVERSE_SUBTRACT, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE},
		{{0, 16, 19, 0}, true, VK_BLEND_OP_ADD, VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA},
		{{5, 1, 0, 0}, true, VK_BLEND_OP_ADD, VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
		{{0x21, 2, 3, 0}, true, VK_BLEND_OP_ADD, VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
	};
	for (const BlendCase& item : cases)
	{
		ColorBlendAttachmentBuilder builder;
		BlendMode(builder, item.style);
		const VkPipelineColorBlendAttachmentState state = builder.Create();
		SCOPED_TRACE(testing::Message() << "style " << std::hex << item.style.AsDWORD);
		EXPECT_EQ(state.blendEnable != VK_FALSE, item.blending);
		EXPECT_EQ(state.colorBlendOp, item.op);
		EXPECT_EQ(state.alphaBlendOp, item.op);
		EXPECT_EQ(state.srcColorBlendFactor, item.source);
		EXPECT_EQ(state.dstColorBlendFactor, item.destination);
		EXPECT_EQ(state.srcAlphaBlendFactor, item.source);
		EXPECT_EQ(state.dstAlphaBlendFactor, item.destination);
	}
}

TEST_F(VulkanPipelinesOnLavapipe, DescriptorPoolsAndLayoutsFollowTheirCounts)
{
	CreateDevice();
	CountingSwaps swaps;
	InitializeDevice();
	// Set 0 without ray queries: shadow map and lightmap only, and its pool
	// holds image samplers alone. The fixed layout is the second one made.
	ASSERT_GE(Counted.setLayoutBindings.size(), 2u);
	EXPECT_EQ(Counted.setLayoutBindings[0], 5u);
	EXPECT_EQ(Counted.setLayoutBindings[1], 2u);
	ASSERT_GE(Counted.poolSizes.size(), 2u);
	ASSERT_EQ(Counted.poolSizes[1].size(), 1u);
	EXPECT_EQ(Counted.poolSizes[1][0].type, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);

	VkDescriptorSetManager* descriptors = Descriptors();
	Counted.setLayoutBindings.clear();
	VulkanDescriptorSetLayout* eleven = descriptors->GetTextureSetLayout(11);
	VulkanDescriptorSetLayout* three = descriptors->GetTextureSetLayout(3);
	EXPECT_EQ(Counted.setLayoutBindings, (std::vector<uint32_t>{11, 3}));
	EXPECT_EQ(descriptors->GetTextureSetLayout(3), three);
	EXPECT_EQ(descriptors->GetTextureSetLayout(11), eleven);
	EXPECT_EQ(Counted.setLayoutBindings.size(), 2u);

	// 2000 descriptors in 1000 sets per pool: 181 sets of 11 leave 9, so
	// the 182nd starts a new pool.
	std::vector<std::unique_ptr<VulkanDescriptorSet>> sets;
	for (int i = 0; i < 181; i++)
		sets.push_back(descriptors->AllocateTextureDescriptorSet(11));
	EXPECT_EQ(descriptors->TexturePoolCount(), 1u);
	EXPECT_EQ(descriptors->TextureDescriptorsLeftInPool(), 9);
	sets.push_back(descriptors->AllocateTextureDescriptorSet(11));
	EXPECT_EQ(descriptors->TexturePoolCount(), 2u);
	EXPECT_EQ(descriptors->TextureSetsLeft(), 999);
	sets.clear();

	// The null set binds the null texture to all eleven slots; after a
	// reset it comes from a new pool.
	VulkanDescriptorSet* null = descriptors->GetNullTextureDescriptorSet();
	ASSERT_NE(null, nullptr);
	EXPECT_EQ(descriptors->GetNullTextureDescriptorSet(), null);
	descriptors->ResetHWTextureSets();
	EXPECT_EQ(descriptors->TexturePoolCount(), 0u);
	descriptors->GetNullTextureDescriptorSet();
	EXPECT_EQ(descriptors->TexturePoolCount(), 1u);
	device->GetCommands()->WaitForCommands(false, false);
}

// A 100 x 100 colour target and a vertex buffer of one format for the
// render state's draws.
class VulkanRenderStateOnLavapipe : public VulkanPipelinesOnLavapipe
{
protected:
	void SetUp() override
	{
		VulkanPipelinesOnLavapipe::SetUp();
		MakeDevice();
		target.Image = ImageBuilder()
			.Size(100, 100)
			.Format(VK_FORMAT_R8G8B8A8_UNORM)
			.Usage(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT)
			.Create(device->GetDevice());
		target.View = ImageViewBuilder().Image(target.Image.get(), VK_FORMAT_R8G8B8A8_UNORM).Create(device->GetDevice());
		PipelineBarrier()
			.AddImage(target.Image.get(), VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
				VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_IMAGE_ASPECT_COLOR_BIT)
			.Execute(device->GetCommands()->GetDrawCommands(), VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
				VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
		State()->SetRenderTarget(&target, nullptr, 100, 100, VK_FORMAT_R8G8B8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);

		vertices.reset(device->CreateVertexBuffer());
		// Room for the largest fan the tests draw.
		const std::vector<float> data(1600 * 5, 0.0f);
		vertices->SetData(data.size() * sizeof(float), data.data(), BufferUsage_Static);
		const FVertexBufferAttribute attrs[] = {{0, 0, 1, 0}, {0, 1, 2, 12}};
		vertices->SetFormat(1, 2, 20, attrs);
		State()->SetVertexBuffer(vertices.get());
		State()->EnableTexture(true);
	}

	void TearDown() override
	{
		if (device != nullptr)
		{
			State()->EndRenderPass();
			device->GetCommands()->WaitForCommands(false, false);
			State()->SetRenderTarget(nullptr, nullptr, 0, 0, VK_FORMAT_R8G8B8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);
			target.RSFramebuffers.clear();
			target.View.reset();
			target.Image.reset();
			vertices.reset();
		}
		VulkanPipelinesOnLavapipe::TearDown();
	}

	VkTextureImage target;
	std::unique_ptr<IVertexBuffer> vertices;
};

TEST_F(VulkanRenderStateOnLavapipe, ScissorsAreClippedToTheTarget)
{
	struct ScissorCase
	{
		int x, y, w, h;
		VkRect2D expected;
	};
	const ScissorCase cases[] = {
		{0, 0, -1, -1, {{0, 0}, {100, 100}}},
		{-5, -5, 10, 10, {{0, 0}, {5, 5}}},
		{90, 95, 20, 20, {{90, 95}, {10, 5}}},
		{200, 200, 10, 10, {{100, 100}, {0, 0}}},
	};
	for (const ScissorCase& item : cases)
	{
		State()->SetScissor(item.x, item.y, item.w, item.h);
		State()->Draw(2, 0, 3);
		const VkRect2D scissor = State()->LastScissor();
		SCOPED_TRACE(testing::Message() << item.x << "," << item.y << " " << item.w << "x" << item.h);
		EXPECT_EQ(scissor.offset.x, item.expected.offset.x);
		EXPECT_EQ(scissor.offset.y, item.expected.offset.y);
		EXPECT_EQ(scissor.extent.width, item.expected.extent.width);
		EXPECT_EQ(scissor.extent.height, item.expected.extent.height);
	}
}

TEST_F(VulkanRenderStateOnLavapipe, ClearsAreTheNextPassesLoadOperations)
{
	CountingSwaps swaps;
	State()->Clear(7);
	EXPECT_EQ(State()->PendingClears(), 7);
	State()->Draw(2, 0, 3);
	EXPECT_EQ(State()->PendingClears(), 0);
	ASSERT_EQ(Counted.begunPasses.size(), 1u);
	VkRenderPassKey key;
	key.Samples = VK_SAMPLE_COUNT_1_BIT;
	key.DrawBuffers = 1;
	key.DrawBufferFormat = VK_FORMAT_R8G8B8A8_UNORM;
	// Without a depth-stencil attachment only the colour is cleared.
	EXPECT_EQ(Counted.begunPasses[0], Passes()->GetRenderPass(key)->GetRenderPass(4)->renderPass);

	// The next draw stays in the pass; a flush ends it and the next pass
	// loads what is there.
	State()->Draw(2, 0, 3);
	EXPECT_EQ(Counted.begunPasses.size(), 1u);
	device->GetCommands()->FlushCommands(false);
	EXPECT_FALSE(State()->RenderPassOpen());
	State()->Draw(2, 0, 3);
	ASSERT_EQ(Counted.begunPasses.size(), 2u);
	EXPECT_EQ(Counted.begunPasses[1], Passes()->GetRenderPass(key)->GetRenderPass(0)->renderPass);
	EXPECT_EQ(Counted.draws, 3);
}

TEST_F(VulkanRenderStateOnLavapipe, StencilFlagsTurnWritesOff)
{
	struct StencilCase
	{
		int flags;
		int colorMask;
		bool depthWrite;
	};
	for (const StencilCase& item : {StencilCase{-1, 15, true}, StencilCase{0, 15, true}, StencilCase{1, 0, true},
			 StencilCase{2, 15, false}, StencilCase{3, 0, false}})
	{
		State()->SetColorMask(true, true, true, true);
		State()->SetDepthMask(true);
		State()->SetStencil(1, 1, item.flags);
		SCOPED_TRACE(testing::Message() << "flags " << item.flags);
		EXPECT_EQ(State()->ColorWriteMask(), item.colorMask);
		EXPECT_EQ(State()->DepthWriteOn(), item.depthWrite);
	}
}

TEST_F(VulkanRenderStateOnLavapipe, PipelineKeysFollowMaterialsAndSettings)
{
	// The texture owns its materials.
	FGameTexture texture("layers");
	FMaterial* material = new FMaterial(&texture, 0);
	material->ClearLayers();
	while (material->NumLayers() < 12)
		material->AddTextureLayer(nullptr, 0);
	State()->SetMaterialState(material, 0, 0, -1);
	EXPECT_EQ(State()->PipelineKey(2).NumTextureLayers, 12);
	material->ClearLayers();
	material->AddTextureLayer(nullptr, 0);
	EXPECT_EQ(State()->PipelineKey(2).NumTextureLayers, 11);
	State()->SetMaterialState(nullptr, 0, 0, -1);
	EXPECT_EQ(State()->PipelineKey(2).NumTextureLayers, 11);

	for (const int shader : {0, 3, 4, 5})
	{
		State()->SetMaterialState(nullptr, 0, 0, shader);
		r_skipmats = false;
		EXPECT_EQ(State()->PipelineKey(2).MaterialShader, shader);
		r_skipmats = true;
		EXPECT_EQ(State()->PipelineKey(2).MaterialShader, shader == 3 || shader == 4 ? 0 : shader);
	}
	State()->EnableTexture(false);
	EXPECT_EQ(State()->PipelineKey(2).MaterialShader, 6);
	State()->SetMaterialState(nullptr, 0, 0, -1);
}

// A built-in material's pipeline is keyed by the parts its draw leaves
// unused, as OpenGL's programs are; its program is built without them, and
// without the full program. Effects and user materials keep their one
// program.
TEST_F(VulkanRenderStateOnLavapipe, PlainDrawsGetProgramsWithoutTheirUnusedParts)
{
	const unsigned scene = SKIP_ALL & ~unsigned(SKIP_SCENE);
	State()->SetMaterialState(nullptr, 0, 0, 0);
	EXPECT_EQ(State()->PipelineKey(2).ShaderSkips, int(scene));
	State()->SetLightIndex(0);
	EXPECT_EQ(State()->PipelineKey(2).ShaderSkips, int(scene & ~unsigned(SKIP_DYNAMIC_LIGHTS)));
	State()->SetLightIndex(-1);
	State()->levelHasLightmap = true;
	EXPECT_EQ(State()->PipelineKey(2).ShaderSkips, int(scene & ~unsigned(SKIP_LIGHTMAP)));
	State()->levelHasLightmap = false;
	State()->SetMaterialState(nullptr, 0, 0, MaterialShaderCount);
	EXPECT_EQ(State()->PipelineKey(2).ShaderSkips, 0) << "a user material";
	State()->SetMaterialState(nullptr, 0, 0, 0);
	State()->SetEffect(EFF_BURN);
	EXPECT_EQ(State()->PipelineKey(2).ShaderSkips, 0) << "an effect";
	State()->SetEffect(EFF_NONE);

	CompiledSources.clear();
	VkShaderProgram* reduced = Shaders()->GetReduced(0, true, 0, scene);
	ASSERT_NE(reduced, nullptr);
	ASSERT_EQ(CompiledSources.size(), 2u);
	EXPECT_EQ(Shaders()->BuiltCount(), 0u) << "a reduced program needs no full one";
	EXPECT_NE(CompiledSources[1].second.find("#define NO_FOG\n#define NO_2D\n#define NO_DYNAMIC_LIGHTS\n"
		"#define NO_LAYERS\n#define PLAIN_SURFACE\n#define NO_LIGHTMAP\n"), std::string::npos);
	EXPECT_NE(reduced, Shaders()->Get(0, true, 0));
	EXPECT_EQ(Shaders()->GetReduced(0, true, 0, scene), reduced) << "built once";
	EXPECT_EQ(CompiledSources.size(), 4u);
	State()->SetMaterialState(nullptr, 0, 0, -1);
}

TEST_F(VulkanRenderStateOnLavapipe, CameraTexturesAreDrawnOpaqueAndAskForAPicture)
{
	auto* canvas = new FCanvasTexture(64, 64);
	FGameTexture camera(std::unique_ptr<FTexture>(canvas), "camera");
	FMaterial* material = new FMaterial(&camera, 0);
	State()->SetMaterialState(material, 0, 0, -1);
	State()->SetTextureMode(TM_NORMAL);
	State()->Draw(2, 0, 3);
	EXPECT_TRUE(canvas->needsUpdate);
	EXPECT_EQ(State()->PushData().uTextureMode & 0xffff, int(TM_OPAQUE));

	State()->SetTextureMode(TM_STENCIL);
	State()->Draw(2, 0, 3);
	EXPECT_EQ(State()->PushData().uTextureMode & 0xffff, int(TM_STENCIL));
	State()->SetMaterialState(nullptr, 0, 0, -1);
	State()->SetTextureMode(TM_NORMAL);
	State()->Draw(2, 0, 3);
}

TEST_F(VulkanRenderStateOnLavapipe, FansBecomeIndexedTrianglesOfAnySize)
{
	CountingSwaps swaps;
	State()->Draw(3, 0, 2);
	State()->Draw(3, 1, 1);
	EXPECT_TRUE(Counted.drawIndexedCounts.empty());

	State()->Draw(3, 4, 3);
	State()->Draw(3, 0, 1000);
	EXPECT_EQ(device->GetBufferManager()->FanToTrisVertices, 1000);
	State()->Draw(3, 2, 1500);
	EXPECT_EQ(device->GetBufferManager()->FanToTrisVertices, 1500);
	EXPECT_EQ(Counted.drawIndexedCounts, (std::vector<uint32_t>{3, 2994, 1498 * 3}));
	EXPECT_EQ(Counted.drawIndexedOffsets, (std::vector<int32_t>{4, 0, 2}));
}

TEST_F(VulkanRenderStateOnLavapipe, ADrawWithoutAVertexFormatRecordsNothing)
{
	CountingSwaps swaps;
	std::unique_ptr<IVertexBuffer> unformatted(device->CreateVertexBuffer());
	const float data[8] = {};
	unformatted->SetData(sizeof(data), data, BufferUsage_Static);
	State()->SetVertexBuffer(unformatted.get());
	EXPECT_THROW(State()->Draw(2, 0, 3), CVulkanError);
	State()->SetVertexBuffer(nullptr);
	EXPECT_THROW(State()->Draw(2, 0, 3), CVulkanError);
	EXPECT_EQ(Counted.draws, 0);
	EXPECT_TRUE(Counted.begunPasses.empty());
	State()->SetVertexBuffer(vertices.get());
}

} // namespace
