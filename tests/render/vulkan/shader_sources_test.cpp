// The Vulkan backend's program text from the engine's own shader sources:
// the order of its pieces and the patches of older user shaders, then every
// scene program of both passes and every post-processing module compiled
// by glslang's Vulkan rules, and the modules loaded on lavapipe with the
// validation layer watching.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "filesystem/filesystem.h"
#include "render/postprocess/shader_tables.h"
#include "render/vulkan/shader_sources.h"
#include "render/vulkan/wrapper/loader.h"
#include "support/graphics_libraries.h"
#include "support/postprocess_shaders.h"
#include "support/shader_archive.h"
#include "support/tempdir.h"
#include "support/source_paths.h"
#include "utility/engine_errors.h"

namespace
{

using namespace VkShaderSources;

// The user shaders of every kind, and one written for older engines that
// calls texture2D and noise, which Vulkan's GLSL lacks.
testsupport::ShaderChanges UserShaders()
{
	testsupport::ShaderChanges lumps = testsupport::UserShaderLumps();
	lumps["user/old.fp"] = "vec4 ProcessTexel() { return texture2D(tex, gl_TexCoord[0].st) + noise4(vec4(1.0)); }\n";
	return lumps;
}

// A user shader: its lump and the built-in row it extends.
struct UserRow
{
	const char* lump;
	int type;
};
const UserRow UserRows[] = {{"shaders/user/texel.fp", 0}, {"shaders/user/process.fp", 3},
	{"shaders/user/coords.fp", 0}, {"shaders/user/legacymaterial.fp", 0}, {"shaders/user/modern.fp", 4},
	{"shaders/user/oldlight.fp", 5}, {"shaders/user/old.fp", 0}};

// One program: a name for messages, the texts of its two stages, and the
// colour attachments it draws into (3 in the g-buffer pass).
struct Program
{
	std::string name;
	std::string vertex;
	std::string fragment;
	bool postProcess = false;
	int attachments = 1;
};

class VulkanShaderSourcesTest : public testing::Test
{
protected:
	void SetUp() override
	{
		std::vector<std::string> files = {
			dir.write("shaders.pk3", testsupport::ShaderArchive(testsupport::ShaderSourceFolder(), UserShaders())).string()};
		fileSystem.InitMultipleFiles(files);
	}
	void TearDown() override { fileSystem.DeleteAll(); }

	// The fragment text of a built-in row.
	std::string Fragment(int row, bool alphaTest = true, bool gbuffer = false, const VkShaderTarget& target = {})
	{
		const MaterialShaderEntry& entry = MaterialShaderTable[row];
		return FragmentSource(target, "shaders/glsl/main.fp", entry.gettexelfunc, entry.lightfunc, entry.Defines,
			alphaTest, gbuffer)
			.GetChars();
	}
	std::string User(const UserRow& user, bool gbuffer = false)
	{
		const MaterialShaderEntry& base = MaterialShaderTable[user.type];
		return FragmentSource({}, "shaders/glsl/main.fp", user.lump, base.lightfunc, base.Defines, true, gbuffer)
			.GetChars();
	}

	// Every program the backend builds, both passes: the built-in rows with
	// alpha test, the first six without, the user shaders and the effects.
	std::vector<Program> ScenePrograms()
	{
		std::vector<Program> programs;
		const VkShaderTarget target;
		for (int pass = 0; pass < 2; pass++)
		{
			const std::string suffix = pass == 0 ? "" : " (g-buffer)";
			const int attachments = pass == 0 ? 1 : 3;
			for (int row = 0; MaterialShaderTable[row].ShaderName != nullptr; row++)
			{
				const MaterialShaderEntry& entry = MaterialShaderTable[row];
				const std::string vertex = VertexSource(target, "shaders/glsl/main.vp", entry.Defines).GetChars();
				programs.push_back({entry.ShaderName + suffix, vertex, Fragment(row, true, pass == 1), false, attachments});
				if (row < NoAlphaTestShaderCount)
				{
					programs.push_back({entry.ShaderName + suffix + " without alpha test", vertex,
						Fragment(row, false, pass == 1), false, attachments});
				}
			}
			for (const UserRow& user : UserRows)
			{
				programs.push_back({user.lump + suffix,
					VertexSource(target, "shaders/glsl/main.vp", MaterialShaderTable[user.type].Defines).GetChars(),
					User(user, pass == 1), false, attachments});
			}
			for (const EffectShaderEntry& effect : EffectShaderTable)
			{
				programs.push_back({effect.ShaderName + suffix, VertexSource(target, effect.vp, effect.defines).GetChars(),
					FragmentSource(target, effect.fp1, effect.fp2, effect.fp3, effect.defines, true, pass == 1).GetChars(),
					false, attachments});
			}
		}
		return programs;
	}

	testsupport::TempDir dir;
};

bool HaveGlslang()
{
	return std::system("glslangValidator --version >/dev/null 2>&1") == 0;
}

#define REQUIRE_GLSLANG() \
	if (!HaveGlslang()) GTEST_SKIP() << "glslangValidator is not installed (Debian package glslang-tools)"

// SPIR-V by stage and text.
using ModuleKey = std::pair<bool, std::string>;
using CompiledModules = std::map<ModuleKey, std::vector<uint32_t>>;

// Compiles both stages of the programs by Vulkan's rules, a few compilers
// at a time (most of a compiler's time goes into starting up), each
// distinct text once. A failure carries the compiler's messages.
CompiledModules Compile(const testsupport::TempDir& dir, const std::vector<Program>& programs)
{
	std::vector<std::pair<ModuleKey, std::string>> distinct;
	std::set<ModuleKey> seen;
	for (const Program& program : programs)
	{
		for (ModuleKey key : {ModuleKey{true, program.vertex}, ModuleKey{false, program.fragment}})
		{
			if (seen.insert(key).second) distinct.push_back({key, program.name});
		}
	}
	constexpr size_t Parallel = 4;
	CompiledModules compiled;
	for (size_t first = 0; first < distinct.size(); first += Parallel)
	{
		std::vector<std::pair<FILE*, std::filesystem::path>> running;
		for (size_t i = first; i < std::min(first + Parallel, distinct.size()); i++)
		{
			const ModuleKey& key = distinct[i].first;
			const std::string stage = key.first ? "vert" : "frag";
			const auto input = dir.write("module" + std::to_string(i) + "." + stage, key.second);
			const auto output = dir.path() / ("module" + std::to_string(i) + ".spv");
			const std::string command = "glslangValidator -V --target-env vulkan1.1 -S " + stage + " -o '" +
				output.string() + "' '" + input.string() + "' 2>&1";
			running.push_back({popen(command.c_str(), "r"), output});
		}
		for (size_t i = 0; i < running.size(); i++)
		{
			const auto& [key, name] = distinct[first + i];
			FILE* pipe = running[i].first;
			if (pipe == nullptr)
			{
				ADD_FAILURE() << "cannot run glslangValidator for " << name;
				continue;
			}
			std::string messages;
			char buffer[4096];
			while (size_t got = fread(buffer, 1, sizeof(buffer), pipe)) messages.append(buffer, got);
			const int status = pclose(pipe);
			if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
			{
				ADD_FAILURE() << name << (key.first ? " (vertex):\n" : " (fragment):\n") << messages;
				continue;
			}
			const std::vector<uint8_t> bytes = testsupport::readFile(running[i].second);
			std::vector<uint32_t> spirv(bytes.size() / 4);
			memcpy(spirv.data(), bytes.data(), spirv.size() * 4);
			compiled[key] = std::move(spirv);
		}
	}
	return compiled;
}

// A device on the first physical device (lavapipe here) with the
// validation layer on and every message of error or warning severity kept.
class ValidatedDevice
{
public:
	ValidatedDevice()
	{
		velmortest::KeepGraphicsLibrariesLoaded();
		if (LoadVulkanImplementation() != VK_SUCCESS)
		{
			reason = "no Vulkan loader";
			return;
		}
		uint32_t count = 0;
		vkEnumerateInstanceLayerProperties(&count, nullptr);
		std::vector<VkLayerProperties> layers(count);
		vkEnumerateInstanceLayerProperties(&count, layers.data());
		bool haveLayer = false;
		for (const auto& layer : layers) haveLayer |= strcmp(layer.layerName, "VK_LAYER_KHRONOS_validation") == 0;
		if (!haveLayer)
		{
			reason = "no validation layer (Debian package vulkan-validationlayers)";
			return;
		}
		const char* layerName = "VK_LAYER_KHRONOS_validation";
		const char* extension = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
		VkApplicationInfo app{};
		app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
		app.apiVersion = VK_API_VERSION_1_1;
		VkInstanceCreateInfo info{};
		info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
		info.pApplicationInfo = &app;
		info.enabledLayerCount = 1;
		info.ppEnabledLayerNames = &layerName;
		info.enabledExtensionCount = 1;
		info.ppEnabledExtensionNames = &extension;
		if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS)
		{
			reason = "no Vulkan instance";
			return;
		}
		volkLoadInstance(instance);
		auto createMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
			vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
		VkDebugUtilsMessengerCreateInfoEXT watch{};
		watch.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
		watch.messageSeverity =
			VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
		watch.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
		watch.pfnUserCallback = &ValidatedDevice::Message;
		watch.pUserData = this;
		createMessenger(instance, &watch, nullptr, &messenger);

		count = 0;
		vkEnumeratePhysicalDevices(instance, &count, nullptr);
		if (count == 0)
		{
			reason = "no Vulkan device";
			return;
		}
		std::vector<VkPhysicalDevice> devices(count);
		vkEnumeratePhysicalDevices(instance, &count, devices.data());
		VkPhysicalDeviceFeatures available = {};
		vkGetPhysicalDeviceFeatures(devices[0], &available);
		VkPhysicalDeviceFeatures features = {};
		features.shaderClipDistance = available.shaderClipDistance;
		const float priority = 1;
		VkDeviceQueueCreateInfo queue{};
		queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
		queue.queueCount = 1;
		queue.pQueuePriorities = &priority;
		VkDeviceCreateInfo deviceInfo{};
		deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
		deviceInfo.queueCreateInfoCount = 1;
		deviceInfo.pQueueCreateInfos = &queue;
		deviceInfo.pEnabledFeatures = &features;
		if (vkCreateDevice(devices[0], &deviceInfo, nullptr, &device) != VK_SUCCESS)
		{
			reason = "no logical device";
			device = VK_NULL_HANDLE;
			return;
		}
		volkLoadDevice(device);
	}
	~ValidatedDevice()
	{
		if (device != VK_NULL_HANDLE)
		{
			for (VkRenderPass pass : {scenePasses[0], scenePasses[1], ppPass})
			{
				if (pass != VK_NULL_HANDLE) vkDestroyRenderPass(device, pass, nullptr);
			}
			for (VkPipelineLayout layout : {sceneLayout, ppLayout})
			{
				if (layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(device, layout, nullptr);
			}
			for (VkDescriptorSetLayout layout : setLayouts) vkDestroyDescriptorSetLayout(device, layout, nullptr);
			vkDestroyDevice(device, nullptr);
		}
		if (messenger != VK_NULL_HANDLE)
		{
			auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
				vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
			destroy(instance, messenger, nullptr);
		}
		if (instance != VK_NULL_HANDLE) vkDestroyInstance(instance, nullptr);
	}
	bool Ready() const { return device != VK_NULL_HANDLE; }

	// Builds a graphics pipeline of the two stages against layouts that
	// follow the declarations: the layer checks the stages' interface, the
	// descriptors and push constants they use, and the outputs.
	bool Pipeline(const std::vector<uint32_t>& vertex, const std::vector<uint32_t>& fragment, bool postProcess,
		int attachments)
	{
		if (sceneLayout == VK_NULL_HANDLE) CreateLayouts();
		VkShaderModule modules[2] = {Module(vertex), Module(fragment)};
		VkRenderPass renderPass = RenderPass(postProcess, attachments);
		bool made = false;
		if (modules[0] != VK_NULL_HANDLE && modules[1] != VK_NULL_HANDLE && renderPass != VK_NULL_HANDLE)
		{
			VkPipelineShaderStageCreateInfo stages[2] = {};
			for (int i = 0; i < 2; i++)
			{
				stages[i].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
				stages[i].stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
				stages[i].module = modules[i];
				stages[i].pName = "main";
			}
			// The scene's vertex formats at their locations; the bone
			// selector is the one integer attribute.
			std::vector<VkVertexInputAttributeDescription> attributes;
			if (postProcess)
			{
				attributes = {{0, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 0}, {1, 0, VK_FORMAT_R32G32_SFLOAT, 16}};
			}
			else
			{
				for (uint32_t location = 0; location < 8; location++)
				{
					attributes.push_back({location, 0, VK_FORMAT_R32G32B32A32_SFLOAT, location * 16});
				}
				attributes.push_back({8, 0, VK_FORMAT_R8G8B8A8_UINT, 128});
			}
			const VkVertexInputBindingDescription binding = {0, 144, VK_VERTEX_INPUT_RATE_VERTEX};
			VkPipelineVertexInputStateCreateInfo input{};
			input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
			input.vertexBindingDescriptionCount = 1;
			input.pVertexBindingDescriptions = &binding;
			input.vertexAttributeDescriptionCount = uint32_t(attributes.size());
			input.pVertexAttributeDescriptions = attributes.data();
			VkPipelineInputAssemblyStateCreateInfo assembly{};
			assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
			assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
			VkPipelineViewportStateCreateInfo viewport{};
			viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
			viewport.viewportCount = 1;
			viewport.scissorCount = 1;
			VkPipelineRasterizationStateCreateInfo raster{};
			raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
			raster.polygonMode = VK_POLYGON_MODE_FILL;
			raster.cullMode = VK_CULL_MODE_NONE;
			raster.lineWidth = 1;
			VkPipelineMultisampleStateCreateInfo multisample{};
			multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
			multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
			VkPipelineDepthStencilStateCreateInfo depth{};
			depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
			depth.depthTestEnable = !postProcess;
			depth.depthWriteEnable = !postProcess;
			depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
			std::vector<VkPipelineColorBlendAttachmentState> blends(static_cast<size_t>(attachments));
			for (auto& blend : blends)
			{
				blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
					VK_COLOR_COMPONENT_A_BIT;
			}
			VkPipelineColorBlendStateCreateInfo blend{};
			blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
			blend.attachmentCount = uint32_t(blends.size());
			blend.pAttachments = blends.data();
			const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
			VkPipelineDynamicStateCreateInfo dynamic{};
			dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
			dynamic.dynamicStateCount = 2;
			dynamic.pDynamicStates = dynamics;
			VkGraphicsPipelineCreateInfo info{};
			info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
			info.stageCount = 2;
			info.pStages = stages;
			info.pVertexInputState = &input;
			info.pInputAssemblyState = &assembly;
			info.pViewportState = &viewport;
			info.pRasterizationState = &raster;
			info.pMultisampleState = &multisample;
			info.pDepthStencilState = &depth;
			info.pColorBlendState = &blend;
			info.pDynamicState = &dynamic;
			info.layout = postProcess ? ppLayout : sceneLayout;
			info.renderPass = renderPass;
			VkPipeline pipeline = VK_NULL_HANDLE;
			made = vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) == VK_SUCCESS;
			if (made) vkDestroyPipeline(device, pipeline, nullptr);
		}
		for (VkShaderModule module : modules)
		{
			if (module != VK_NULL_HANDLE) vkDestroyShaderModule(device, module, nullptr);
		}
		return made;
	}

	std::string reason;
	std::string messages;

private:
	static VkBool32 VKAPI_PTR Message(VkDebugUtilsMessageSeverityFlagBitsEXT, VkDebugUtilsMessageTypeFlagsEXT,
		const VkDebugUtilsMessengerCallbackDataEXT* data, void* self)
	{
		static_cast<ValidatedDevice*>(self)->messages += std::string(data->pMessage) + "\n";
		return VK_FALSE;
	}

	VkShaderModule Module(const std::vector<uint32_t>& spirv)
	{
		VkShaderModuleCreateInfo info{};
		info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
		info.codeSize = spirv.size() * 4;
		info.pCode = spirv.data();
		VkShaderModule module = VK_NULL_HANDLE;
		if (vkCreateShaderModule(device, &info, nullptr, &module) != VK_SUCCESS) return VK_NULL_HANDLE;
		return module;
	}

	VkDescriptorSetLayout SetLayout(const std::vector<VkDescriptorType>& types)
	{
		std::vector<VkDescriptorSetLayoutBinding> bindings;
		for (uint32_t i = 0; i < types.size(); i++)
		{
			bindings.push_back({i, types[i], 1, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
		}
		VkDescriptorSetLayoutCreateInfo info{};
		info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
		info.bindingCount = uint32_t(bindings.size());
		info.pBindings = bindings.data();
		VkDescriptorSetLayout layout = VK_NULL_HANDLE;
		vkCreateDescriptorSetLayout(device, &info, nullptr, &layout);
		setLayouts.push_back(layout);
		return layout;
	}

	VkPipelineLayout PipelineLayout(const std::vector<VkDescriptorSetLayout>& sets, uint32_t pushConstantBytes)
	{
		const VkPushConstantRange range = {VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, pushConstantBytes};
		VkPipelineLayoutCreateInfo info{};
		info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
		info.setLayoutCount = uint32_t(sets.size());
		info.pSetLayouts = sets.data();
		info.pushConstantRangeCount = 1;
		info.pPushConstantRanges = &range;
		VkPipelineLayout layout = VK_NULL_HANDLE;
		vkCreatePipelineLayout(device, &info, nullptr, &layout);
		return layout;
	}

	// The scene's three sets (frame, hardware buffers, material textures)
	// with its 64 bytes of push constants; a post-processing pass's one set
	// of inputs and shadow-map buffers with the largest push-constant block.
	void CreateLayouts()
	{
		const VkDescriptorType sampler = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
		const VkDescriptorType uniform = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
		const VkDescriptorType storage = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
		const VkDescriptorSetLayout fixed = SetLayout({sampler, sampler});
		const VkDescriptorSetLayout buffers = SetLayout({uniform, uniform, uniform, storage, storage});
		const VkDescriptorSetLayout textures = SetLayout(std::vector<VkDescriptorType>(12, sampler));
		sceneLayout = PipelineLayout({fixed, buffers, textures}, 64);
		const VkDescriptorSetLayout inputs = SetLayout({sampler, sampler, sampler, sampler, storage, storage, storage});
		ppLayout = PipelineLayout({inputs}, 128);
	}

	VkRenderPass RenderPass(bool postProcess, int colourAttachments)
	{
		VkRenderPass& pass = postProcess ? ppPass : scenePasses[colourAttachments == 1 ? 0 : 1];
		if (pass != VK_NULL_HANDLE) return pass;
		std::vector<VkAttachmentDescription> attachments;
		std::vector<VkAttachmentReference> colours;
		for (int i = 0; i < colourAttachments; i++)
		{
			attachments.push_back({0, VK_FORMAT_R16G16B16A16_SFLOAT, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_LOAD,
				VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_DONT_CARE, VK_ATTACHMENT_STORE_OP_DONT_CARE,
				VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
			colours.push_back({uint32_t(i), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
		}
		const VkAttachmentReference depth = {uint32_t(colourAttachments), VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
		if (!postProcess)
		{
			attachments.push_back({0, VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_LOAD,
				VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_DONT_CARE, VK_ATTACHMENT_STORE_OP_DONT_CARE,
				VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL});
		}
		VkSubpassDescription subpass{};
		subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
		subpass.colorAttachmentCount = uint32_t(colours.size());
		subpass.pColorAttachments = colours.data();
		subpass.pDepthStencilAttachment = postProcess ? nullptr : &depth;
		VkRenderPassCreateInfo info{};
		info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
		info.attachmentCount = uint32_t(attachments.size());
		info.pAttachments = attachments.data();
		info.subpassCount = 1;
		info.pSubpasses = &subpass;
		vkCreateRenderPass(device, &info, nullptr, &pass);
		return pass;
	}

	VkInstance instance = VK_NULL_HANDLE;
	VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
	VkDevice device = VK_NULL_HANDLE;
	std::vector<VkDescriptorSetLayout> setLayouts;
	VkPipelineLayout sceneLayout = VK_NULL_HANDLE;
	VkPipelineLayout ppLayout = VK_NULL_HANDLE;
	VkRenderPass scenePasses[2] = {};
	VkRenderPass ppPass = VK_NULL_HANDLE;
};

// Compiles every program; then, where lavapipe and the layer are there,
// builds each as a pipeline on the device.
void CompileAndBuild(const testsupport::TempDir& dir, const std::vector<Program>& programs)
{
	const CompiledModules compiled = Compile(dir, programs);
	ValidatedDevice device;
	if (!device.Ready())
	{
		std::printf("Programs not built on a device: %s\n", device.reason.c_str());
		return;
	}
	for (const Program& program : programs)
	{
		const auto vertex = compiled.find({true, program.vertex});
		const auto fragment = compiled.find({false, program.fragment});
		if (vertex == compiled.end() || fragment == compiled.end()) continue;
		EXPECT_TRUE(device.Pipeline(vertex->second, fragment->second, program.postProcess, program.attachments))
			<< program.name;
	}
	EXPECT_EQ(device.messages, "");
}

} // namespace

TEST(VulkanShaderPrologue, VersionFollowsTheInstanceApi)
{
	EXPECT_STREQ(GetTargetGlslVersion(0x401000), "#version 450 core\n");
	EXPECT_STREQ(GetTargetGlslVersion(0x402000), "#version 460\n#extension GL_EXT_ray_query : enable\n");
	EXPECT_STREQ(GetTargetGlslVersion(0x402001), "#version 450 core\n");
	EXPECT_STREQ(GetTargetGlslVersion(0x403000), "#version 450 core\n");
}

TEST_F(VulkanShaderSourcesTest, PiecesComeInOrderWithTheTargetsDefines)
{
	const std::string specular = Fragment(3, false, true);
	const size_t defines = specular.find("#version 450 core\n#define SPECULAR\n#define NORMALMAP\n\n\n\n#define MAX_STREAM_DATA 170\n");
	EXPECT_EQ(defines, 0u) << specular.substr(0, 120);
	const size_t alpha = specular.find("#define NO_ALPHATEST\n#define GBUFFER_PASS\n\n#line 1\n");
	EXPECT_NE(alpha, std::string::npos);
	EXPECT_GT(alpha, specular.find("layout(push_constant) uniform PushConstants"));
	EXPECT_NE(specular.find("material.Base = ProcessTexel();"), std::string::npos);
	EXPECT_NE(specular.find("in vec4 vTexCoord;"), std::string::npos);
	EXPECT_EQ(specular.find("NO_CLIPDISTANCE_SUPPORT"), std::string::npos);
	EXPECT_EQ(specular.find("$placeholder$"), std::string::npos);
	// The light lump comes last, after its own line marker.
	const std::string light = testsupport::ReadText(testsupport::ShaderSourceFolder() / "glsl" / "material_specular.fp");
	EXPECT_EQ(specular.substr(specular.size() - light.size() - 9), "\n#line 1\n" + light);

	VkShaderTarget old;
	old.ClipDistance = false;
	old.Raytracing = true;
	old.ApiVersion = 0x402000;
	const std::string vertex = VertexSource(old, "shaders/glsl/main.vp", "#define SIMPLE\n").GetChars();
	EXPECT_EQ(vertex.find("#version 460\n#extension GL_EXT_ray_query : enable\n#define SIMPLE\n"), 0u);
	EXPECT_NE(vertex.find("#define NO_CLIPDISTANCE_SUPPORT\n#line 1\n"), std::string::npos);
	EXPECT_EQ(Fragment(0, true, false, old).find("#version 460\n#extension GL_EXT_ray_query : enable\n\n#define SUPPORTS_RAYTRACING\n"), 0u);
	EXPECT_EQ(Fragment(0).find("#define NO_ALPHATEST"), std::string::npos);
	EXPECT_EQ(Fragment(0).find("#define GBUFFER_PASS"), std::string::npos);
}

TEST_F(VulkanShaderSourcesTest, OlderUserShadersArePatched)
{
	// A texel function: the default material, the coordinate renamed, its
	// own uniforms blanked, the default light.
	const std::string texel = User(UserRows[0]);
	EXPECT_NE(texel.find("material.Base = ProcessTexel();"), std::string::npos);
	EXPECT_NE(texel.find("texture(tex, vTexCoord.st)"), std::string::npos);
	EXPECT_NE(User(UserRows[6]).find("texture  (tex, vTexCoord.st)"), std::string::npos);
	EXPECT_EQ(texel.find("gl_TexCoord[0]"), std::string::npos);
	EXPECT_EQ(texel.find("uniform float timer;"), std::string::npos);
	EXPECT_NE(texel.find("\n#line 1\n                    \nvec4 ProcessTexel()"), std::string::npos);
	// Only a Process function: the texel call becomes a call of it.
	const std::string process = User(UserRows[1]);
	EXPECT_EQ(process.find("material.Base = ProcessTexel();"), std::string::npos);
	EXPECT_NE(process.find("material.Base = Process(vec4(1.0));"), std::string::npos);
	// Texture coordinates only: the second default material.
	const std::string coords = User(UserRows[2]);
	EXPECT_NE(coords.find(testsupport::ReadText(testsupport::ShaderSourceFolder() / "glsl" / "func_defaultmat2.fp")),
		std::string::npos);
	// A material function without SetupMaterial: the legacy define right
	// after the row's defines.
	EXPECT_EQ(User(UserRows[3]).find("#version 450 core\n\n\n#define LEGACY_USER_SHADER\n\n#define MAX_STREAM_DATA"), 0u);
	EXPECT_EQ(User(UserRows[4]).find("#define LEGACY_USER_SHADER"), std::string::npos);
	EXPECT_NE(User(UserRows[5]).find("\nvec4 ProcessLight(Material material, vec4 color) { return ProcessLight(color); }\n"),
		std::string::npos);
	// Text in place of a lump is used as it stands.
	const std::string inline_ = FragmentSource({}, "shaders/glsl/main.fp", "#vec4 ProcessTexel() { return vec4(1.0); }",
		nullptr, "", true, false)
									.GetChars();
	EXPECT_NE(inline_.find("\nvec4 ProcessTexel() { return vec4(1.0); }\n"), std::string::npos);
}

TEST_F(VulkanShaderSourcesTest, MissingLumpsAreNamed)
{
	const auto message = [](auto call) {
		try
		{
			call();
		}
		catch (const CRecoverableError& error)
		{
			return std::string(error.GetMessage());
		}
		return std::string();
	};
	EXPECT_EQ(message([] { VertexSource({}, "shaders/glsl/none.vp", ""); }), "Unable to load 'shaders/glsl/none.vp'");
	EXPECT_EQ(message([] { FragmentSource({}, "shaders/glsl/main.fp", "shaders/user/none.fp", nullptr, "", true, false); }),
		"Unable to load 'shaders/user/none.fp'");
	// A user's lump may come from any file; the engine's own only from its
	// archive, which here is the first file.
	EXPECT_NE(LoadPublicShaderLump("shaders/user/modern.fp").IndexOf("SetupMaterial"), -1);
}

TEST_F(VulkanShaderSourcesTest, PostProcessPrologueDeclaresUniformsOnlyWhenThereAreAny)
{
	const PPShader plain("shaders/pp/fxaa.fp", "#define FXAA_LUMA_PASS\n", {});
	EXPECT_EQ(PostProcessPrologue(plain), "#define FXAA_LUMA_PASS\n");
	const PPShader present("shaders/pp/present.fp", "", PPPresentUniforms::Fields());
	const FString prologue = PostProcessPrologue(present);
	EXPECT_EQ(prologue.IndexOf("layout(push_constant) uniform Uniforms\n{\n\tfloat InvGamma;\n"), 0);
	const std::string source = PostProcessSource("shaders/pp/screenquad.vp", "").GetChars();
	EXPECT_EQ(source.find("#version 450\n#line 1\n"), 0u);
}

TEST_F(VulkanShaderSourcesTest, EverySceneProgramCompilesForVulkan)
{
	REQUIRE_GLSLANG();
	const std::vector<Program> programs = ScenePrograms();
	// 15 + 6 + 5 programs per pass, and the users'.
	EXPECT_EQ(programs.size(), size_t(2 * (15 + 6 + 5 + 7)));
	CompileAndBuild(dir, programs);
}

TEST_F(VulkanShaderSourcesTest, EveryPostProcessModuleCompilesForVulkan)
{
	REQUIRE_GLSLANG();
	std::vector<Program> programs;
	std::set<std::string> lumps;
	for (const auto& shader : testsupport::EveryPostProcessShader())
	{
		lumps.insert(shader->VertexShader.GetChars());
		lumps.insert(shader->FragmentShader.GetChars());
		programs.push_back({std::string(shader->FragmentShader.GetChars()) + " " + shader->Defines.GetChars(),
			PostProcessSource(shader->VertexShader.GetChars(), "").GetChars(),
			PostProcessSource(shader->FragmentShader.GetChars(), PostProcessPrologue(*shader)).GetChars(), true, 1});
	}
	const std::set<std::string> files = testsupport::PostProcessLumps(testsupport::ShaderSourceFolder());
	EXPECT_EQ(files.size(), 20u);
	EXPECT_EQ(lumps, files);
	CompileAndBuild(dir, programs);
}
