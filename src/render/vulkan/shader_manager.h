#pragma once
// Every scene program of the backend, each compiled once for the normal and
// once for the g-buffer pass: the built-in material programs with and
// without alpha test, the GLDEFS user programs and the effect programs.
// Start-up compiles them one per call, so the display can keep drawing its
// start screen in between. The post-processing programs are compiled when
// a step first needs them and are kept in a list, so that they can let go
// of the device before it goes away.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "render/postprocess/uniform_block.h"
#include "render/vulkan/wrapper/objects.h"
#include "utility/fstring.h"

class VulkanRenderDevice;
class PPShader;
class VkShaderManager;
class VkSpirvCache;

struct VkShaderProgram
{
	std::unique_ptr<VulkanShader> vert;
	std::unique_ptr<VulkanShader> frag;
};

class VkPPShader : public PPShaderBackend
{
public:
	VkPPShader(VulkanRenderDevice* fb, PPShader* shader);
	~VkPPShader() override;
	VkPPShader(const VkPPShader&) = delete;
	VkPPShader& operator=(const VkPPShader&) = delete;

	// Both modules go to the deletion list: a frame in flight may still
	// use them.
	void Reset();

	VulkanRenderDevice* fb = nullptr;
	std::list<VkPPShader*>::iterator it;
	std::unique_ptr<VulkanShader> VertexShader;
	std::unique_ptr<VulkanShader> FragmentShader;
};

class VkShaderManager
{
public:
	// Sees every program's name and source before it is compiled;
	// the tests fill it.
	static void (*SourceHook)(const FString& name, const FString& source);

	explicit VkShaderManager(VulkanRenderDevice* fb);
	~VkShaderManager();
	VkShaderManager(const VkShaderManager&) = delete;
	VkShaderManager& operator=(const VkShaderManager&) = delete;

	void Deinit();

	// Compiles the next program; true once the last one is done. A missing
	// lump or a compile error throws out of the call.
	bool CompileNextShader();

	// Until every program is compiled, the first material program of the
	// normal pass stands in for all.
	VkShaderProgram* Get(unsigned int index, bool alphatest, int passType);
	VkShaderProgram* GetEffect(int effect, int passType);
	// The built-in material program without the skipped parts (EShaderSkips),
	// built the first time a pipeline asks for it; until every program is
	// compiled, and where it did not build, the full program as Get gives it.
	VkShaderProgram* GetReduced(unsigned int index, bool alphatest, int passType, unsigned skips);

	const char* GetTargetGlslVersion() const;
	// The SPIR-V kept between runs; every compile looks there first.
	VkSpirvCache& SpirvCache() { return *spirvCache; }

	std::unique_ptr<VulkanShader> LoadVertShader(const FString& shadername, const char* vert_lump,
		const char* defines);
	std::unique_ptr<VulkanShader> LoadFragShader(const FString& shadername, const char* frag_lump,
		const char* material_lump, const char* light_lump, const char* defines, bool alphatest, bool gbufferpass);

	VkPPShader* GetVkShader(PPShader* shader);
	void AddVkPPShader(VkPPShader* shader);
	void RemoveVkPPShader(VkPPShader* shader);

	// Where compilation stands: the pass, the table being compiled (0
	// built-in, 1 built-in without alpha test, 2 user, 3 effects) and its
	// next row, -1 when done.
	int CompilePassType() const { return CompilePass; }
	int CompileStateIndex() const { return CompileState; }
	int NextCompileIndex() const { return CompileIndex; }

private:
	struct TargetInfo;
	void CompileMaterialRow(int row, bool alphatest);
	void CompileUserShader(int entry);
	void CompileEffect(int row);

	VulkanRenderDevice* fb = nullptr;
	std::vector<VkShaderProgram> MaterialShaders[2];
	std::vector<VkShaderProgram> MaterialShadersNoAlphaTest[2];
	std::vector<VkShaderProgram> EffectShaders[2];
	// Keyed by material, alpha test, pass and skips; an entry without
	// modules did not build.
	std::map<unsigned, VkShaderProgram> ReducedShaders;
	uint8_t CompilePass = 0;
	uint8_t CompileState = 0;
	int CompileIndex = 0;
	std::list<VkPPShader*> PPShaders;
	std::unique_ptr<VkSpirvCache> spirvCache;
};
