#pragma once
// Samplers and hardware textures of the backend, made with the texture
// upload code; the device already owns the managers and calls them at the
// frame's start and at its teardown.

class VulkanRenderDevice;

class VkSamplerManager
{
public:
	explicit VkSamplerManager(VulkanRenderDevice* fb) : fb(fb) {}

private:
	VulkanRenderDevice* fb = nullptr;
};

class VkTextureManager
{
public:
	explicit VkTextureManager(VulkanRenderDevice* fb) : fb(fb) {}

	void BeginFrame() {}
	void Deinit() {}

private:
	VulkanRenderDevice* fb = nullptr;
};
