// The render device's textures on lavapipe with the validation layer
// watching: uploads with and without mipmaps, the CPU-written buffer of the
// software renderer (its row pitch and start as the driver lays the image
// out), materials and their texture sets, the samplers of the filter
// settings, the shadow map and lightmap with sizes and data from outside,
// post-process textures, the ray-query fallback, and textures that outlive
// the device.

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/resources.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/render_state.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/hardware_texture.h"
#include "render/vulkan/lavapipe_device.h"
#include "render/vulkan/material.h"
#include "render/vulkan/pp_texture.h"
#include "render/vulkan/raytrace.h"
#include "render/vulkan/render_device_fixture.h"
#include "render/vulkan/texture_managers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "support/graphics_libraries.h"
#include "support/print_capture.h"
#include "support/shader_archive.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/system_hooks.h"

// Named: the unity build puts the test files of this folder together.
namespace texturestest
{

// What the tests look at of the objects made and the commands recorded.
struct Recorded
{
	std::vector<VkImageCreateInfo> images;
	std::vector<VkSamplerCreateInfo> samplers;
	// Per descriptor write: the set, the binding and the image view.
	struct ImageWrite
	{
		VkDescriptorSet set;
		uint32_t binding;
		VkImageView view;
	};
	std::vector<ImageWrite> imageWrites;
	int buffers = 0;
	// A layout to report for linear images instead of the driver's.
	bool padLinearRows = false;
};
Recorded Seen;
PFN_vkCreateImage RealCreateImage = nullptr;
PFN_vkCreateSampler RealCreateSampler = nullptr;
PFN_vkUpdateDescriptorSets RealUpdateDescriptorSets = nullptr;
PFN_vkCreateBuffer RealCreateBuffer = nullptr;
PFN_vkGetImageSubresourceLayout RealSubresourceLayout = nullptr;

VkResult VKAPI_PTR SeenCreateImage(VkDevice device, const VkImageCreateInfo* info, const VkAllocationCallbacks* allocator,
	VkImage* image)
{
	Seen.images.push_back(*info);
	return RealCreateImage(device, info, allocator, image);
}
VkResult VKAPI_PTR SeenCreateSampler(VkDevice device, const VkSamplerCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkSampler* sampler)
{
	Seen.samplers.push_back(*info);
	return RealCreateSampler(device, info, allocator, sampler);
}
void VKAPI_PTR SeenUpdateDescriptorSets(VkDevice device, uint32_t writeCount, const VkWriteDescriptorSet* writes,
	uint32_t copyCount, const VkCopyDescriptorSet* copies)
{
	for (uint32_t i = 0; i < writeCount; i++)
	{
		if (writes[i].descriptorType == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
			Seen.imageWrites.push_back({writes[i].dstSet, writes[i].dstBinding, writes[i].pImageInfo->imageView});
	}
	RealUpdateDescriptorSets(device, writeCount, writes, copyCount, copies);
}
VkResult VKAPI_PTR SeenCreateBuffer(VkDevice device, const VkBufferCreateInfo* info,
	const VkAllocationCallbacks* allocator, VkBuffer* buffer)
{
	Seen.buffers++;
	return RealCreateBuffer(device, info, allocator, buffer);
}
// A driver that pads every row by 64 bytes and starts the texels 256 bytes
// into the memory, as drivers with stricter alignment do.
void VKAPI_PTR PaddedSubresourceLayout(VkDevice device, VkImage image, const VkImageSubresource* subresource,
	VkSubresourceLayout* layout)
{
	RealSubresourceLayout(device, image, subresource, layout);
	if (Seen.padLinearRows)
	{
		layout->offset = 256;
		layout->rowPitch += 64;
	}
}

struct Watching
{
	Watching()
	{
		Seen = Recorded();
		RealCreateImage = vkCreateImage;
		RealCreateSampler = vkCreateSampler;
		RealUpdateDescriptorSets = vkUpdateDescriptorSets;
		RealCreateBuffer = vkCreateBuffer;
		RealSubresourceLayout = vkGetImageSubresourceLayout;
		swaps = std::make_unique<Swaps>();
	}
	struct Swaps
	{
		lavapipe::EntryPointSwap<PFN_vkCreateImage> image{vkCreateImage, SeenCreateImage};
		lavapipe::EntryPointSwap<PFN_vkCreateSampler> sampler{vkCreateSampler, SeenCreateSampler};
		lavapipe::EntryPointSwap<PFN_vkUpdateDescriptorSets> writes{vkUpdateDescriptorSets, SeenUpdateDescriptorSets};
		lavapipe::EntryPointSwap<PFN_vkCreateBuffer> buffer{vkCreateBuffer, SeenCreateBuffer};
		lavapipe::EntryPointSwap<PFN_vkGetImageSubresourceLayout> layout{vkGetImageSubresourceLayout,
			PaddedSubresourceLayout};
	};
	std::unique_ptr<Swaps> swaps;
};

bool FilterDisabled = false;
bool AnswerFilterDisabled()
{
	return FilterDisabled;
}

class VulkanTexturesOnLavapipe : public lavapipe::RenderDeviceTest
{
protected:
	void SetUp() override
	{
		OpenWindow(320, 200);
		if (HasFatalFailure())
			return;
		previousFilterHook = SystemHooks.DisableTextureFilter;
		SystemHooks.DisableTextureFilter = nullptr;
		CreateDevice();
		watching = std::make_unique<Watching>();
		InitializeDevice();
	}

	void TearDown() override
	{
		watching.reset();
		DropDevice();
		SystemHooks.DisableTextureFilter = previousFilterHook;
		gl_texture_filter = 4;
		gl_texture_filter_anisotropic = 8.0f;
		gl_shadowmap_quality = 512;
		vk_raytrace = false;
		CloseWindow();
	}

	// Runs what was recorded and frees what waited for it.
	void Flush() { device->GetCommands()->WaitForCommands(false, false); }

	VkTextureManager* Textures() { return device->GetTextureManager(); }

	std::unique_ptr<Watching> watching;
	bool (*previousFilterHook)() = nullptr;
};

TEST_F(VulkanTexturesOnLavapipe, UploadsMakeTheirFormatAndLevelsAndEndShaderReadable)
{
	struct LevelCase
	{
		int width, height, levels;
	};
	for (const LevelCase& c : {LevelCase{256, 64, 9}, LevelCase{1, 1, 1}, LevelCase{3, 5, 3}, LevelCase{1, 1024, 11}})
		EXPECT_EQ(VkHardwareTexture::GetMipLevels(c.width, c.height), c.levels) << c.width << "x" << c.height;

	// Through the texture's own pixels: true colour with the full chain,
	// palette indices as one level of single bytes.
	FTexture picture(256, 64);
	struct UploadCase
	{
		int flags;
		VkFormat format;
		uint32_t levels;
	};
	for (const UploadCase& c : {UploadCase{0, VK_FORMAT_B8G8R8A8_UNORM, 9}, UploadCase{TexBuf_Indexed, VK_FORMAT_R8_UNORM, 1}})
	{
		Seen.images.clear();
		VkHardwareTexture texture(device.get(), c.flags != 0 ? 1 : 4);
		VkTextureImage* image = texture.GetImage(&picture, 0, c.flags);
		ASSERT_EQ(Seen.images.size(), 1u);
		EXPECT_EQ(Seen.images[0].format, c.format);
		EXPECT_EQ(Seen.images[0].mipLevels, c.levels);
		EXPECT_EQ(Seen.images[0].extent.width, 256u);
		EXPECT_EQ(image->Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
		// Asked again, the image is there.
		EXPECT_EQ(texture.GetImage(&picture, 0, c.flags), image);
		EXPECT_EQ(Seen.images.size(), 1u);
		Flush();
	}

	VkHardwareTexture empty(device.get());
	for (const auto& size : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}})
	{
		std::string message;
		try
		{
			empty.CreateTexture(size.first, size.second, 4, VK_FORMAT_B8G8R8A8_UNORM, nullptr, false);
		}
		catch (const CVulkanError& error)
		{
			message = error.what();
		}
		EXPECT_EQ(message, "Trying to create zero size texture");
	}
	EXPECT_EQ(empty.mImage.Image, nullptr);
}

TEST_F(VulkanTexturesOnLavapipe, PendingStagingPastItsLimitIsRunAtOnce)
{
	VkCommandBufferManager* commands = device->GetCommands();
	Flush();
	const int waitsBefore = commands->FenceWaitCount;
	// Four 16 MiB pictures fill the limit exactly; the fifth passes it.
	std::vector<uint8_t> pixels(size_t(2048) * 2048 * 4, 0x80);
	std::vector<std::unique_ptr<VkHardwareTexture>> textures;
	for (int i = 0; i < 5; i++)
	{
		textures.push_back(std::make_unique<VkHardwareTexture>(device.get()));
		EXPECT_EQ(textures.back()->CreateTexture(pixels.data(), 2048, 2048, 0, false, "test"), 0u);
		EXPECT_EQ(commands->FenceWaitCount - waitsBefore, i < 4 ? 0 : 1) << "after picture " << i + 1;
	}
	EXPECT_EQ(commands->TransferDeleteList()->TotalBytes, 0u);
	for (const auto& texture : textures)
		EXPECT_EQ(texture->mImage.Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
	// Without pixels nothing is uploaded.
	VkHardwareTexture none(device.get());
	EXPECT_EQ(none.CreateTexture(nullptr, 16, 16, 0, true, "test"), 0u);
	EXPECT_EQ(none.mImage.Image, nullptr);
}

TEST_F(VulkanTexturesOnLavapipe, CpuWrittenBuffersUseTheDriversRowPitchAndStart)
{
	VulkanDevice* vulkan = device->GetDevice();
	struct Case
	{
		int width, height, texelSize;
		bool padded;
	};
	for (const Case& c : {Case{333, 7, 1, false}, Case{333, 7, 4, false}, Case{40, 3, 4, true}, Case{17, 5, 1, true}})
	{
		Seen.padLinearRows = c.padded;
		VkHardwareTexture texture(device.get(), 4);
		texture.AllocateBuffer(c.width, c.height, c.texelSize);
		ASSERT_NE(texture.mImage.Image, nullptr);
		EXPECT_EQ(texture.mImage.Layout, VK_IMAGE_LAYOUT_GENERAL);
		EXPECT_EQ(Seen.images.back().tiling, VK_IMAGE_TILING_LINEAR);
		EXPECT_EQ(Seen.images.back().format, c.texelSize == 4 ? VK_FORMAT_B8G8R8A8_UNORM : VK_FORMAT_R8_UNORM);

		VkImageSubresource subresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
		VkSubresourceLayout layout = {};
		vkGetImageSubresourceLayout(vulkan->Device, texture.mImage.Image->image, &subresource, &layout);
		EXPECT_EQ(VkDeviceSize(texture.GetBufferPitch()) * VkDeviceSize(c.texelSize), layout.rowPitch)
			<< c.width << " wide, " << c.texelSize << " bytes";
		EXPECT_GE(texture.GetBufferPitch(), c.width);

		uint8_t* texels = texture.MapBuffer();
		ASSERT_NE(texels, nullptr);
		void* start = nullptr;
		vmaMapMemory(vulkan->Allocator, texture.mImage.Image->allocation, &start);
		EXPECT_EQ(texels - static_cast<uint8_t*>(start), ptrdiff_t(layout.offset));
		vmaUnmapMemory(vulkan->Allocator, texture.mImage.Image->allocation);
		if (!c.padded)
			memset(texels, 0x7F, size_t(layout.rowPitch) * size_t(c.height - 1) + size_t(c.width) * size_t(c.texelSize));

		// The same request keeps image and mapping; another size retires them.
		VulkanImage* image = texture.mImage.Image.get();
		texture.AllocateBuffer(c.width, c.height, c.texelSize);
		EXPECT_EQ(texture.mImage.Image.get(), image);
		EXPECT_EQ(texture.MapBuffer(), texels);
		const size_t retired = device->GetCommands()->DrawDeleteList()->Images.size();
		texture.AllocateBuffer(c.width + 1, c.height, c.texelSize);
		EXPECT_EQ(device->GetCommands()->DrawDeleteList()->Images.size(), retired + 1);
		EXPECT_EQ(texture.mImage.Image->width, c.width + 1);
		Flush();
	}
	Seen.padLinearRows = false;
}

TEST_F(VulkanTexturesOnLavapipe, MaterialSetsHoldTheLayersThenTheNullTextureAndAreKeptPerTranslation)
{
	FGameTexture game(new FTexture(8, 8), "base", TexUse_Wall);
	FTexture* second = new FTexture(4, 4);
	FGameTexture secondGame(second, "second", TexUse_Wall);
	auto* material = new VkMaterial(device.get(), &game, 0);
	material->ClearLayers();
	material->AddTextureLayer(second, 0);
	ASSERT_EQ(material->NumLayers(), 2);

	VkDescriptorSetManager* descriptors = device->GetDescriptorSetManager();
	const int descriptorsBefore = descriptors->TextureDescriptorsLeftInPool();
	FMaterialState state;
	state.mMaterial = material;
	state.mTranslation = 0x40000001;
	VulkanDescriptorSet* first = material->GetDescriptorSet(state);
	ASSERT_NE(first, nullptr);
	// A fresh pool holds 2000; one set of eleven was taken.
	EXPECT_EQ(descriptors->TextureDescriptorsLeftInPool(), descriptorsBefore == 0 ? 2000 - 11 : descriptorsBefore - 11);

	std::vector<VkImageView> views(11, VK_NULL_HANDLE);
	for (const auto& write : Seen.imageWrites)
	{
		if (write.set == first->set)
		{
			ASSERT_LT(write.binding, 11u);
			views[write.binding] = write.view;
		}
	}
	auto* baseTexture = static_cast<VkHardwareTexture*>(material->GetLayer(0, state.mTranslation));
	auto* secondTexture = static_cast<VkHardwareTexture*>(material->GetLayer(1, 0));
	EXPECT_EQ(views[0], baseTexture->mImage.View->view);
	EXPECT_EQ(views[1], secondTexture->mImage.View->view);
	for (int i = 2; i < 11; i++)
		EXPECT_EQ(views[size_t(i)], Textures()->NullTextureView->view) << "binding " << i;

	// Another translation, another set; both are found again afterwards,
	// and so is a clamp mode of its own.
	FMaterialState other = state;
	other.mTranslation = 0x40000002;
	VulkanDescriptorSet* second2 = material->GetDescriptorSet(other);
	EXPECT_NE(second2, first);
	EXPECT_EQ(material->GetDescriptorSet(state), first);
	EXPECT_EQ(material->GetDescriptorSet(other), second2);
	other.mClampMode = 3;
	EXPECT_NE(material->GetDescriptorSet(other), second2);
	EXPECT_EQ(material->mDescriptorSets.size(), 3u);

	// The filter setting changes: the sets go with the samplers they hold.
	VulkanSampler* oldSampler = device->GetSamplerManager()->Get(0);
	device->SetTextureFilterMode();
	EXPECT_TRUE(material->mDescriptorSets.empty());
	EXPECT_NE(device->GetSamplerManager()->Get(0), oldSampler);
	EXPECT_NE(material->GetDescriptorSet(state), nullptr);
	device->StartPrecaching();
	EXPECT_TRUE(material->mDescriptorSets.empty());
	Flush();
}

TEST_F(VulkanTexturesOnLavapipe, ClampModesFollowTheKindOfTexture)
{
	FGameTexture canvas(new FCanvasTexture(8, 8), "canvas", TexUse_Wall);
	FGameTexture frame(new FTexture(8, 8), "frame", TexUse_SWCanvas);
	FGameTexture warped(new FTexture(8, 8), "warped", TexUse_Wall);
	warped.SetWarpKind(1);
	FGameTexture plain(new FTexture(8, 8), "plain", TexUse_Wall);
	struct Case
	{
		FGameTexture* texture;
		int asked;
		int used;
	};
	const Case cases[] = {{&frame, 2, 5}, {&canvas, 2, 9}, {&warped, 3, 0}, {&warped, 4, 4}, {&plain, 3, 3}};
	for (const Case& c : cases)
	{
		VkMaterial material(device.get(), c.texture, 0);
		EXPECT_EQ(material.EffectiveClampMode(c.asked), c.used) << c.texture->GetName().GetChars();
		c.texture->SetMaterial(0, nullptr);
	}
	EXPECT_EQ(VkMaterial::RemapKey(0x40000007), 0x40000007);
	EXPECT_EQ(VkMaterial::RemapKey(0x00FF0001), 0) << "a table that does not exist";
}

TEST_F(VulkanTexturesOnLavapipe, SamplersFollowTheFilterSettingAndTheRendererCallback)
{
	struct Case
	{
		int setting;
		bool disabled;
		VkFilter minFilter;
		VkSamplerMipmapMode mipmap;
		VkBool32 anisotropy;
		float maxLod;
	};
	const Case cases[] = {
		{0, false, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, VK_FALSE, 0.25f},
		// Mipmapped, but lavapipe rasterizes on the CPU: no anisotropy.
		{4, false, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, VK_FALSE, 100.0f},
		{2, false, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, VK_FALSE, 0.25f},
		// The software renderer's picture is never filtered.
		{4, true, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, VK_FALSE, 0.25f},
	};
	SystemHooks.DisableTextureFilter = AnswerFilterDisabled;
	for (const Case& c : cases)
	{
		gl_texture_filter = c.setting;
		FilterDisabled = c.disabled;
		Seen.samplers.clear();
		device->SetTextureFilterMode();
		ASSERT_EQ(Seen.samplers.size(), 10u);
		const VkSamplerCreateInfo& first = Seen.samplers[0];
		EXPECT_EQ(first.minFilter, c.minFilter) << c.setting;
		EXPECT_EQ(first.magFilter, c.minFilter) << c.setting;
		EXPECT_EQ(first.mipmapMode, c.mipmap) << c.setting;
		EXPECT_EQ(first.anisotropyEnable, c.anisotropy) << c.setting;
		EXPECT_EQ(first.maxLod, c.maxLod) << c.setting;
		// Slot 3 clamps both ways; slot 5 never filters.
		EXPECT_EQ(Seen.samplers[3].addressModeU, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
		EXPECT_EQ(Seen.samplers[3].addressModeV, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
		EXPECT_EQ(Seen.samplers[5].minFilter, VK_FILTER_NEAREST);
	}
	FilterDisabled = false;

	VkSamplerManager* samplers = device->GetSamplerManager();
	Seen.samplers.clear();
	VulkanSampler* clamp = samplers->Get(PPFilterMode::Linear, PPWrapMode::Clamp);
	VulkanSampler* repeat = samplers->Get(PPFilterMode::Linear, PPWrapMode::Repeat);
	EXPECT_NE(clamp, repeat);
	EXPECT_EQ(samplers->Get(PPFilterMode::Linear, PPWrapMode::Clamp), clamp);
	EXPECT_EQ(samplers->Get(PPFilterMode::Linear, PPWrapMode::Repeat), repeat);
	ASSERT_EQ(Seen.samplers.size(), 2u);
	EXPECT_EQ(Seen.samplers[1].addressModeW, VK_SAMPLER_ADDRESS_MODE_REPEAT);
	EXPECT_EQ(Seen.samplers[0].magFilter, VK_FILTER_LINEAR);
	Flush();
}

TEST(SceneSamplerAnisotropy, OnlyAGpuThatEnabledItGetsTheSettingWithinItsLimit)
{
	struct Case
	{
		bool enabled;
		VkPhysicalDeviceType type;
		float limit;
		float requested;
		float expected;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Case cases[] = {
		{true, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.0f, 8.0f, 8.0f},
		{true, VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, 16.0f, 32.0f, 16.0f},
		{true, VK_PHYSICAL_DEVICE_TYPE_CPU, 16.0f, 8.0f, 0.0f},
		{false, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.0f, 8.0f, 0.0f},
		{true, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.0f, 1.0f, 0.0f},
		{true, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.0f, -4.0f, 0.0f},
		{true, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.0f, nan, 0.0f},
	};
	for (const Case& c : cases)
		EXPECT_EQ(SceneSamplerAnisotropy(c.enabled, c.type, c.limit, c.requested), c.expected)
			<< c.enabled << " " << int(c.type) << " " << c.requested;
}

TEST_F(VulkanTexturesOnLavapipe, ShadowMapFollowsItsClampedQualityOnceAFrame)
{
	struct Case
	{
		int quality;
		uint32_t width;
	};
	for (const Case& c : {Case{1024, 1024}, Case{0, 128}, Case{100000, 4096}, Case{512, 512}})
	{
		gl_shadowmap_quality = c.quality;
		Seen.images.clear();
		Textures()->BeginFrame();
		Textures()->BeginFrame();
		ASSERT_EQ(Seen.images.size(), 1u) << c.quality;
		EXPECT_EQ(Seen.images[0].extent.width, c.width);
		EXPECT_EQ(Seen.images[0].extent.height, 1024u);
		EXPECT_EQ(Seen.images[0].format, VK_FORMAT_R32_SFLOAT);
		EXPECT_EQ(Textures()->Shadowmap.Image->width, int(c.width));
		Flush();
	}
}

TEST_F(VulkanTexturesOnLavapipe, LightmapsTakeThreeHalfFloatsPerTexelAndRefuseWhatDoesNotFit)
{
	// Two layers of 4 x 4 texels: 96 values in, 128 out with alpha 1.0.
	TArray<uint16_t> data;
	for (unsigned i = 0; i < 96; i++)
		data.Push(uint16_t(i + 1));
	Textures()->SetLightmap(4, 2, data);
	VulkanImage* lightmap = Textures()->Lightmap.Image.get();
	EXPECT_EQ(lightmap->layerCount, 2);
	EXPECT_EQ(lightmap->width, 4);
	VulkanBuffer* staging = device->GetCommands()->TransferDeleteList()->Buffers.back().get();
	ASSERT_EQ(staging->size, VkDeviceSize(128 * 2));
	const auto* uploaded = static_cast<const uint16_t*>(staging->Map(0, staging->size));
	for (unsigned texel = 0; texel < 32; texel++)
	{
		EXPECT_EQ(uploaded[texel * 4], texel * 3 + 1);
		EXPECT_EQ(uploaded[texel * 4 + 2], texel * 3 + 3);
		EXPECT_EQ(uploaded[texel * 4 + 3], 0x3C00);
	}
	staging->Unmap();
	Flush();

	const VkPhysicalDeviceLimits& limits = device->GetDevice()->PhysicalDevice.Properties.Core.limits;
	struct Case
	{
		int size, count;
		unsigned values;
	};
	const Case refused[] = {
		{4, 2, 95}, // one value short
		{4, 2, 93}, // one texel short
		{0, 1, 3},
		{1, 0, 3},
		{-2, 1, 12},
		{int(limits.maxImageDimension2D) + 1, 1, 3},
		{1, int(limits.maxImageArrayLayers) + 1, 3},
	};
	for (const Case& c : refused)
	{
		// Exactly as many values as given, so that a read past them is
		// caught by the address sanitizer.
		TArray<uint16_t> shortData;
		shortData.Resize(c.values);
		shortData.ShrinkToFit();
		PrintCapture printed;
		Textures()->SetLightmap(c.size, c.count, shortData);
		EXPECT_EQ(Textures()->Lightmap.Image.get(), lightmap) << c.size << " " << c.count << " " << c.values;
		EXPECT_NE(printed.Text().find("the lightmap is left as it was"), std::string::npos);
	}

	// The device's form takes the level's array and frees it; an empty one
	// changes nothing.
	TArray<uint16_t> none;
	device->InitLightmap(4, 2, none);
	EXPECT_EQ(Textures()->Lightmap.Image.get(), lightmap);
	device->InitLightmap(4, 2, data);
	EXPECT_NE(Textures()->Lightmap.Image.get(), lightmap);
	EXPECT_EQ(data.Size(), 0u);
	EXPECT_EQ(data.Max(), 0u);
	Flush();
}

TEST_F(VulkanTexturesOnLavapipe, PostProcessTexturesTakeTheirFormatAndTypesOutsideTheTableEndTheProgram)
{
	struct Case
	{
		int code;
		VkFormat format;
		VkImageUsageFlags usage;
	};
	const Case cases[] = {
		{0, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT},
		{1, VK_FORMAT_R16G16B16A16_SFLOAT, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT},
		{2, VK_FORMAT_R32_SFLOAT, VK_IMAGE_USAGE_TRANSFER_DST_BIT},
		{3, VK_FORMAT_R16G16_SFLOAT, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT},
		{4, VK_FORMAT_R16G16B16A16_SNORM, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT},
		{7, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_USAGE_TRANSFER_DST_BIT},
	};
	for (const Case& c : cases)
	{
		std::shared_ptr<void> data;
		if ((c.usage & VK_IMAGE_USAGE_TRANSFER_DST_BIT) != 0)
			data = std::shared_ptr<uint8_t>(new uint8_t[4 * 4 * 4](), std::default_delete<uint8_t[]>());
		PPTexture texture(4, 2, PPPixelFormat(c.code), data);
		VkPPTexture* backend = Textures()->GetVkTexture(&texture);
		EXPECT_EQ(backend->Format, c.format) << c.code;
		EXPECT_EQ(Textures()->GetTextureFormat(&texture), c.format);
		EXPECT_EQ(Seen.images.back().usage & c.usage, c.usage) << c.code;
		EXPECT_EQ(backend->TexImage.Layout, data ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL
												 : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
		EXPECT_EQ(backend->Staging != nullptr, data != nullptr);
		EXPECT_EQ(Textures()->GetTexture(PPTextureType::PPTexture, &texture), &backend->TexImage);
	}
	EXPECT_EQ(Textures()->PPTextureCount(), 0u);
	EXPECT_EQ(Textures()->GetTexture(PPTextureType::ShadowMap, nullptr), &Textures()->Shadowmap);
	EXPECT_EQ(Textures()->GetTexture(PPTextureType::SwapChain, nullptr), nullptr);

	std::string message;
	try
	{
		Textures()->GetTexture(PPTextureType(9), nullptr);
	}
	catch (const CFatalError& error)
	{
		message = error.what();
	}
	FatalErrorRaised = false;
	ConsoleOutputClosed = false;
	EXPECT_EQ(message, "VkPPRenderState::GetTexture not implemented yet for this texture type");
	Flush();
}

TEST_F(VulkanTexturesOnLavapipe, WithoutRayQueriesTheMeshIsOnlyRemembered)
{
	VkRaytrace* raytrace = device->GetRaytrace();
	const hwrenderer::LevelMesh& nullMesh = raytrace->GetNullMesh();
	ASSERT_EQ(nullMesh.Vertices.Size(), 12u);
	ASSERT_EQ(nullMesh.Elements.Size(), 12u);
	const float corners[12][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
		{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
	for (unsigned i = 0; i < 12; i++)
	{
		EXPECT_EQ(nullMesh.Vertices[i].X, corners[i][0]) << i;
		EXPECT_EQ(nullMesh.Vertices[i].Y, corners[i][1]) << i;
		EXPECT_EQ(nullMesh.Vertices[i].Z, corners[i][2]) << i;
		EXPECT_EQ(nullMesh.Elements[i], i);
	}
	EXPECT_EQ(raytrace->GetMesh(), &nullMesh);

	// Lavapipe has no ray queries, so the setting changes nothing.
	vk_raytrace = true;
	EXPECT_FALSE(device->RaytracingEnabled());
	hwrenderer::LevelMesh level;
	level.Vertices = nullMesh.Vertices;
	level.Elements = nullMesh.Elements;
	Seen.buffers = 0;
	device->SetLevelMesh(&level);
	EXPECT_EQ(raytrace->GetMesh(), &level);
	EXPECT_EQ(raytrace->GetAccelStruct(), nullptr);
	device->SetLevelMesh(nullptr);
	EXPECT_EQ(raytrace->GetMesh(), &nullMesh);
	EXPECT_EQ(Seen.buffers, 0);
}

TEST_F(VulkanTexturesOnLavapipe, TexturesAndMaterialsOutliveTheDeviceDetached)
{
	FGameTexture game(new FTexture(4, 4), "survivor", TexUse_Wall);
	auto* material = new VkMaterial(device.get(), &game, 0);
	FMaterialState state;
	state.mMaterial = material;
	ASSERT_NE(material->GetDescriptorSet(state), nullptr);
	device->PrecacheMaterial(material, 0);
	auto* base = static_cast<VkHardwareTexture*>(material->GetLayer(0, 0));
	ASSERT_NE(base, nullptr);
	EXPECT_NE(base->mImage.Image, nullptr);
	auto buffer = std::make_unique<VkHardwareTexture>(device.get(), 1);
	buffer->AllocateBuffer(16, 16, 1);
	ASSERT_NE(buffer->MapBuffer(), nullptr);
	PPTexture effect(4, 4, PPPixelFormat::RGBA8);
	Textures()->GetVkTexture(&effect);
	EXPECT_EQ(Textures()->PPTextureCount(), 1u);

	DropDevice();
	EXPECT_EQ(material->fb, nullptr);
	EXPECT_EQ(base->fb, nullptr);
	EXPECT_EQ(buffer->mImage.Image, nullptr);
	// Their destruction now touches no device (the address sanitizer and
	// the layer would see it).
	buffer.reset();
	effect.ReleaseBackend();
}

} // namespace texturestest
