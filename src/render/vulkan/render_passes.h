#pragma once
// Render passes, graphics pipelines and pipeline layouts of the backend,
// the vertex formats the buffers declare, and the pipeline cache that
// persists between runs. Scene and 2D drawing ask for a setup by the shape
// of their target; the setup makes its passes per clear mask and its
// pipelines per key, each once. The keys are compared as raw bytes, so
// they are made zero-filled, padding included.

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "draw2d/buffers.h"
#include "render/vulkan/wrapper/objects.h"
#include "utility/fstring.h"
#include "utility/render_style.h"

class VulkanRenderDevice;
class VkPPShader;
class ColorBlendAttachmentBuilder;

// Byte-wise order of a plain record, padding included.
template<typename T>
struct BytewiseLess
{
	bool operator()(const T& a, const T& b) const { return memcmp(&a, &b, sizeof(T)) < 0; }
};

struct VkRenderPassKey
{
	VkRenderPassKey() { memset(static_cast<void*>(this), 0, sizeof(*this)); }

	int DepthStencil;
	int Samples;
	int DrawBuffers;
	VkFormat DrawBufferFormat;
};

struct VkPipelineKey
{
	VkPipelineKey() { memset(static_cast<void*>(this), 0, sizeof(*this)); }

	FRenderStyle RenderStyle;
	int EffectShader;
	int MaterialShader;
	int AlphaTest;
	int DepthWrite;
	int DepthTest;
	int DepthFunc;
	int DepthClamp;
	int DepthBias;
	int StencilTest;
	int StencilPassOp;
	int ColorMask;
	int CullMode;
	int VertexFormat;
	int DrawType;
	int NumTextureLayers;
	// The parts a built-in material program is built without (EShaderSkips).
	int ShaderSkips;
};
static_assert(sizeof(VkPipelineKey) == 68, "the pipeline key is compared as 68 raw bytes");

struct VkPPRenderPassKey
{
	VkPPRenderPassKey() { memset(static_cast<void*>(this), 0, sizeof(*this)); }

	VkPPShader* Shader;
	int UniformsSize;
	int InputTextures;
	FRenderStyle BlendStyle;
	VkFormat OutputFormat;
	int SwapChain;
	int ShadowMapBuffers;
	int StencilTest;
	VkSampleCountFlagBits Samples;
};

struct VkVertexFormat
{
	int NumBindingPoints = 0;
	size_t Stride = 0;
	std::vector<FVertexBufferAttribute> Attrs;
	// Bit 1: an attribute feeds the vertex colour (location 2); bit 2: one
	// feeds the normal (location 4).
	int UseVertexData = 0;
};

// The Vulkan format of a vertex attribute's format index.
VkFormat VertexAttributeFormat(int format);

// Blending of one attachment from a render style; the opaque style (add,
// one, zero, no flags) leaves it off.
void BlendMode(ColorBlendAttachmentBuilder& builder, const FRenderStyle& style);

class VkRenderPassSetup
{
public:
	VkRenderPassSetup(VulkanRenderDevice* fb, const VkRenderPassKey& key);

	// The pass for a clear mask: bit 1 depth, bit 2 stencil, bit 4 colour.
	VulkanRenderPass* GetRenderPass(int clearTargets);
	VulkanPipeline* GetPipeline(const VkPipelineKey& key);

	VkRenderPassKey PassKey;
	std::unique_ptr<VulkanRenderPass> RenderPasses[8];
	std::map<VkPipelineKey, std::unique_ptr<VulkanPipeline>, BytewiseLess<VkPipelineKey>> Pipelines;

private:
	std::unique_ptr<VulkanRenderPass> CreateRenderPass(int clearTargets);
	std::unique_ptr<VulkanPipeline> CreatePipeline(const VkPipelineKey& key);

	VulkanRenderDevice* fb = nullptr;
};

class VkPPRenderPassSetup
{
public:
	VkPPRenderPassSetup(VulkanRenderDevice* fb, const VkPPRenderPassKey& key);

	std::unique_ptr<VulkanDescriptorSetLayout> DescriptorLayout;
	std::unique_ptr<VulkanPipelineLayout> PipelineLayout;
	std::unique_ptr<VulkanRenderPass> RenderPass;
	std::unique_ptr<VulkanPipeline> Pipeline;

private:
	void CreateDescriptorLayout(const VkPPRenderPassKey& key);
	void CreatePipelineLayout(const VkPPRenderPassKey& key);
	void CreateRenderPass(const VkPPRenderPassKey& key);
	void CreatePipeline(const VkPPRenderPassKey& key);

	VulkanRenderDevice* fb = nullptr;
};

class VkRenderPassManager
{
public:
	// Loads the pipeline cache of earlier runs; a missing, short or foreign
	// file gives an empty cache.
	explicit VkRenderPassManager(VulkanRenderDevice* fb);
	// Writes the cache back, through a temporary file renamed over the old
	// one, so that an interrupted write leaves the old file whole.
	~VkRenderPassManager();
	VkRenderPassManager(const VkRenderPassManager&) = delete;
	VkRenderPassManager& operator=(const VkRenderPassManager&) = delete;

	// The render targets were made again: every pass and pipeline goes.
	void RenderBuffersReset();

	VkRenderPassSetup* GetRenderPass(const VkRenderPassKey& key);
	int GetVertexFormat(int numBindingPoints, int numAttributes, size_t stride, const FVertexBufferAttribute* attrs);
	VkVertexFormat* GetVertexFormat(int index);
	VulkanPipelineLayout* GetPipelineLayout(int numLayers);
	VkPPRenderPassSetup* GetPPRenderPass(const VkPPRenderPassKey& key);

	VulkanPipelineCache* GetCache() { return PipelineCache.get(); }
	const FString& GetCacheFilename() const { return CacheFilename; }

	std::map<VkRenderPassKey, std::unique_ptr<VkRenderPassSetup>, BytewiseLess<VkRenderPassKey>> RenderPassSetups;
	std::vector<std::unique_ptr<VulkanPipelineLayout>> PipelineLayouts;
	std::vector<VkVertexFormat> VertexFormats;
	std::map<VkPPRenderPassKey, std::unique_ptr<VkPPRenderPassSetup>, BytewiseLess<VkPPRenderPassKey>>
		PPRenderPassSetups;

private:
	void SaveCache();

	VulkanRenderDevice* fb = nullptr;
	FString CacheFilename;
	std::unique_ptr<VulkanPipelineCache> PipelineCache;
};
