#include "render/vulkan/wrapper/shader_builder.h"

#include <exception>

#include <glslang/Include/ResourceLimits.h>
#include <glslang/build_info.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/SPIRV/Logger.h>

namespace
{

// The limits the backend's shaders are compiled against: generous enough
// for every program the engine and its mods make, the same on every device.
TBuiltInResource BuiltInResources()
{
	TBuiltInResource resources = {};
	resources.maxLights = 32;
	resources.maxClipPlanes = 6;
	resources.maxTextureUnits = 32;
	resources.maxTextureCoords = 32;
	resources.maxVertexAttribs = 64;
	resources.maxVertexUniformComponents = 4096;
	resources.maxVaryingFloats = 64;
	resources.maxVertexTextureImageUnits = 32;
	resources.maxCombinedTextureImageUnits = 80;
	resources.maxTextureImageUnits = 32;
	resources.maxFragmentUniformComponents = 4096;
	resources.maxDrawBuffers = 32;
	resources.maxVertexUniformVectors = 128;
	resources.maxVaryingVectors = 8;
	resources.maxFragmentUniformVectors = 16;
	resources.maxVertexOutputVectors = 16;
	resources.maxFragmentInputVectors = 15;
	resources.minProgramTexelOffset = -8;
	resources.maxProgramTexelOffset = 7;
	resources.maxClipDistances = 8;
	resources.maxComputeWorkGroupCountX = 65535;
	resources.maxComputeWorkGroupCountY = 65535;
	resources.maxComputeWorkGroupCountZ = 65535;
	resources.maxComputeWorkGroupSizeX = 1024;
	resources.maxComputeWorkGroupSizeY = 1024;
	resources.maxComputeWorkGroupSizeZ = 64;
	resources.maxComputeUniformComponents = 1024;
	resources.maxComputeTextureImageUnits = 16;
	resources.maxComputeImageUniforms = 8;
	resources.maxComputeAtomicCounters = 8;
	resources.maxComputeAtomicCounterBuffers = 1;
	resources.maxVaryingComponents = 60;
	resources.maxVertexOutputComponents = 64;
	resources.maxGeometryInputComponents = 64;
	resources.maxGeometryOutputComponents = 128;
	resources.maxFragmentInputComponents = 128;
	resources.maxImageUnits = 8;
	resources.maxCombinedImageUnitsAndFragmentOutputs = 8;
	resources.maxCombinedShaderOutputResources = 8;
	resources.maxImageSamples = 0;
	resources.maxVertexImageUniforms = 0;
	resources.maxTessControlImageUniforms = 0;
	resources.maxTessEvaluationImageUniforms = 0;
	resources.maxGeometryImageUniforms = 0;
	resources.maxFragmentImageUniforms = 8;
	resources.maxCombinedImageUniforms = 8;
	resources.maxGeometryTextureImageUnits = 16;
	resources.maxGeometryOutputVertices = 256;
	resources.maxGeometryTotalOutputComponents = 1024;
	resources.maxGeometryUniformComponents = 1024;
	resources.maxGeometryVaryingComponents = 64;
	resources.maxTessControlInputComponents = 128;
	resources.maxTessControlOutputComponents = 128;
	resources.maxTessControlTextureImageUnits = 16;
	resources.maxTessControlUniformComponents = 1024;
	resources.maxTessControlTotalOutputComponents = 4096;
	resources.maxTessEvaluationInputComponents = 128;
	resources.maxTessEvaluationOutputComponents = 128;
	resources.maxTessEvaluationTextureImageUnits = 16;
	resources.maxTessEvaluationUniformComponents = 1024;
	resources.maxTessPatchComponents = 120;
	resources.maxPatchVertices = 32;
	resources.maxTessGenLevel = 64;
	resources.maxViewports = 16;
	resources.maxVertexAtomicCounters = 0;
	resources.maxTessControlAtomicCounters = 0;
	resources.maxTessEvaluationAtomicCounters = 0;
	resources.maxGeometryAtomicCounters = 0;
	resources.maxFragmentAtomicCounters = 8;
	resources.maxCombinedAtomicCounters = 8;
	resources.maxAtomicCounterBindings = 1;
	resources.maxVertexAtomicCounterBuffers = 0;
	resources.maxTessControlAtomicCounterBuffers = 0;
	resources.maxTessEvaluationAtomicCounterBuffers = 0;
	resources.maxGeometryAtomicCounterBuffers = 0;
	resources.maxFragmentAtomicCounterBuffers = 1;
	resources.maxCombinedAtomicCounterBuffers = 1;
	resources.maxAtomicCounterBufferSize = 16384;
	resources.maxTransformFeedbackBuffers = 4;
	resources.maxTransformFeedbackInterleavedComponents = 64;
	resources.maxCullDistances = 8;
	resources.maxCombinedClipAndCullDistances = 8;
	resources.maxSamples = 4;
	resources.maxMeshOutputVerticesNV = 256;
	resources.maxMeshOutputPrimitivesNV = 512;
	resources.maxMeshWorkGroupSizeX_NV = 32;
	resources.maxMeshWorkGroupSizeY_NV = 1;
	resources.maxMeshWorkGroupSizeZ_NV = 1;
	resources.maxTaskWorkGroupSizeX_NV = 32;
	resources.maxTaskWorkGroupSizeY_NV = 1;
	resources.maxTaskWorkGroupSizeZ_NV = 1;
	resources.maxMeshViewCountNV = 4;
	resources.maxDualSourceDrawBuffersEXT = 1;
	resources.limits.nonInductiveForLoops = true;
	resources.limits.whileLoops = true;
	resources.limits.doWhileLoops = true;
	resources.limits.generalUniformIndexing = true;
	resources.limits.generalAttributeMatrixVectorIndexing = true;
	resources.limits.generalVaryingIndexing = true;
	resources.limits.generalSamplerIndexing = true;
	resources.limits.generalVariableIndexing = true;
	resources.limits.generalConstantMatrixVectorIndexing = true;
	return resources;
}

}

// Answers glslang's include requests through the builder's callbacks.
class ShaderBuilderIncluderImpl : public glslang::TShader::Includer
{
public:
	explicit ShaderBuilderIncluderImpl(ShaderBuilder* shaderBuilder) : shaderBuilder(shaderBuilder) {}

	IncludeResult* includeSystem(const char* headerName, const char* includerName, size_t inclusionDepth) override
	{
		return Include(shaderBuilder->onIncludeSystem, headerName, includerName, inclusionDepth);
	}

	IncludeResult* includeLocal(const char* headerName, const char* includerName, size_t inclusionDepth) override
	{
		return Include(shaderBuilder->onIncludeLocal, headerName, includerName, inclusionDepth);
	}

	void releaseInclude(IncludeResult* result) override
	{
		if (result == nullptr)
			return;
		delete static_cast<ShaderIncludeResult*>(result->userData);
		delete result;
	}

private:
	static IncludeResult* Include(const ShaderBuilder::IncludeCallback& callback, const char* headerName,
		const char* includerName, size_t inclusionDepth)
	{
		if (!callback)
			return nullptr;

		ShaderIncludeResult answer;
		try
		{
			answer = callback(headerName, includerName, inclusionDepth);
		}
		catch (const std::exception& error)
		{
			// An empty name makes glslang report the text as the error.
			answer = ShaderIncludeResult("", error.what());
		}
		catch (...)
		{
			return nullptr;
		}

		if (answer.name.empty() && answer.text.empty())
			return nullptr;

		auto* kept = new ShaderIncludeResult(std::move(answer));
		return new IncludeResult(kept->name, kept->text.c_str(), kept->text.size(), kept);
	}

	ShaderBuilder* shaderBuilder;
};

ShaderBuilder::ShaderBuilder()
{
}

void ShaderBuilder::Init()
{
	static const bool initialized = glslang::InitializeProcess();
	(void)initialized;
}

const char* ShaderBuilder::CompilerIdentity()
{
	// The options below are part of it: a change to them must find no
	// module compiled with the old ones.
#define VELMOR_TEXT(x) #x
#define VELMOR_VERSION_TEXT(major, minor, patch) VELMOR_TEXT(major) "." VELMOR_TEXT(minor) "." VELMOR_TEXT(patch)
	return "glslang " VELMOR_VERSION_TEXT(GLSLANG_VERSION_MAJOR, GLSLANG_VERSION_MINOR, GLSLANG_VERSION_PATCH)
		GLSLANG_VERSION_FLAVOR ", client 100, vulkan rules, optimised for size";
#undef VELMOR_VERSION_TEXT
#undef VELMOR_TEXT
}

void ShaderBuilder::Deinit()
{
	glslang::FinalizeProcess();
}

ShaderBuilder& ShaderBuilder::Type(ShaderType type)
{
	if (int(type) <= int(ShaderType::Compute))
		stage = type;
	return *this;
}

ShaderBuilder& ShaderBuilder::AddSource(const std::string& name, const std::string& code)
{
	sources.push_back({name, code});
	return *this;
}

ShaderBuilder& ShaderBuilder::OnIncludeSystem(IncludeCallback onIncludeSystemCallback)
{
	onIncludeSystem = std::move(onIncludeSystemCallback);
	return *this;
}

ShaderBuilder& ShaderBuilder::OnIncludeLocal(IncludeCallback onIncludeLocalCallback)
{
	onIncludeLocal = std::move(onIncludeLocalCallback);
	return *this;
}

ShaderBuilder& ShaderBuilder::DebugName(const char* name)
{
	debugName = name;
	return *this;
}

std::unique_ptr<VulkanShader> ShaderBuilder::Create(const char* shadername, VulkanDevice* device)
{
	return CreateModule(CompileSpirv(device->Instance->ApiVersion), device, debugName);
}

std::vector<uint32_t> ShaderBuilder::CompileSpirv(uint32_t apiVersion)
{
	Init();
	const EShLanguage language = EShLanguage(stage);

	std::vector<const char*> sourceStrings;
	std::vector<int> lengths;
	std::vector<const char*> names;
	for (const auto& source : sources)
	{
		sourceStrings.push_back(source.second.c_str());
		lengths.push_back(int(source.second.size()));
		names.push_back(source.first.c_str());
	}

	glslang::TShader shader(language);
	shader.setStringsWithLengthsAndNames(sourceStrings.data(), lengths.data(), names.data(), int(sourceStrings.size()));
	shader.setEnvInput(glslang::EShSourceGlsl, language, glslang::EShClientVulkan, 100);
	if (apiVersion >= VK_API_VERSION_1_2)
	{
		shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_2);
		shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_4);
	}
	else
	{
		shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
		shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
	}

	const TBuiltInResource resources = BuiltInResources();
	ShaderBuilderIncluderImpl includer(this);
	if (!shader.parse(&resources, 110, ENoProfile, false, false, EShMsgVulkanRules, includer))
		VulkanError((std::string("Shader compile failed: ") + shader.getInfoLog()).c_str());

	glslang::TProgram program;
	program.addShader(&shader);
	if (!program.link(EShMsgDefault))
		VulkanError((std::string("Shader link failed: ") + program.getInfoLog()).c_str());

	glslang::TIntermediate* intermediate = program.getIntermediate(language);
	if (intermediate == nullptr)
		VulkanError("Internal shader compiler error");

	glslang::SpvOptions spvOptions;
	spvOptions.generateDebugInfo = false;
	spvOptions.stripDebugInfo = false;
	spvOptions.disableOptimizer = false;
	spvOptions.optimizeSize = true;
	spvOptions.disassemble = false;
	spvOptions.validate = false;

	std::vector<unsigned int> spirv;
	spv::SpvBuildLogger logger;
	glslang::GlslangToSpv(*intermediate, spirv, &logger, &spvOptions);
	return spirv;
}

std::unique_ptr<VulkanShader> ShaderBuilder::CreateModule(const std::vector<uint32_t>& spirv, VulkanDevice* device,
	const char* debugName)
{
	VkShaderModuleCreateInfo createInfo = {};
	createInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
	createInfo.codeSize = spirv.size() * sizeof(unsigned int);
	createInfo.pCode = spirv.data();

	VkShaderModule shaderModule = VK_NULL_HANDLE;
	if (vkCreateShaderModule(device->Device, &createInfo, nullptr, &shaderModule) != VK_SUCCESS)
		VulkanError("Could not create vulkan shader module");

	return WithDebugName(std::make_unique<VulkanShader>(device, shaderModule), debugName);
}
