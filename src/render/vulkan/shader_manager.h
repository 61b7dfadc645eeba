#pragma once
// Every scene program of the backend, each compiled once for the normal and
// once for the g-buffer pass: the built-in material programs with and
// without alpha test, the GLDEFS user programs and the effect programs.
// Each built-in program is compiled when a pipeline first asks for it, so
// that every draw has its own program from the first frame on; the user
// programs are compiled one per call at start-up, so that a mod's program
// that does not build ends the start before a level shows. The
// post-processing programs are compiled when a step first needs them and
// are kept in a list, so that they can let go of the device before it goes
// away.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "render/postprocess/shader_tables.h"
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

	// Compiles the next user program of either pass; true once both passes
	// have them all. A missing lump or a compile error throws out of the
	// call. The built-in programs wait for the pipelines that ask for them.
	bool CompileNextShader();

	// The material program, compiled on first use; null past the end of the
	// built-in and user programs or for a pass that does not exist. Like
	// CompileNextShader, a program that does not build throws, and is tried
	// again when next asked for. A program stays where it is for the
	// manager's life.
	VkShaderProgram* Get(unsigned int index, bool alphatest, int passType);
	// The effect program, compiled on first use; null outside the table.
	VkShaderProgram* GetEffect(int effect, int passType);
	// The built-in material program without the skipped parts (EShaderSkips),
	// built the first time a pipeline asks for it; where it did not build,
	// the full program as Get gives it.
	VkShaderProgram* GetReduced(unsigned int index, bool alphatest, int passType, unsigned skips);
	// The material, no-alpha-test and effect programs of both passes
	// compiled so far (the reduced ones aside).
	unsigned BuiltCount() const;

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

private:
	// The built-in rows, then the user programs.
	unsigned MaterialCount() const;
	VkShaderProgram* Material(unsigned index, int passType);
	VkShaderProgram* NoAlphaTest(unsigned index, int passType);
	VkShaderProgram CompileMaterialRow(int row, bool alphatest, int passType);
	VkShaderProgram CompileUserShader(unsigned entry, int passType);

	VulkanRenderDevice* fb = nullptr;
	// Null where not compiled yet. Each program has its own allocation, so
	// that growing the list for the user programs moves none a caller holds.
	std::vector<std::unique_ptr<VkShaderProgram>> MaterialShaders[2];
	std::unique_ptr<VkShaderProgram> MaterialShadersNoAlphaTest[2][NoAlphaTestShaderCount];
	std::unique_ptr<VkShaderProgram> EffectShaders[2][MAX_EFFECTS];
	// Keyed by material, alpha test, pass and skips; an entry without
	// modules did not build.
	std::map<unsigned, VkShaderProgram> ReducedShaders;
	std::list<VkPPShader*> PPShaders;
	std::unique_ptr<VkSpirvCache> spirvCache;
};
