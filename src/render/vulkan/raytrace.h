#pragma once
// Ray-query acceleration structures of the level mesh; built with the
// shaders that query them. The device hands the mesh over already.

namespace hwrenderer
{
class LevelMesh;
}
class VulkanRenderDevice;

class VkRaytrace
{
public:
	explicit VkRaytrace(VulkanRenderDevice* fb) : fb(fb) {}

private:
	VulkanRenderDevice* fb = nullptr;
};
