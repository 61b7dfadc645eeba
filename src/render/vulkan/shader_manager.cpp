#include "render/vulkan/shader_manager.h"

#include <cstring>

#include "render/postprocess/resources.h"
#include "render/postprocess/shader_tables.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/shader_sources.h"
#include "render/vulkan/spirv_cache.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/shader_builder.h"
#include "textures/material.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/md5.h"
#include "utility/printf.h"
#include "utility/user_paths.h"

namespace
{

VkShaderTarget TargetOf(VulkanRenderDevice* fb)
{
	VkShaderTarget target;
	VulkanDevice* device = fb->GetDevice();
	target.ApiVersion = device->Instance->ApiVersion;
	target.ClipDistance = device->EnabledFeatures.Core.shaderClipDistance != VK_FALSE;
	target.Raytracing = fb->RaytracingEnabled();
	return target;
}

// What the SPIR-V of a text depends on besides the text: the device and
// its driver (whose version a driver update changes) and the compiler.
VkSpirvKey SpirvIdentity(VulkanDevice* device)
{
	const VkPhysicalDeviceProperties& properties = device->PhysicalDevice.Properties.Core;
	MD5Context md5;
	md5.Init();
	const uint32_t numbers[] = {device->Instance->ApiVersion, properties.vendorID, properties.deviceID,
		properties.driverVersion, properties.apiVersion};
	for (uint32_t number : numbers)
	{
		const uint8_t bytes[4] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)};
		md5.Update(bytes, 4);
	}
	md5.Update(properties.pipelineCacheUUID, VK_UUID_SIZE);
	md5.Update(reinterpret_cast<const uint8_t*>(properties.deviceName), uint32_t(strnlen(properties.deviceName,
		VK_MAX_PHYSICAL_DEVICE_NAME_SIZE)));
	const char* compiler = ShaderBuilder::CompilerIdentity();
	md5.Update(reinterpret_cast<const uint8_t*>(compiler), uint32_t(strlen(compiler)));
	VkSpirvKey identity;
	md5.Final(identity.data());
	return identity;
}

std::unique_ptr<VulkanShader> Compile(VulkanRenderDevice* fb, ShaderType stage, const FString& name,
	const FString& source)
{
	if (VkShaderManager::SourceHook != nullptr)
		VkShaderManager::SourceHook(name, source);
	VkSpirvCache& cache = fb->GetShaderManager()->SpirvCache();
	const VkSpirvKey key = cache.KeyOf(int(stage), source);
	if (const std::vector<uint32_t>* words = cache.Find(key))
		return ShaderBuilder::CreateModule(*words, fb->GetDevice(), name.GetChars());
	std::vector<uint32_t> words = ShaderBuilder()
		.Type(stage)
		.AddSource(name.GetChars(), source.GetChars())
		.CompileSpirv(fb->GetDevice()->Instance->ApiVersion);
	std::unique_ptr<VulkanShader> module = ShaderBuilder::CreateModule(words, fb->GetDevice(), name.GetChars());
	cache.Add(key, std::move(words));
	return module;
}

} // namespace

void (*VkShaderManager::SourceHook)(const FString& name, const FString& source) = nullptr;

VkShaderManager::VkShaderManager(VulkanRenderDevice* fb) : fb(fb)
{
	spirvCache = std::make_unique<VkSpirvCache>(M_GetCachePath(true) + "/spirvcache.qvsv", SpirvIdentity(fb->GetDevice()));
}

VkShaderManager::~VkShaderManager()
{
	PPShaders.clear();
}

void VkShaderManager::Deinit()
{
	while (!PPShaders.empty())
		RemoveVkPPShader(PPShaders.back());
	// What the last frames compiled.
	spirvCache->Save();
}

bool VkShaderManager::CompileNextShader()
{
	// All of them before the first frame that shows a level: a user program
	// that does not build ends the start, not a game in progress.
	for (int pass = 0; pass < 2; pass++)
	{
		for (unsigned index = unsigned(MaterialShaderCount); index < MaterialCount(); index++)
		{
			if (index >= MaterialShaders[pass].size() || MaterialShaders[pass][index] == nullptr)
			{
				Material(index, pass);
				return false;
			}
		}
	}
	return true;
}

unsigned VkShaderManager::MaterialCount() const
{
	return unsigned(MaterialShaderCount) + UserShaderList.Size();
}

VkShaderProgram* VkShaderManager::Material(unsigned index, int passType)
{
	if (index >= MaterialCount())
		return nullptr;
	std::vector<std::unique_ptr<VkShaderProgram>>& programs = MaterialShaders[passType];
	if (programs.size() <= index)
		programs.resize(MaterialCount());
	if (programs[index] == nullptr)
	{
		// Into the list only once both stages built: a throw leaves the slot
		// empty for the next ask.
		VkShaderProgram program = index < unsigned(MaterialShaderCount)
			? CompileMaterialRow(int(index), true, passType)
			: CompileUserShader(index - unsigned(MaterialShaderCount), passType);
		programs[index] = std::make_unique<VkShaderProgram>(std::move(program));
	}
	return programs[index].get();
}

VkShaderProgram* VkShaderManager::NoAlphaTest(unsigned index, int passType)
{
	std::unique_ptr<VkShaderProgram>& slot = MaterialShadersNoAlphaTest[passType][index];
	if (slot == nullptr)
		slot = std::make_unique<VkShaderProgram>(CompileMaterialRow(int(index), false, passType));
	return slot.get();
}

VkShaderProgram VkShaderManager::CompileMaterialRow(int row, bool alphatest, int passType)
{
	const MaterialShaderEntry& entry = MaterialShaderTable[row];
	VkShaderProgram program;
	program.vert = LoadVertShader(entry.ShaderName, "shaders/glsl/main.vp", entry.Defines);
	program.frag = LoadFragShader(entry.ShaderName, "shaders/glsl/main.fp", entry.gettexelfunc, entry.lightfunc,
		entry.Defines, alphatest, passType == 1);
	return program;
}

VkShaderProgram VkShaderManager::CompileUserShader(unsigned entry, int passType)
{
	const UserShaderDesc& desc = UserShaderList[entry];
	// The material type chooses the light lump and defines; a type outside
	// the table falls back to the default material.
	const int type = desc.shaderType >= 0 && desc.shaderType < MaterialShaderCount ? desc.shaderType : 0;
	const MaterialShaderEntry& base = MaterialShaderTable[type];
	const FString name = ExtractFileBase(desc.shader.GetChars());
	FString defines = base.Defines != nullptr ? base.Defines : "";
	defines += desc.defines;

	VkShaderProgram program;
	program.vert = LoadVertShader(name, "shaders/glsl/main.vp", defines.GetChars());
	program.frag = LoadFragShader(name, "shaders/glsl/main.fp", desc.shader.GetChars(), base.lightfunc,
		defines.GetChars(), true, passType == 1);
	return program;
}

VkShaderProgram* VkShaderManager::Get(unsigned int index, bool alphatest, int passType)
{
	if (passType < 0 || passType > 1)
		return nullptr;
	if (!alphatest && index < unsigned(NoAlphaTestShaderCount))
		return NoAlphaTest(index, passType);
	return Material(index, passType);
}

VkShaderProgram* VkShaderManager::GetEffect(int effect, int passType)
{
	if (unsigned(effect) >= unsigned(MAX_EFFECTS) || passType < 0 || passType > 1)
		return nullptr;
	std::unique_ptr<VkShaderProgram>& slot = EffectShaders[passType][effect];
	if (slot == nullptr)
	{
		const EffectShaderEntry& entry = EffectShaderTable[effect];
		VkShaderProgram program;
		program.vert = LoadVertShader(entry.ShaderName, entry.vp, entry.defines);
		program.frag = LoadFragShader(entry.ShaderName, entry.fp1, entry.fp2, entry.fp3, entry.defines, true,
			passType == 1);
		slot = std::make_unique<VkShaderProgram>(std::move(program));
	}
	return slot.get();
}

unsigned VkShaderManager::BuiltCount() const
{
	unsigned built = 0;
	for (int pass = 0; pass < 2; pass++)
	{
		for (const auto& program : MaterialShaders[pass])
			built += program != nullptr;
		for (const auto& program : MaterialShadersNoAlphaTest[pass])
			built += program != nullptr;
		for (const auto& program : EffectShaders[pass])
			built += program != nullptr;
	}
	return built;
}

VkShaderProgram* VkShaderManager::GetReduced(unsigned int index, bool alphatest, int passType, unsigned skips)
{
	if (skips == 0 || index >= unsigned(MaterialShaderCount) || (skips & ~unsigned(SKIP_ALL)) != 0 || passType < 0 ||
		passType > 1)
		return Get(index, alphatest, passType);
	// As Get chooses: only the first materials have programs without the
	// alpha test.
	const bool discard = alphatest || index >= unsigned(NoAlphaTestShaderCount);
	const unsigned key = index | (discard ? 0x100u : 0u) | unsigned(passType) << 9 | skips << 10;
	auto found = ReducedShaders.find(key);
	if (found == ReducedShaders.end())
	{
		const MaterialShaderEntry& entry = MaterialShaderTable[index];
		FString defines = entry.Defines;
		// The material's own define of the same name is already there.
		unsigned own = skips;
		if ((own & SKIP_LAYERS) != 0 && defines.IndexOf("#define NO_LAYERS\n") >= 0)
			own &= ~unsigned(SKIP_LAYERS);
		defines += ShaderSkipDefines(own);
		VkShaderProgram program;
		try
		{
			program.vert = LoadVertShader(entry.ShaderName, "shaders/glsl/main.vp", defines.GetChars());
			program.frag = LoadFragShader(entry.ShaderName, "shaders/glsl/main.fp", entry.gettexelfunc, entry.lightfunc,
				defines.GetChars(), discard, passType == 1);
		}
		catch (const CVulkanError& error)
		{
			// Only speed is lost: the full program draws the same.
			DPrintf(1, "Shader %s without parts %#x did not build:\n%s\n", entry.ShaderName, skips, error.what());
			program = VkShaderProgram();
		}
		catch (const CRecoverableError& error)
		{
			DPrintf(1, "Shader %s without parts %#x did not build:\n%s\n", entry.ShaderName, skips, error.what());
			program = VkShaderProgram();
		}
		found = ReducedShaders.emplace(key, std::move(program)).first;
	}
	if (!found->second.vert || !found->second.frag)
		return Get(index, alphatest, passType);
	return &found->second;
}

const char* VkShaderManager::GetTargetGlslVersion() const
{
	return VkShaderSources::GetTargetGlslVersion(fb->GetDevice()->Instance->ApiVersion);
}

std::unique_ptr<VulkanShader> VkShaderManager::LoadVertShader(const FString& shadername, const char* vert_lump,
	const char* defines)
{
	return Compile(fb, ShaderType::Vertex, shadername, VkShaderSources::VertexSource(TargetOf(fb), vert_lump, defines));
}

std::unique_ptr<VulkanShader> VkShaderManager::LoadFragShader(const FString& shadername, const char* frag_lump,
	const char* material_lump, const char* light_lump, const char* defines, bool alphatest, bool gbufferpass)
{
	return Compile(fb, ShaderType::Fragment, shadername,
		VkShaderSources::FragmentSource(TargetOf(fb), frag_lump, material_lump, light_lump, defines, alphatest,
			gbufferpass));
}

VkPPShader* VkShaderManager::GetVkShader(PPShader* shader)
{
	if (!shader->Backend)
		shader->Backend = std::make_unique<VkPPShader>(fb, shader);
	return static_cast<VkPPShader*>(shader->Backend.get());
}

void VkShaderManager::AddVkPPShader(VkPPShader* shader)
{
	shader->it = PPShaders.insert(PPShaders.end(), shader);
}

void VkShaderManager::RemoveVkPPShader(VkPPShader* shader)
{
	shader->Reset();
	shader->fb = nullptr;
	PPShaders.erase(shader->it);
}

VkPPShader::VkPPShader(VulkanRenderDevice* fb, PPShader* shader) : fb(fb)
{
	const FString prologue = VkShaderSources::PostProcessPrologue(*shader);
	VertexShader = Compile(fb, ShaderType::Vertex, shader->VertexShader,
		VkShaderSources::PostProcessSource(shader->VertexShader.GetChars(), FString()));
	FragmentShader = Compile(fb, ShaderType::Fragment, shader->FragmentShader,
		VkShaderSources::PostProcessSource(shader->FragmentShader.GetChars(), prologue));
	fb->GetShaderManager()->AddVkPPShader(this);
}

VkPPShader::~VkPPShader()
{
	if (fb != nullptr)
		fb->GetShaderManager()->RemoveVkPPShader(this);
}

void VkPPShader::Reset()
{
	if (fb == nullptr)
		return;
	DeletionList* deletions = fb->GetCommands()->DrawDeleteList();
	deletions->Add(std::move(VertexShader));
	deletions->Add(std::move(FragmentShader));
}
