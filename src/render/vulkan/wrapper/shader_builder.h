#pragma once
// Turns GLSL text into a Vulkan shader module: glslang compiles and links it
// by Vulkan's rules and writes SPIR-V for the instance's API version.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/vulkan/wrapper/objects.h"

// Numbered as glslang numbers the stages.
enum class ShaderType
{
	Vertex,
	TessControl,
	TessEvaluation,
	Geometry,
	Fragment,
	Compute
};

// An include's answer: the included text under its resolved name, or an
// empty name with the reason in text.
struct ShaderIncludeResult
{
	ShaderIncludeResult() = default;
	ShaderIncludeResult(std::string name, std::string text) : name(std::move(name)), text(std::move(text)) {}

	std::string name;
	std::string text;
};

class ShaderBuilder
{
public:
	// (header name, includer name, include depth)
	using IncludeCallback = std::function<ShaderIncludeResult(std::string, std::string, size_t)>;

	ShaderBuilder();

	// The compiler's process-wide start, made by the first compile: a run
	// whose programs all come from the SPIR-V cache never builds the
	// compiler's tables of built-in symbols.
	static void Init();
	static void Deinit();
	// What of the compiler the SPIR-V depends on: its version and options.
	static const char* CompilerIdentity();

	// A stage beyond compute is ignored.
	ShaderBuilder& Type(ShaderType type);
	// The compiler's messages carry the name.
	ShaderBuilder& AddSource(const std::string& name, const std::string& code);
	ShaderBuilder& OnIncludeSystem(IncludeCallback onIncludeSystem);
	ShaderBuilder& OnIncludeLocal(IncludeCallback onIncludeLocal);
	ShaderBuilder& DebugName(const char* name);

	// The name is not used; the debug name names the module.
	std::unique_ptr<VulkanShader> Create(const char* shadername, VulkanDevice* device);
	// The SPIR-V of the source for the instance's API version; a compile or
	// link error is a VulkanError.
	std::vector<uint32_t> CompileSpirv(uint32_t apiVersion);
	// A module of SPIR-V compiled before.
	static std::unique_ptr<VulkanShader> CreateModule(const std::vector<uint32_t>& spirv, VulkanDevice* device,
		const char* debugName);

private:
	std::vector<std::pair<std::string, std::string>> sources;
	IncludeCallback onIncludeSystem;
	IncludeCallback onIncludeLocal;
	ShaderType stage = ShaderType::Vertex;
	const char* debugName = nullptr;

	friend class ShaderBuilderIncluderImpl;
};
