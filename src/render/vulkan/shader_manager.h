#pragma once
// The shader programs of the backend. Their compilation comes with the
// pipelines; until then there is nothing left to compile.

class VulkanRenderDevice;

class VkShaderManager
{
public:
	explicit VkShaderManager(VulkanRenderDevice* fb) : fb(fb) {}

	// False while programs are left to compile in the background.
	bool CompileNextShader() { return true; }
	void Deinit() {}

private:
	VulkanRenderDevice* fb = nullptr;
};
