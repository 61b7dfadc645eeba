// The builders of the Vulkan object library on lavapipe: buffers and the
// upload through a staging buffer (read back), image format checks, views,
// names, pipelines with their default blending, pipeline caches from bad
// files, descriptor pools and queries.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"
#include "render/vulkan/wrapper/shader_builder.h"

namespace
{

const char* const TriangleVertex = "#version 450\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
const char* const WhiteFragment =
	"#version 450\nlayout(location = 0) out vec4 color;\nvoid main() { color = vec4(1.0); }\n";

class BuildersOnLavapipe : public lavapipe::DeviceTest
{
protected:
	// Records commands, submits them and waits until they have run.
	void RunOnce(const std::function<void(VulkanCommandBuffer*)>& record)
	{
		auto pool = CommandPoolBuilder().DebugName("test.pool").Create(device.get());
		auto commands = pool->allocateBuffer();
		commands->begin();
		record(commands.get());
		commands->end();
		auto fence = FenceBuilder().DebugName("test.fence").Create(device.get());
		QueueSubmit().AddCommandBuffer(commands.get()).Execute(device.get(), device->GraphicsQueue, fence.get());
		ASSERT_EQ(vkWaitForFences(device->Device, 1, &fence->fence, VK_TRUE, UINT64_MAX), VK_SUCCESS);
	}

	std::unique_ptr<VulkanShader> Shader(ShaderType type, const char* code)
	{
		return ShaderBuilder().Type(type).AddSource("test", code).Create("test", device.get());
	}

	// A host-visible buffer to read back, filled with a marker byte.
	std::unique_ptr<VulkanBuffer> ReadBackBuffer(size_t size)
	{
		auto buffer = BufferBuilder()
						  .Size(size)
						  .Usage(VK_BUFFER_USAGE_TRANSFER_DST_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
						  .DebugName("test.readBack")
						  .Create(device.get());
		memset(buffer->Map(0, size), 0xEE, size);
		buffer->Unmap();
		return buffer;
	}

	std::vector<uint8_t> Contents(VulkanBuffer* buffer)
	{
		const auto* data = static_cast<const uint8_t*>(buffer->Map(0, buffer->size));
		std::vector<uint8_t> bytes(data, data + buffer->size);
		buffer->Unmap();
		return bytes;
	}
};

// What the builders hand to Vulkan, seen through volk's entry points.
int copyCommands = 0;
PFN_vkCmdCopyBuffer realCopyBuffer = nullptr;
void VKAPI_PTR CountedCopyBuffer(VkCommandBuffer commands, VkBuffer source, VkBuffer destination, uint32_t count,
	const VkBufferCopy* regions)
{
	copyCommands += int(count);
	realCopyBuffer(commands, source, destination, count, regions);
}

VkResult VKAPI_PTR RefusedMap(VkDevice, VkDeviceMemory, VkDeviceSize, VkDeviceSize, VkMemoryMapFlags, void**)
{
	return VK_ERROR_MEMORY_MAP_FAILED;
}

std::vector<VkPipelineColorBlendAttachmentState> blendAttachments;
PFN_vkCreateGraphicsPipelines realCreateGraphicsPipelines = nullptr;
VkResult VKAPI_PTR WatchedCreateGraphicsPipelines(VkDevice device, VkPipelineCache cache, uint32_t count,
	const VkGraphicsPipelineCreateInfo* infos, const VkAllocationCallbacks* allocator, VkPipeline* pipelines)
{
	const VkPipelineColorBlendStateCreateInfo* blend = infos[0].pColorBlendState;
	blendAttachments.assign(blend->pAttachments, blend->pAttachments + blend->attachmentCount);
	return realCreateGraphicsPipelines(device, cache, count, infos, allocator, pipelines);
}

VkResult VKAPI_PTR RefusedCreateComputePipelines(VkDevice, VkPipelineCache, uint32_t, const VkComputePipelineCreateInfo*,
	const VkAllocationCallbacks*, VkPipeline*)
{
	return VK_ERROR_OUT_OF_HOST_MEMORY;
}

size_t initialCacheBytes = 0;
PFN_vkCreatePipelineCache realCreatePipelineCache = nullptr;
VkResult VKAPI_PTR WatchedCreatePipelineCache(VkDevice device, const VkPipelineCacheCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkPipelineCache* cache)
{
	initialCacheBytes = info->initialDataSize;
	return realCreatePipelineCache(device, info, allocator, cache);
}

VkImageSubresourceRange viewRange = {};
PFN_vkCreateImageView realCreateImageView = nullptr;
VkResult VKAPI_PTR WatchedCreateImageView(VkDevice device, const VkImageViewCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkImageView* view)
{
	viewRange = info->subresourceRange;
	return realCreateImageView(device, info, allocator, view);
}

std::vector<std::pair<std::string, VkObjectType>> objectNames;
PFN_vkSetDebugUtilsObjectNameEXT realSetObjectName = nullptr;
VkResult VKAPI_PTR WatchedSetObjectName(VkDevice device, const VkDebugUtilsObjectNameInfoEXT* info)
{
	objectNames.push_back({info->pObjectName, info->objectType});
	return realSetObjectName(device, info);
}

std::vector<VkDescriptorBindingFlags> chainedBindingFlags;
bool bindingFlagsChained = false;
PFN_vkCreateDescriptorSetLayout realCreateSetLayout = nullptr;
// Records the binding-flags record and makes the layout without it, which
// the device need not support for the builder's chaining to show.
VkResult VKAPI_PTR WatchedCreateSetLayout(VkDevice device, const VkDescriptorSetLayoutCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkDescriptorSetLayout* layout)
{
	bindingFlagsChained = false;
	chainedBindingFlags.clear();
	if (info->pNext != nullptr)
	{
		const auto* flags = static_cast<const VkDescriptorSetLayoutBindingFlagsCreateInfo*>(info->pNext);
		bindingFlagsChained = flags->sType == VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO;
		chainedBindingFlags.assign(flags->pBindingFlags, flags->pBindingFlags + flags->bindingCount);
	}
	VkDescriptorSetLayoutCreateInfo plain = *info;
	plain.pNext = nullptr;
	return realCreateSetLayout(device, &plain, allocator, layout);
}

int cacheDataCalls = 0;
VkResult cacheSizeResult = VK_SUCCESS;
VkResult cacheDataResult = VK_SUCCESS;
VkResult VKAPI_PTR AnsweredCacheData(VkDevice, VkPipelineCache, size_t* size, void* data)
{
	cacheDataCalls++;
	if (data == nullptr)
	{
		*size = 40;
		return cacheSizeResult;
	}
	*size = 12;
	memset(data, 0x5A, 12);
	return cacheDataResult;
}

VkResult accelerationResult = VK_SUCCESS;
VkResult VKAPI_PTR AnsweredCreateAcceleration(VkDevice, const VkAccelerationStructureCreateInfoKHR*,
	const VkAllocationCallbacks*, VkAccelerationStructureKHR*)
{
	return accelerationResult;
}

} // namespace

TEST_F(BuildersOnLavapipe, BuffersHaveAtLeastSixteenBytes)
{
	const struct
	{
		size_t asked;
		VkDeviceSize made;
	} rows[] = {{0, 16}, {10, 16}, {16, 16}, {100, 100}};
	for (const auto& row : rows)
	{
		auto buffer = BufferBuilder().Size(row.asked).Usage(VK_BUFFER_USAGE_TRANSFER_DST_BIT).Create(device.get());
		EXPECT_EQ(buffer->size, row.made) << row.asked;
		VkMemoryRequirements requirements;
		vkGetBufferMemoryRequirements(device->Device, buffer->buffer, &requirements);
		EXPECT_GE(requirements.size, row.made);
	}
}

TEST_F(BuildersOnLavapipe, TransferPlacesEveryPieceAndReadsBack)
{
	const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	const uint8_t second[8] = {11, 12, 13, 14, 15, 16, 17, 18};
	auto pair = ReadBackBuffer(16);
	auto single = ReadBackBuffer(16);
	std::unique_ptr<VulkanBuffer> staging;
	RunOnce([&](VulkanCommandBuffer* commands) {
		staging = BufferTransfer()
					  .AddBuffer(pair.get(), first, 8, second, 8)
					  .AddBuffer(single.get(), 4, second, 8)
					  .Execute(device.get(), commands);
		PipelineBarrier()
			.AddBuffer(pair.get(), VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_HOST_READ_BIT)
			.AddBuffer(single.get(), VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_HOST_READ_BIT)
			.Execute(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT);
	});
	ASSERT_NE(staging, nullptr);
	EXPECT_EQ(staging->size, 24u);
	EXPECT_EQ(Contents(pair.get()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18}));
	EXPECT_EQ(Contents(single.get()),
		(std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(BuildersOnLavapipe, TransferWithNothingToCopyOrNoMappingRecordsNothing)
{
	auto target = ReadBackBuffer(16);
	const uint8_t data[4] = {};
	realCopyBuffer = vkCmdCopyBuffer;
	lavapipe::EntryPointSwap countCopies(vkCmdCopyBuffer, &CountedCopyBuffer);
	copyCommands = 0;
	const uint32_t live = vmaGetLiveAllocationCount(device->Allocator);
	RunOnce([&](VulkanCommandBuffer* commands) {
		EXPECT_EQ(BufferTransfer().Execute(device.get(), commands), nullptr);
		EXPECT_EQ(BufferTransfer().AddBuffer(target.get(), data, 0, data, 0).Execute(device.get(), commands), nullptr);

		lavapipe::EntryPointSwap refuse(vkMapMemory, &RefusedMap);
		std::string message;
		try
		{
			BufferTransfer().AddBuffer(target.get(), data, 4).Execute(device.get(), commands);
		}
		catch (const CVulkanError& error)
		{
			message = error.what();
		}
		EXPECT_EQ(message, "Could not map vulkan transfer buffer");
	});
	EXPECT_EQ(copyCommands, 0);
	EXPECT_EQ(vmaGetLiveAllocationCount(device->Allocator), live);
}

TEST_F(BuildersOnLavapipe, FormatSupportLooksAtTheFeaturesOfTheTiling)
{
	const VkFormatFeatureFlags sampledTarget =
		VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
	const VkImageUsageFlags sampledTargetUsage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
	const struct
	{
		const char* what;
		VkFormat format;
		bool linear;
		VkImageUsageFlags usage;
		int size;
		VkFormatFeatureFlags features;
		bool supported;
	} rows[] = {
		{"sampled colour target", VK_FORMAT_R8G8B8A8_UNORM, false, sampledTargetUsage, 256, sampledTarget, true},
		{"image properties only", VK_FORMAT_R8G8B8A8_UNORM, false, sampledTargetUsage, 256, 0, true},
		{"linear sampled", VK_FORMAT_R8G8B8A8_UNORM, true, VK_IMAGE_USAGE_SAMPLED_BIT, 64,
			VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT, true},
		{"too large", VK_FORMAT_R8G8B8A8_UNORM, false, sampledTargetUsage, 1 << 20, 0, false},
		{"depth is no colour target", VK_FORMAT_D32_SFLOAT, false, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, 256,
			VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT, false},
	};
	for (const auto& row : rows)
	{
		ImageBuilder builder;
		builder.Size(row.size, row.size).Format(row.format).Usage(row.usage);
		if (row.linear)
			builder.LinearTiling();
		EXPECT_EQ(builder.IsFormatSupported(device.get(), row.features), row.supported) << row.what;
	}
}

TEST_F(BuildersOnLavapipe, ViewsCoverTheWholeImageAndObjectsCarryTheirNames)
{
	realSetObjectName = vkSetDebugUtilsObjectNameEXT;
	lavapipe::EntryPointSwap names(vkSetDebugUtilsObjectNameEXT, &WatchedSetObjectName);
	objectNames.clear();
	auto image = ImageBuilder()
					 .Size(16, 16, 4, 2)
					 .Format(VK_FORMAT_R8G8B8A8_UNORM)
					 .Usage(VK_IMAGE_USAGE_SAMPLED_BIT)
					 .DebugName("test.image")
					 .Create(device.get());
	EXPECT_EQ(image->mipLevels, 4);
	EXPECT_EQ(image->layerCount, 2);
	realCreateImageView = vkCreateImageView;
	lavapipe::EntryPointSwap views(vkCreateImageView, &WatchedCreateImageView);
	auto view = ImageViewBuilder()
					.Type(VK_IMAGE_VIEW_TYPE_2D_ARRAY)
					.Image(image.get(), VK_FORMAT_R8G8B8A8_UNORM)
					.DebugName("test.view")
					.Create(device.get());
	EXPECT_EQ(viewRange.levelCount, 4u);
	EXPECT_EQ(viewRange.layerCount, 2u);
	auto sampler = SamplerBuilder()
					   .AddressMode(VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE)
					   .MinFilter(VK_FILTER_NEAREST)
					   .MagFilter(VK_FILTER_NEAREST)
					   .MipmapMode(VK_SAMPLER_MIPMAP_MODE_NEAREST)
					   .MaxLod(3.0f)
					   .DebugName("test.sampler")
					   .Create(device.get());
	auto unnamed = BufferBuilder().Size(16).Usage(VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT).Create(device.get());
	const std::vector<std::pair<std::string, VkObjectType>> expected = {{"test.image", VK_OBJECT_TYPE_IMAGE},
		{"test.view", VK_OBJECT_TYPE_IMAGE_VIEW}, {"test.sampler", VK_OBJECT_TYPE_SAMPLER}};
	EXPECT_EQ(objectNames, expected);
}

TEST_F(BuildersOnLavapipe, PipelinesWithoutBlendAttachmentsGetOneThatWritesAllChannels)
{
	auto vertex = Shader(ShaderType::Vertex, TriangleVertex);
	auto fragment = Shader(ShaderType::Fragment, WhiteFragment);
	auto layout = PipelineLayoutBuilder().DebugName("test.layout").Create(device.get());
	auto renderPass = RenderPassBuilder()
						  .AddAttachment(VK_FORMAT_R8G8B8A8_UNORM, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_CLEAR,
							  VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_GENERAL)
						  .AddSubpass()
						  .AddSubpassColorAttachmentRef(0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL)
						  .Create(device.get());
	const struct
	{
		const char* what;
		bool addAttachment;
		VkColorComponentFlags mask;
		VkBool32 blending;
	} rows[] = {
		{"none added", false, 15, VK_FALSE},
		{"alpha blending, colour only", true, 7, VK_TRUE},
	};
	realCreateGraphicsPipelines = vkCreateGraphicsPipelines;
	lavapipe::EntryPointSwap watch(vkCreateGraphicsPipelines, &WatchedCreateGraphicsPipelines);
	for (const auto& row : rows)
	{
		GraphicsPipelineBuilder builder;
		builder.RenderPass(renderPass.get())
			.Layout(layout.get())
			.AddVertexShader(vertex.get())
			.AddFragmentShader(fragment.get())
			.AddDynamicState(VK_DYNAMIC_STATE_VIEWPORT)
			.AddDynamicState(VK_DYNAMIC_STATE_SCISSOR)
			.DebugName("test.pipeline");
		if (row.addAttachment)
			builder.AddColorBlendAttachment(ColorBlendAttachmentBuilder().AlphaBlendMode().ColorWriteMask(7).Create());
		auto pipeline = builder.Create(device.get());
		ASSERT_NE(pipeline->pipeline, VkPipeline(VK_NULL_HANDLE));
		ASSERT_EQ(blendAttachments.size(), 1u) << row.what;
		EXPECT_EQ(blendAttachments[0].colorWriteMask, row.mask) << row.what;
		EXPECT_EQ(blendAttachments[0].blendEnable, row.blending) << row.what;
	}
}

TEST_F(BuildersOnLavapipe, ComputePipelinesReportFailuresLikeTheOtherBuilders)
{
	auto compute = Shader(ShaderType::Compute, "#version 450\nlayout(local_size_x = 1) in;\nvoid main() {}\n");
	auto layout = PipelineLayoutBuilder().Create(device.get());
	auto cache = PipelineCacheBuilder().Create(device.get());
	ComputePipelineBuilder builder;
	builder.Cache(cache.get()).Layout(layout.get()).ComputeShader(compute.get()).DebugName("test.compute");
	EXPECT_NE(builder.Create(device.get())->pipeline, VkPipeline(VK_NULL_HANDLE));

	lavapipe::EntryPointSwap refuse(vkCreateComputePipelines, &RefusedCreateComputePipelines);
	std::string message;
	try
	{
		builder.Create(device.get());
	}
	catch (const CVulkanError& error)
	{
		message = error.what();
	}
	EXPECT_EQ(message, "Could not create compute pipeline: out of host memory");
}

TEST_F(BuildersOnLavapipe, PipelineCacheDataOfAnotherDeviceMakesAnEmptyCache)
{
	const std::vector<uint8_t> header = PipelineCacheBuilder().Create(device.get())->ReadCacheData();
	ASSERT_GE(header.size(), 32u);
	const auto changed = [&](size_t at) {
		std::vector<uint8_t> data = header;
		data[at] ^= 0x40;
		return data;
	};
	std::vector<uint8_t> version2 = header;
	version2[4] = 2;
	// The header's length: shorter than its fields, or past the file's end.
	std::vector<uint8_t> shortHeader = header;
	shortHeader[0] = 16;
	shortHeader[1] = shortHeader[2] = shortHeader[3] = 0;
	std::vector<uint8_t> longHeader = header;
	const size_t past = header.size() + 1;
	for (int i = 0; i < 4; i++) longHeader[size_t(i)] = uint8_t(past >> (8 * i));
	const struct
	{
		const char* what;
		std::vector<uint8_t> data;
		bool used;
	} rows[] = {
		{"this device's", header, true},
		{"31 bytes", std::vector<uint8_t>(header.begin(), header.begin() + 31), false},
		{"header version 2", version2, false},
		{"header of 16 bytes", shortHeader, false},
		{"header past the end", longHeader, false},
		{"another vendor", changed(8), false},
		{"another device", changed(12), false},
		{"another driver", changed(31), false},
		{"nothing", {}, false},
	};
	realCreatePipelineCache = vkCreatePipelineCache;
	lavapipe::EntryPointSwap watch(vkCreatePipelineCache, &WatchedCreatePipelineCache);
	for (const auto& row : rows)
	{
		auto cache = PipelineCacheBuilder().InitialData(row.data.data(), row.data.size()).Create(device.get());
		EXPECT_EQ(initialCacheBytes, row.used ? row.data.size() : 0u) << row.what;
		EXPECT_GE(cache->ReadCacheData().size(), 32u) << row.what;
	}
}

TEST_F(BuildersOnLavapipe, DescriptorSetsAreFreedOneByOneAndWritten)
{
	auto layout = DescriptorSetLayoutBuilder()
					  .AddBinding(0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_FRAGMENT_BIT)
					  .AddBinding(1, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT)
					  .DebugName("test.setLayout")
					  .Create(device.get());
	auto pool = DescriptorPoolBuilder()
					.Flags(0)
					.MaxSets(2)
					.AddPoolSize(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 2)
					.AddPoolSize(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 2)
					.DebugName("test.pool")
					.Create(device.get());
	auto uniforms = BufferBuilder().Size(64).Usage(VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT).Create(device.get());
	auto image = ImageBuilder()
					 .Size(4, 4)
					 .Format(VK_FORMAT_R8G8B8A8_UNORM)
					 .Usage(VK_IMAGE_USAGE_SAMPLED_BIT)
					 .Create(device.get());
	auto view = ImageViewBuilder().Image(image.get(), VK_FORMAT_R8G8B8A8_UNORM).Create(device.get());
	auto sampler = SamplerBuilder().Create(device.get());
	for (int round = 0; round < 3; round++)
	{
		auto set = pool->allocate(layout.get());
		auto other = pool->allocateIfAvailable(layout.get());
		ASSERT_NE(other, nullptr);
		WriteDescriptors()
			.AddBuffer(set.get(), 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, uniforms.get())
			.AddCombinedImageSampler(set.get(), 1, view.get(), sampler.get(), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)
			.Execute(device.get());
		WriteDescriptors().Execute(device.get());
	}
}

TEST_F(BuildersOnLavapipe, TimestampsAreWrittenAndRead)
{
	if (!device->GraphicsTimeQueries)
		GTEST_SKIP() << "this device's graphics queue keeps no time";
	auto queries = QueryPoolBuilder().QueryType(VK_QUERY_TYPE_TIMESTAMP, 2).DebugName("test.queries").Create(device.get());
	RunOnce([&](VulkanCommandBuffer* commands) {
		commands->resetQueryPool(queries->pool, 0, 2);
		commands->writeTimestamp(VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, queries->pool, 0);
		commands->writeTimestamp(VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, queries->pool, 1);
	});
	uint64_t times[2] = {};
	EXPECT_TRUE(queries->readResults(0, 2, sizeof(times), times, sizeof(uint64_t),
		VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT));
	EXPECT_GE(times[1], times[0]);
}

TEST_F(BuildersOnLavapipe, BindingFlagsAreChainedOnceABindingHasThem)
{
	realCreateSetLayout = vkCreateDescriptorSetLayout;
	lavapipe::EntryPointSwap watch(vkCreateDescriptorSetLayout, &WatchedCreateSetLayout);
	auto plain = DescriptorSetLayoutBuilder()
					 .AddBinding(0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_ALL)
					 .AddBinding(1, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_ALL)
					 .Create(device.get());
	EXPECT_FALSE(bindingFlagsChained);
	const VkDescriptorBindingFlags partly = VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT;
	auto flagged = DescriptorSetLayoutBuilder()
					   .AddBinding(0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_ALL)
					   .AddBinding(1, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 4, VK_SHADER_STAGE_ALL, partly)
					   .AddBinding(2, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_ALL)
					   .Create(device.get());
	EXPECT_TRUE(bindingFlagsChained);
	EXPECT_EQ(chainedBindingFlags, (std::vector<VkDescriptorBindingFlags>{0, partly, 0}));
}

TEST_F(BuildersOnLavapipe, CacheDataThatCannotBeReadIsAnError)
{
	auto cache = PipelineCacheBuilder().Create(device.get());
	lavapipe::EntryPointSwap answer(vkGetPipelineCacheData, &AnsweredCacheData);
	const struct
	{
		VkResult sizeResult;
		VkResult dataResult;
		const char* error;
		size_t bytes;
	} rows[] = {
		{VK_SUCCESS, VK_SUCCESS, "", 12},
		{VK_ERROR_OUT_OF_HOST_MEMORY, VK_SUCCESS, "Could not get cache data size: out of host memory", 0},
		{VK_SUCCESS, VK_INCOMPLETE, "Could not get cache data (incomplete)", 0},
		{VK_SUCCESS, VK_ERROR_OUT_OF_DEVICE_MEMORY, "Could not get cache data: out of device memory", 0},
	};
	for (const auto& row : rows)
	{
		cacheSizeResult = row.sizeResult;
		cacheDataResult = row.dataResult;
		std::string message;
		std::vector<uint8_t> data;
		try
		{
			data = cache->ReadCacheData();
		}
		catch (const CVulkanError& error)
		{
			message = error.what();
		}
		EXPECT_EQ(message, row.error);
		EXPECT_EQ(data.size(), row.bytes);
	}
}

TEST_F(BuildersOnLavapipe, AccelerationStructuresTakeOnlySuccess)
{
	auto backing = BufferBuilder().Size(256).Usage(VK_BUFFER_USAGE_STORAGE_BUFFER_BIT).Create(device.get());
	lavapipe::EntryPointSwap answer(vkCreateAccelerationStructureKHR, &AnsweredCreateAcceleration);
	for (VkResult result : {VK_ERROR_OUT_OF_HOST_MEMORY, VK_OPERATION_DEFERRED_KHR})
	{
		accelerationResult = result;
		std::string message;
		try
		{
			AccelerationStructureBuilder()
				.Type(VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR)
				.Buffer(backing.get(), 0, 256)
				.Create(device.get());
		}
		catch (const CVulkanError& error)
		{
			message = error.what();
		}
		EXPECT_EQ(message, "vkCreateAccelerationStructureKHR failed") << int(result);
	}
}
