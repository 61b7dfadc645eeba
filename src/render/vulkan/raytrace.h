#pragma once
// The acceleration structures the scene programs trace rays against with
// ray queries: one bottom-level structure over the level mesh's triangles
// and one top-level structure with a single instance of it, bound as
// binding 2 of the fixed set. Without ray queries (the setting off or the
// device without them) only the mesh is remembered.

#include <memory>

#include "render/scene/level_mesh.h"
#include "render/vulkan/wrapper/objects.h"

class VulkanRenderDevice;

class VkRaytrace
{
public:
	explicit VkRaytrace(VulkanRenderDevice* fb);
	~VkRaytrace();
	VkRaytrace(const VkRaytrace&) = delete;
	VkRaytrace& operator=(const VkRaytrace&) = delete;

	// Null stands for the small mesh used while no level has one. The
	// structures are built anew only when the mesh changes.
	void SetLevelMesh(hwrenderer::LevelMesh* mesh);

	VulkanAccelerationStructure* GetAccelStruct() const { return tlAccelStruct.get(); }
	hwrenderer::LevelMesh* GetMesh() const { return Mesh; }
	const hwrenderer::LevelMesh& GetNullMesh() const { return NullMesh; }

private:
	void Reset();
	void CreateVulkanObjects();
	void CreateVertexAndIndexBuffers();
	void CreateBottomLevelAccelerationStructure();
	void CreateTopLevelAccelerationStructure();

	VulkanRenderDevice* fb = nullptr;

	hwrenderer::LevelMesh NullMesh;
	hwrenderer::LevelMesh* Mesh = nullptr;

	std::unique_ptr<VulkanBuffer> vertexBuffer;
	std::unique_ptr<VulkanBuffer> indexBuffer;
	std::unique_ptr<VulkanBuffer> transferBuffer;

	std::unique_ptr<VulkanBuffer> blScratchBuffer;
	std::unique_ptr<VulkanBuffer> blAccelStructBuffer;
	std::unique_ptr<VulkanAccelerationStructure> blAccelStruct;

	std::unique_ptr<VulkanBuffer> tlTransferBuffer;
	std::unique_ptr<VulkanBuffer> tlScratchBuffer;
	std::unique_ptr<VulkanBuffer> tlInstanceBuffer;
	std::unique_ptr<VulkanBuffer> tlAccelStructBuffer;
	std::unique_ptr<VulkanAccelerationStructure> tlAccelStruct;
};
