#include "render/vulkan/render_passes.h"

#include <cstdio>

#include "filesystem/files.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/render_buffers.h"
#include "render/vulkan/shader_manager.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/pipeline_cache_header.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"
#include "utility/user_paths.h"

// Bytes of the push-constant record every scene pipeline takes.
constexpr size_t PushConstantsSize = 68;

VkFormat VertexAttributeFormat(int format)
{
	static const VkFormat formats[] = {VK_FORMAT_R32G32B32A32_SFLOAT, VK_FORMAT_R32G32B32_SFLOAT,
		VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32_SFLOAT, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_A2B10G10R10_SNORM_PACK32,
		VK_FORMAT_R8G8B8A8_UINT};
	if (format < 0 || format >= int(sizeof(formats) / sizeof(formats[0])))
		VulkanError("Unknown vertex attribute format");
	return formats[format];
}

void BlendMode(ColorBlendAttachmentBuilder& builder, const FRenderStyle& style)
{
	// The opaque style of every unblended draw; blending stays off.
	if (style.operation == 1 && style.sourceFactor == 1 && style.destFactor == 0 && style.flags == 0)
		return;

	static const VkBlendOp ops[] = {VK_BLEND_OP_ADD, VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT,
		VK_BLEND_OP_REVERSE_SUBTRACT};
	static const VkBlendFactor factors[] = {VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_SRC_ALPHA,
		VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_SRC_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
		VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR, VK_BLEND_FACTOR_DST_ALPHA,
		VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA};

	const int op = style.operation & 15;
	if (op >= 4)
	{
		// The fuzz and shadow styles darken what is behind them whatever
		// their factors say.
		builder.BlendMode(VK_BLEND_OP_ADD, VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
		return;
	}
	builder.BlendMode(ops[op], factors[style.sourceFactor % 10], factors[style.destFactor % 10]);
}

VkRenderPassManager::VkRenderPassManager(VulkanRenderDevice* fb) : fb(fb)
{
	FString path = M_GetCachePath(true);
	CreatePath(path.GetChars());
	CacheFilename = path + "/pipelinecache.qvpc";

	PipelineCacheBuilder builder;
	builder.DebugName("PipelineCache");
	try
	{
		FileSys::FileReader file;
		if (file.OpenFile(CacheFilename.GetChars()))
		{
			std::vector<uint8_t> data(size_t(file.GetLength()));
			const bool whole = file.Read(data.data(), int64_t(data.size())) == int64_t(data.size());
			const char* refusal = !whole ? "unreadable"
				: PipelineCacheRefusal(data.data(), data.size(), fb->GetDevice()->PhysicalDevice.Properties.Core);
			if (refusal != nullptr)
				Printf("The pipeline cache %s is refused (%s); its pipelines are built again.\n",
					CacheFilename.GetChars(), refusal);
			else
				builder.InitialData(data.data(), data.size());
		}
	}
	catch (...)
	{
	}
	PipelineCache = builder.Create(fb->GetDevice());
}

VkRenderPassManager::~VkRenderPassManager()
{
	SaveCache();
}

void VkRenderPassManager::SaveCache()
{
	// A crash halfway through the write must not leave a cut file whose
	// header still matches: the bytes go to a temporary file first.
	const FString tempName = CacheFilename + ".tmp";
	try
	{
		std::vector<uint8_t> data = PipelineCache->ReadCacheData();
		std::unique_ptr<FileSys::FileWriter> file(FileSys::FileWriter::Open(tempName.GetChars()));
		if (!file)
			return;
		const bool written = file->Write(data.data(), data.size()) == data.size();
		const bool closed = file->Close();
		file.reset();
		if (!written || !closed || rename(tempName.GetChars(), CacheFilename.GetChars()) != 0)
			remove(tempName.GetChars());
	}
	catch (...)
	{
		remove(tempName.GetChars());
	}
}

void VkRenderPassManager::RenderBuffersReset()
{
	RenderPassSetups.clear();
	PPRenderPassSetups.clear();
}

VkRenderPassSetup* VkRenderPassManager::GetRenderPass(const VkRenderPassKey& key)
{
	auto& item = RenderPassSetups[key];
	if (!item)
		item = std::make_unique<VkRenderPassSetup>(fb, key);
	return item.get();
}

int VkRenderPassManager::GetVertexFormat(int numBindingPoints, int numAttributes, size_t stride,
	const FVertexBufferAttribute* attrs)
{
	for (size_t i = 0; i < VertexFormats.size(); i++)
	{
		const VkVertexFormat& format = VertexFormats[i];
		if (format.NumBindingPoints != numBindingPoints || format.Stride != stride ||
			format.Attrs.size() != size_t(numAttributes))
			continue;
		bool same = true;
		for (int j = 0; j < numAttributes && same; j++)
		{
			const FVertexBufferAttribute& a = format.Attrs[j];
			const FVertexBufferAttribute& b = attrs[j];
			same = a.binding == b.binding && a.location == b.location && a.format == b.format && a.offset == b.offset;
		}
		if (same)
			return int(i);
	}

	VkVertexFormat format;
	format.NumBindingPoints = numBindingPoints;
	format.Stride = stride;
	format.Attrs.assign(attrs, attrs + numAttributes);
	for (const FVertexBufferAttribute& attr : format.Attrs)
	{
		if (attr.location == 2)
			format.UseVertexData |= 1;
		else if (attr.location == 4)
			format.UseVertexData |= 2;
	}
	VertexFormats.push_back(std::move(format));
	return int(VertexFormats.size() - 1);
}

VkVertexFormat* VkRenderPassManager::GetVertexFormat(int index)
{
	if (index < 0 || size_t(index) >= VertexFormats.size())
		VulkanError("Vertex buffer without a vertex format");
	return &VertexFormats[size_t(index)];
}

VulkanPipelineLayout* VkRenderPassManager::GetPipelineLayout(int numLayers)
{
	if (PipelineLayouts.size() <= size_t(numLayers))
		PipelineLayouts.resize(size_t(numLayers) + 1);

	auto& layout = PipelineLayouts[size_t(numLayers)];
	if (layout)
		return layout.get();

	VkDescriptorSetManager* descriptors = fb->GetDescriptorSetManager();
	PipelineLayoutBuilder builder;
	builder.AddSetLayout(descriptors->GetFixedSetLayout());
	builder.AddSetLayout(descriptors->GetHWBufferSetLayout());
	if (numLayers != 0)
		builder.AddSetLayout(descriptors->GetTextureSetLayout(numLayers));
	builder.AddPushConstantRange(VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, PushConstantsSize);
	builder.DebugName("VkRenderPassManager.PipelineLayout");
	layout = builder.Create(fb->GetDevice());
	return layout.get();
}

VkPPRenderPassSetup* VkRenderPassManager::GetPPRenderPass(const VkPPRenderPassKey& key)
{
	auto& setup = PPRenderPassSetups[key];
	if (!setup)
		setup = std::make_unique<VkPPRenderPassSetup>(fb, key);
	return setup.get();
}

/////////////////////////////////////////////////////////////////////////////

VkRenderPassSetup::VkRenderPassSetup(VulkanRenderDevice* fb, const VkRenderPassKey& key) : PassKey(key), fb(fb)
{
}

VulkanRenderPass* VkRenderPassSetup::GetRenderPass(int clearTargets)
{
	auto& pass = RenderPasses[clearTargets & 7];
	if (!pass)
		pass = CreateRenderPass(clearTargets & 7);
	return pass.get();
}

VulkanPipeline* VkRenderPassSetup::GetPipeline(const VkPipelineKey& key)
{
	auto& item = Pipelines[key];
	if (!item)
		item = CreatePipeline(key);
	return item.get();
}

std::unique_ptr<VulkanRenderPass> VkRenderPassSetup::CreateRenderPass(int clearTargets)
{
	VkRenderBuffers* buffers = fb->GetBuffers();
	const auto samples = VkSampleCountFlagBits(PassKey.Samples);
	const VkAttachmentLoadOp colorLoad =
		(clearTargets & 4) ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;

	RenderPassBuilder builder;
	const VkFormat formats[] = {PassKey.DrawBufferFormat, VK_FORMAT_R8G8B8A8_UNORM, buffers->SceneNormalFormat};
	for (int i = 0; i < PassKey.DrawBuffers && i < 3; i++)
	{
		builder.AddAttachment(formats[i], samples, colorLoad, VK_ATTACHMENT_STORE_OP_STORE,
			VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
	}
	if (PassKey.DepthStencil)
	{
		builder.AddDepthStencilAttachment(buffers->SceneDepthStencilFormat, samples,
			(clearTargets & 1) ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD,
			VK_ATTACHMENT_STORE_OP_STORE,
			(clearTargets & 2) ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD,
			VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL,
			VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
	}
	builder.AddSubpass();
	for (int i = 0; i < PassKey.DrawBuffers && i < 3; i++)
		builder.AddSubpassColorAttachmentRef(uint32_t(i), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
	if (PassKey.DepthStencil)
	{
		builder.AddSubpassDepthStencilAttachmentRef(uint32_t(PassKey.DrawBuffers),
			VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
		builder.AddExternalSubpassDependency(
			VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
			VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT);
	}
	else
	{
		builder.AddExternalSubpassDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
			VK_ACCESS_COLOR_ATTACHMENT_READ_BIT);
	}
	builder.DebugName("VkRenderPassSetup.RenderPass");
	return builder.Create(fb->GetDevice());
}

std::unique_ptr<VulkanPipeline> VkRenderPassSetup::CreatePipeline(const VkPipelineKey& key)
{
	VkRenderPassManager* manager = fb->GetRenderPassManager();
	VkShaderManager* shaders = fb->GetShaderManager();
	VulkanDevice* device = fb->GetDevice();

	GraphicsPipelineBuilder builder;
	builder.Cache(manager->GetCache());

	const int passType = PassKey.DrawBuffers > 1 ? 1 : 0;
	VkShaderProgram* program = key.EffectShader != -1
		? shaders->GetEffect(key.EffectShader, passType)
		: shaders->GetReduced(unsigned(key.MaterialShader), key.AlphaTest != 0, passType, unsigned(key.ShaderSkips));
	if (program == nullptr || !program->vert || !program->frag)
		VulkanError("No shader program for the pipeline");
	builder.AddVertexShader(program->vert.get());
	builder.AddFragmentShader(program->frag.get());

	const VkVertexFormat& format = *manager->GetVertexFormat(key.VertexFormat);
	for (int i = 0; i < format.NumBindingPoints; i++)
		builder.AddVertexBufferBinding(i, format.Stride);

	// Every location the shaders declare needs an input; those the format
	// leaves out read binding 0 and ignore it (useVertexData says so).
	bool filled[9] = {};
	for (const FVertexBufferAttribute& attr : format.Attrs)
	{
		builder.AddVertexAttribute(attr.location, attr.binding, VertexAttributeFormat(attr.format),
			size_t(attr.offset));
		if (attr.location >= 0 && attr.location < 9)
			filled[attr.location] = true;
	}
	for (int location = 0; location < 9; location++)
	{
		if (!filled[location])
		{
			builder.AddVertexAttribute(location, 0,
				location == 8 ? VK_FORMAT_R8G8B8A8_UINT : VK_FORMAT_R32G32B32_SFLOAT, 0);
		}
	}

	builder.AddDynamicState(VK_DYNAMIC_STATE_VIEWPORT);
	builder.AddDynamicState(VK_DYNAMIC_STATE_SCISSOR);
	builder.AddDynamicState(VK_DYNAMIC_STATE_DEPTH_BIAS);
	builder.AddDynamicState(VK_DYNAMIC_STATE_STENCIL_REFERENCE);
	builder.Viewport(0.0f, 0.0f, 320.0f, 200.0f);
	builder.Scissor(0, 0, 320, 200);

	static const VkPrimitiveTopology topologies[] = {VK_PRIMITIVE_TOPOLOGY_POINT_LIST,
		VK_PRIMITIVE_TOPOLOGY_LINE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN,
		VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP};
	static const VkStencilOp stencilOps[] = {VK_STENCIL_OP_KEEP, VK_STENCIL_OP_INCREMENT_AND_CLAMP,
		VK_STENCIL_OP_DECREMENT_AND_CLAMP};
	static const VkCompareOp depthFuncs[] = {VK_COMPARE_OP_LESS, VK_COMPARE_OP_LESS_OR_EQUAL, VK_COMPARE_OP_ALWAYS};

	builder.Topology(topologies[unsigned(key.DrawType) < 5 ? key.DrawType : 2]);
	builder.DepthStencilEnable(key.DepthTest != 0, key.DepthWrite != 0, key.StencilTest != 0);
	builder.DepthFunc(depthFuncs[unsigned(key.DepthFunc) < 3 ? key.DepthFunc : 0]);
	if (device->EnabledFeatures.Core.depthClamp)
		builder.DepthClampEnable(key.DepthClamp != 0);
	builder.DepthBias(key.DepthBias != 0, 0.0f, 0.0f, 0.0f);

	switch (key.CullMode)
	{
	case 1:
		builder.Cull(VK_CULL_MODE_BACK_BIT, VK_FRONT_FACE_CLOCKWISE);
		break;
	case 2:
		builder.Cull(VK_CULL_MODE_BACK_BIT, VK_FRONT_FACE_COUNTER_CLOCKWISE);
		break;
	default:
		builder.Cull(VK_CULL_MODE_NONE, VK_FRONT_FACE_CLOCKWISE);
		break;
	}

	builder.Stencil(VK_STENCIL_OP_KEEP, stencilOps[unsigned(key.StencilPassOp) < 3 ? key.StencilPassOp : 0],
		VK_STENCIL_OP_KEEP, VK_COMPARE_OP_EQUAL, 0xffffffff, 0xffffffff, 0);

	ColorBlendAttachmentBuilder blend;
	blend.ColorWriteMask(VkColorComponentFlags(key.ColorMask));
	BlendMode(blend, key.RenderStyle);
	for (int i = 0; i < PassKey.DrawBuffers; i++)
		builder.AddColorBlendAttachment(blend.Create());

	builder.RasterizationSamples(VkSampleCountFlagBits(PassKey.Samples));
	builder.Layout(manager->GetPipelineLayout(key.NumTextureLayers));
	builder.RenderPass(GetRenderPass(0));
	builder.DebugName("VkRenderPassSetup.Pipeline");
	return builder.Create(device);
}

/////////////////////////////////////////////////////////////////////////////

VkPPRenderPassSetup::VkPPRenderPassSetup(VulkanRenderDevice* fb, const VkPPRenderPassKey& key) : fb(fb)
{
	CreateDescriptorLayout(key);
	CreatePipelineLayout(key);
	CreateRenderPass(key);
	CreatePipeline(key);
}

void VkPPRenderPassSetup::CreateDescriptorLayout(const VkPPRenderPassKey& key)
{
	DescriptorSetLayoutBuilder builder;
	for (int i = 0; i < key.InputTextures; i++)
		builder.AddBinding(i, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT);
	if (key.ShadowMapBuffers)
	{
		for (int i = 4; i <= 6; i++)
			builder.AddBinding(i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_FRAGMENT_BIT);
	}
	builder.DebugName("VkPPRenderPassSetup.DescriptorLayout");
	DescriptorLayout = builder.Create(fb->GetDevice());
}

void VkPPRenderPassSetup::CreatePipelineLayout(const VkPPRenderPassKey& key)
{
	PipelineLayoutBuilder builder;
	builder.AddSetLayout(DescriptorLayout.get());
	if (key.UniformsSize > 0)
		builder.AddPushConstantRange(VK_SHADER_STAGE_FRAGMENT_BIT, 0, size_t(key.UniformsSize));
	builder.DebugName("VkPPRenderPassSetup.PipelineLayout");
	PipelineLayout = builder.Create(fb->GetDevice());
}

void VkPPRenderPassSetup::CreateRenderPass(const VkPPRenderPassKey& key)
{
	RenderPassBuilder builder;
	if (key.SwapChain)
	{
		builder.AddAttachment(key.OutputFormat, key.Samples, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_ATTACHMENT_STORE_OP_STORE,
			VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
	}
	else
	{
		builder.AddAttachment(key.OutputFormat, key.Samples, VK_ATTACHMENT_LOAD_OP_LOAD, VK_ATTACHMENT_STORE_OP_STORE,
			VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
	}
	if (key.StencilTest)
	{
		VkRenderBuffers* buffers = fb->GetBuffers();
		const VkFormat format =
			key.StencilTest == 1 ? buffers->SceneDepthStencilFormat : buffers->PipelineDepthStencilFormat;
		builder.AddDepthStencilAttachment(format, key.Samples, VK_ATTACHMENT_LOAD_OP_LOAD,
			VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_LOAD, VK_ATTACHMENT_STORE_OP_STORE,
			VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
	}
	builder.AddSubpass();
	builder.AddSubpassColorAttachmentRef(0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
	if (key.StencilTest)
	{
		builder.AddSubpassDepthStencilAttachmentRef(1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
		builder.AddExternalSubpassDependency(
			VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
				VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
			VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
			VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT |
				VK_ACCESS_SHADER_READ_BIT);
	}
	else
	{
		builder.AddExternalSubpassDependency(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
			VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
			VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_SHADER_READ_BIT);
	}
	builder.DebugName("VkPPRenderPassSetup.RenderPass");
	RenderPass = builder.Create(fb->GetDevice());
}

void VkPPRenderPassSetup::CreatePipeline(const VkPPRenderPassKey& key)
{
	GraphicsPipelineBuilder builder;
	builder.Cache(fb->GetRenderPassManager()->GetCache());
	builder.AddVertexShader(key.Shader->VertexShader.get());
	builder.AddFragmentShader(key.Shader->FragmentShader.get());
	builder.AddVertexBufferBinding(0, 32);
	builder.AddVertexAttribute(0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0);
	builder.AddVertexAttribute(1, 0, VK_FORMAT_R32G32_SFLOAT, 12);
	builder.AddDynamicState(VK_DYNAMIC_STATE_VIEWPORT);
	builder.AddDynamicState(VK_DYNAMIC_STATE_SCISSOR);
	builder.Viewport(0.0f, 0.0f, 320.0f, 200.0f);
	builder.Scissor(0, 0, 320, 200);
	if (key.StencilTest)
	{
		builder.AddDynamicState(VK_DYNAMIC_STATE_STENCIL_REFERENCE);
		builder.DepthStencilEnable(false, false, true);
		builder.Stencil(VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_COMPARE_OP_EQUAL, 0xffffffff,
			0xffffffff, 0);
	}
	builder.Topology(VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP);
	ColorBlendAttachmentBuilder blend;
	blend.ColorWriteMask(VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
		VK_COLOR_COMPONENT_A_BIT);
	BlendMode(blend, key.BlendStyle);
	builder.AddColorBlendAttachment(blend.Create());
	builder.RasterizationSamples(key.Samples);
	builder.Layout(PipelineLayout.get());
	builder.RenderPass(RenderPass.get());
	builder.DebugName("VkPPRenderPassSetup.Pipeline");
	Pipeline = builder.Create(fb->GetDevice());
}
