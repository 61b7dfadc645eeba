// The shader builder on lavapipe: GLSL to a shader module, the messages of
// each failure, the stage setting, includes through the callbacks, and the
// SPIR-V version that follows the instance's API version.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/wrapper/shader_builder.h"

namespace
{

const char* const FragmentOnly = "#version 450\nlayout(location = 0) out vec4 color;\n"
								  "void main() { if (gl_FragCoord.x > 1.0) discard; color = vec4(1.0); }\n";

uint32_t spirvVersion = 0;
PFN_vkCreateShaderModule realCreateShaderModule = nullptr;
VkResult VKAPI_PTR WatchedCreateShaderModule(VkDevice device, const VkShaderModuleCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkShaderModule* module)
{
	spirvVersion = info->pCode[1];
	return realCreateShaderModule(device, info, allocator, module);
}

class ShaderBuilderOnLavapipe : public lavapipe::DeviceTest
{
protected:
	// The compile's message, or "(built)".
	std::string Failure(ShaderBuilder& builder)
	{
		try
		{
			auto shader = builder.Create("test", device.get());
			EXPECT_NE(shader->module, VkShaderModule(VK_NULL_HANDLE));
		}
		catch (const CVulkanError& error)
		{
			return error.what();
		}
		return "(built)";
	}
};

bool StartsWith(const std::string& text, const std::string& start)
{
	return text.compare(0, start.size(), start) == 0;
}

} // namespace

TEST_F(ShaderBuilderOnLavapipe, FailuresSayWhereAndWhy)
{
	ShaderBuilder broken;
	broken.Type(ShaderType::Fragment).AddSource("shaders/glsl/broken.fp", "#version 450\nvoid main() { oops }\n");
	const std::string compile = Failure(broken);
	EXPECT_TRUE(StartsWith(compile, "Shader compile failed: ")) << compile;
	EXPECT_NE(compile.find("shaders/glsl/broken.fp"), std::string::npos) << compile;

	ShaderBuilder noEntry;
	noEntry.Type(ShaderType::Vertex).AddSource("noentry", "#version 450\nvoid helper() {}\n");
	EXPECT_TRUE(StartsWith(Failure(noEntry), "Shader link failed: "));
}

TEST_F(ShaderBuilderOnLavapipe, AStageBeyondComputeKeepsTheStage)
{
	ShaderBuilder fragment;
	fragment.Type(ShaderType::Fragment).Type(ShaderType(7)).AddSource("fragment", FragmentOnly).DebugName("test.shader");
	EXPECT_EQ(Failure(fragment), "(built)");
	// The same text is no vertex shader.
	ShaderBuilder vertex;
	vertex.Type(ShaderType::Vertex).AddSource("fragment", FragmentOnly);
	EXPECT_TRUE(StartsWith(Failure(vertex), "Shader compile failed: "));
}

TEST_F(ShaderBuilderOnLavapipe, IncludesComeFromTheCallbacks)
{
	// A quoted include asks the local callback, then the system one; an
	// include in angle brackets only the system one.
	const std::string source = "#version 450\n#extension GL_GOOGLE_include_directive : enable\n"
							   "#include \"colour.glsl\"\n#include <system.glsl>\n"
							   "layout(location = 0) out vec4 color;\nvoid main() { color = Colour() * System(); }\n";
	const auto local = [](std::string header, std::string includer, size_t depth) {
		EXPECT_EQ(header, "colour.glsl");
		EXPECT_EQ(includer, "main.fp");
		EXPECT_EQ(depth, 1u);
		return ShaderIncludeResult(header, "vec4 Colour() { return vec4(0.5); }\n");
	};
	const auto system = [](std::string header, std::string, size_t) {
		EXPECT_EQ(header, "system.glsl");
		return ShaderIncludeResult(header, "float System() { return 2.0; }\n");
	};
	const auto throwing = [](std::string, std::string, size_t) -> ShaderIncludeResult {
		throw std::runtime_error("the include store is closed");
	};
	const auto nothing = [](std::string, std::string, size_t) { return ShaderIncludeResult(); };
	const struct
	{
		const char* what;
		ShaderBuilder::IncludeCallback local;
		ShaderBuilder::IncludeCallback system;
		const char* message;
	} rows[] = {
		{"both answered", local, system, nullptr},
		{"a callback throws", local, throwing, "the include store is closed"},
		{"no system callback", local, nullptr, "system.glsl"},
		{"an empty answer", local, nothing, "system.glsl"},
	};
	for (const auto& row : rows)
	{
		ShaderBuilder builder;
		builder.Type(ShaderType::Fragment).AddSource("main.fp", source);
		if (row.local)
			builder.OnIncludeLocal(row.local);
		if (row.system)
			builder.OnIncludeSystem(row.system);
		const std::string result = Failure(builder);
		if (row.message == nullptr)
		{
			EXPECT_EQ(result, "(built)") << row.what;
			continue;
		}
		EXPECT_TRUE(StartsWith(result, "Shader compile failed: ")) << row.what << ": " << result;
		EXPECT_NE(result.find(row.message), std::string::npos) << row.what << ": " << result;
	}
}

TEST_F(ShaderBuilderOnLavapipe, SpirvVersionFollowsTheInstance)
{
	realCreateShaderModule = vkCreateShaderModule;
	lavapipe::EntryPointSwap watch(vkCreateShaderModule, &WatchedCreateShaderModule);
	ShaderBuilder().Type(ShaderType::Fragment).AddSource("fragment", FragmentOnly).Create("test", device.get());
	EXPECT_EQ(spirvVersion, 0x00010400u);

	for (uint32_t apiVersion : {VK_API_VERSION_1_1, VK_API_VERSION_1_0})
	{
		lavapipe::ValidatedInstance older(VulkanInstanceBuilder().ApiVersionsToTry({apiVersion}));
		auto olderDevice = VulkanDeviceBuilder().Create(older.instance);
		// Making the device loaded its own entry points.
		realCreateShaderModule = vkCreateShaderModule;
		lavapipe::EntryPointSwap watchOlder(vkCreateShaderModule, &WatchedCreateShaderModule);
		ShaderBuilder().Type(ShaderType::Fragment).AddSource("fragment", FragmentOnly).Create("test", olderDevice.get());
		EXPECT_EQ(spirvVersion, 0x00010000u) << apiVersion;
		olderDevice.reset();
		if (older.watch != nullptr)
		{
			EXPECT_EQ(older.watch->errors, "");
		}
	}
	// The fixture's instance and device are the ones volk serves again.
	volkLoadInstance(validated->instance->Instance);
	volkLoadDevice(device->Device);
}
