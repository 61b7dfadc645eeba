#pragma once
// Descriptor sets of the backend. The sets that bind the shared buffers and
// the textures are made with the pipeline layouts; until then the device
// keeps the manager so that its frame, its buffers' changes and its
// teardown already reach it.

class VulkanRenderDevice;

class VkDescriptorSetManager
{
public:
	explicit VkDescriptorSetManager(VulkanRenderDevice* fb) : fb(fb) {}

	void Init() {}
	void Deinit() {}
	void BeginFrame() {}
	// A buffer the sets point at was replaced by a new Vulkan buffer.
	void UpdateHWBufferSet() { BufferSetUpdates++; }

	// Times the buffer set had to be written again; the tests read it.
	int BufferSetUpdates = 0;

private:
	VulkanRenderDevice* fb = nullptr;
};
