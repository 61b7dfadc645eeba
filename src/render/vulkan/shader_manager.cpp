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
	// The effect programs compiled since the scene's programs were done.
	spirvCache->Save();
}

bool VkShaderManager::CompileNextShader()
{
	if (CompileIndex == -1)
		return true;

	if (CompileState == 0)
	{
		CompileMaterialRow(CompileIndex, true);
		CompileIndex++;
		if (CompileIndex >= MaterialShaderCount || MaterialShaderTable[CompileIndex].ShaderName == nullptr)
		{
			CompileIndex = 0;
			CompileState = 1;
		}
	}
	else if (CompileState == 1)
	{
		CompileMaterialRow(CompileIndex, false);
		CompileIndex++;
		if (CompileIndex == NoAlphaTestShaderCount)
		{
			CompileIndex = 0;
			CompileState = UserShaderList.Size() > 0 ? 2 : 3;
		}
	}
	else if (CompileState == 2)
	{
		CompileUserShader(CompileIndex);
		CompileIndex++;
		if (CompileIndex >= int(UserShaderList.Size()))
		{
			CompileIndex = 0;
			CompileState = 3;
		}
	}
	else
	{
		CompileEffect(CompileIndex);
		CompileIndex++;
		if (CompileIndex == MAX_EFFECTS)
		{
			CompileIndex = 0;
			CompilePass++;
			CompileState = 0;
			if (CompilePass == 2)
			{
				CompileIndex = -1;
				// Kept now rather than only at the device's end, which a
				// run that is killed never reaches.
				spirvCache->Save();
				return true;
			}
		}
	}
	return false;
}

void VkShaderManager::CompileMaterialRow(int row, bool alphatest)
{
	const MaterialShaderEntry& entry = MaterialShaderTable[row];
	const bool gbuffer = CompilePass == 1;
	VkShaderProgram program;
	program.vert = LoadVertShader(entry.ShaderName, "shaders/glsl/main.vp", entry.Defines);
	program.frag = LoadFragShader(entry.ShaderName, "shaders/glsl/main.fp", entry.gettexelfunc, entry.lightfunc,
		entry.Defines, alphatest, gbuffer);
	(alphatest ? MaterialShaders : MaterialShadersNoAlphaTest)[CompilePass].push_back(std::move(program));
}

void VkShaderManager::CompileUserShader(int index)
{
	const UserShaderDesc& desc = UserShaderList[index];
	const MaterialShaderEntry& base = MaterialShaderTable[desc.shaderType];
	const FString name = ExtractFileBase(desc.shader.GetChars());
	FString defines = base.Defines != nullptr ? base.Defines : "";
	defines += desc.defines;

	VkShaderProgram program;
	program.vert = LoadVertShader(name, "shaders/glsl/main.vp", defines.GetChars());
	program.frag = LoadFragShader(name, "shaders/glsl/main.fp", desc.shader.GetChars(), base.lightfunc,
		defines.GetChars(), true, CompilePass == 1);
	MaterialShaders[CompilePass].push_back(std::move(program));
}

void VkShaderManager::CompileEffect(int row)
{
	const EffectShaderEntry& entry = EffectShaderTable[row];
	VkShaderProgram program;
	program.vert = LoadVertShader(entry.ShaderName, entry.vp, entry.defines);
	program.frag = LoadFragShader(entry.ShaderName, entry.fp1, entry.fp2, entry.fp3, entry.defines, true,
		CompilePass == 1);
	EffectShaders[CompilePass].push_back(std::move(program));
}

VkShaderProgram* VkShaderManager::Get(unsigned int index, bool alphatest, int passType)
{
	if (CompileIndex != -1)
		return MaterialShaders[0].empty() ? nullptr : &MaterialShaders[0][0];
	if (passType < 0 || passType > 1)
		return nullptr;
	if (alphatest || index >= unsigned(NoAlphaTestShaderCount))
		return index < MaterialShaders[passType].size() ? &MaterialShaders[passType][index] : nullptr;
	return &MaterialShadersNoAlphaTest[passType][index];
}

VkShaderProgram* VkShaderManager::GetEffect(int effect, int passType)
{
	if (CompileIndex != -1 || unsigned(effect) >= unsigned(MAX_EFFECTS) || passType < 0 || passType > 1)
		return nullptr;
	VkShaderProgram& program = EffectShaders[passType][effect];
	return program.frag ? &program : nullptr;
}

VkShaderProgram* VkShaderManager::GetReduced(unsigned int index, bool alphatest, int passType, unsigned skips)
{
	if (CompileIndex != -1 || skips == 0 || index >= unsigned(MaterialShaderCount) ||
		(skips & ~unsigned(SKIP_ALL)) != 0 || passType < 0 || passType > 1)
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
