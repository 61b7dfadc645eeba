#include "render/vulkan/raytrace.h"

#include <cstring>

#include "render/vulkan/command_buffers.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/pipeline_builders.h"
#include "render/vulkan/wrapper/resource_builders.h"

namespace
{

// Two triangle pairs, one at each end of a unit box: something to build
// the structures from while no level has a mesh.
const float NullMeshPositions[12][3] = {
	{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
	{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1},
};

VkDeviceAddress BufferAddress(VulkanDevice* device, VulkanBuffer* buffer)
{
	VkBufferDeviceAddressInfo info = {};
	info.sType = VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO;
	info.buffer = buffer->buffer;
	return vkGetBufferDeviceAddress(device->Device, &info);
}

} // namespace

VkRaytrace::VkRaytrace(VulkanRenderDevice* fb) : fb(fb)
{
	for (const auto& position : NullMeshPositions)
	{
		NullMesh.Vertices.Push(TVector3<float>(position[0], position[1], position[2]));
		NullMesh.Elements.Push(NullMesh.Elements.Size());
	}
	SetLevelMesh(nullptr);
}

VkRaytrace::~VkRaytrace() = default;

void VkRaytrace::SetLevelMesh(hwrenderer::LevelMesh* mesh)
{
	if (mesh == nullptr)
		mesh = &NullMesh;
	if (mesh == Mesh)
		return;
	Reset();
	Mesh = mesh;
	if (fb->RaytracingEnabled())
		CreateVulkanObjects();
}

void VkRaytrace::Reset()
{
	DeletionList* deletions = fb->GetCommands()->DrawDeleteList();
	deletions->AddSized(std::move(vertexBuffer));
	deletions->AddSized(std::move(indexBuffer));
	deletions->AddSized(std::move(transferBuffer));
	deletions->AddSized(std::move(blScratchBuffer));
	deletions->AddSized(std::move(blAccelStructBuffer));
	deletions->AddSized(std::move(tlTransferBuffer));
	deletions->AddSized(std::move(tlScratchBuffer));
	deletions->AddSized(std::move(tlInstanceBuffer));
	deletions->AddSized(std::move(tlAccelStructBuffer));
	deletions->Add(std::move(blAccelStruct));
	deletions->Add(std::move(tlAccelStruct));
}

void VkRaytrace::CreateVulkanObjects()
{
	CreateVertexAndIndexBuffers();
	CreateBottomLevelAccelerationStructure();
	CreateTopLevelAccelerationStructure();
}

void VkRaytrace::CreateVertexAndIndexBuffers()
{
	VulkanDevice* device = fb->GetDevice();
	const size_t vertexBytes = size_t(Mesh->Vertices.Size()) * sizeof(float) * 3;
	const size_t indexBytes = size_t(Mesh->Elements.Size()) * sizeof(uint32_t);

	transferBuffer = BufferBuilder()
						 .Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
						 .Size(vertexBytes + indexBytes)
						 .DebugName("transferBuffer")
						 .Create(device);
	auto* data = static_cast<uint8_t*>(transferBuffer->Map(0, vertexBytes + indexBytes));
	if (data == nullptr)
		VulkanError("Could not map the level mesh's transfer buffer");
	// The positions are three packed floats each in memory.
	static_assert(sizeof(TVector3<float>) == sizeof(float) * 3);
	memcpy(data, Mesh->Vertices.Data(), vertexBytes);
	memcpy(data + vertexBytes, Mesh->Elements.Data(), indexBytes);
	transferBuffer->Unmap();

	const VkBufferUsageFlags buildInput = VK_BUFFER_USAGE_TRANSFER_DST_BIT |
		VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT |
		VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR;
	vertexBuffer = BufferBuilder()
					   .Usage(VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | buildInput)
					   .Size(vertexBytes)
					   .DebugName("vertexBuffer")
					   .Create(device);
	indexBuffer = BufferBuilder()
					  .Usage(VK_BUFFER_USAGE_INDEX_BUFFER_BIT | buildInput)
					  .Size(indexBytes)
					  .DebugName("indexBuffer")
					  .Create(device);

	VulkanCommandBuffer* cmd = fb->GetCommands()->GetTransferCommands();
	cmd->copyBuffer(transferBuffer.get(), vertexBuffer.get(), 0, 0, vertexBytes);
	cmd->copyBuffer(transferBuffer.get(), indexBuffer.get(), vertexBytes, 0, indexBytes);

	PipelineBarrier()
		.AddMemory(VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT)
		.Execute(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR);
}

void VkRaytrace::CreateBottomLevelAccelerationStructure()
{
	VulkanDevice* device = fb->GetDevice();

	VkAccelerationStructureGeometryKHR geometry = {};
	geometry.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR;
	geometry.geometryType = VK_GEOMETRY_TYPE_TRIANGLES_KHR;
	geometry.flags = VK_GEOMETRY_OPAQUE_BIT_KHR;
	VkAccelerationStructureGeometryTrianglesDataKHR& triangles = geometry.geometry.triangles;
	triangles.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR;
	triangles.vertexFormat = VK_FORMAT_R32G32B32_SFLOAT;
	triangles.vertexData.deviceAddress = BufferAddress(device, vertexBuffer.get());
	triangles.vertexStride = sizeof(float) * 3;
	triangles.maxVertex = Mesh->Vertices.Size() > 0 ? Mesh->Vertices.Size() - 1 : 0;
	triangles.indexType = VK_INDEX_TYPE_UINT32;
	triangles.indexData.deviceAddress = BufferAddress(device, indexBuffer.get());

	const VkAccelerationStructureGeometryKHR* geometries[] = {&geometry};
	VkAccelerationStructureBuildGeometryInfoKHR buildInfo = {};
	buildInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR;
	buildInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
	buildInfo.flags = VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR;
	buildInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
	buildInfo.geometryCount = 1;
	buildInfo.ppGeometries = geometries;

	const uint32_t primitiveCount = Mesh->Elements.Size() / 3;
	VkAccelerationStructureBuildSizesInfoKHR sizes = {};
	sizes.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR;
	vkGetAccelerationStructureBuildSizesKHR(device->Device, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &buildInfo,
		&primitiveCount, &sizes);

	blAccelStructBuffer = BufferBuilder()
							  .Usage(VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR |
								  VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT)
							  .Size(sizes.accelerationStructureSize)
							  .DebugName("blAccelStructBuffer")
							  .Create(device);
	blAccelStruct = AccelerationStructureBuilder()
						.Type(VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR)
						.Buffer(blAccelStructBuffer.get(), sizes.accelerationStructureSize)
						.DebugName("blAccelStruct")
						.Create(device);
	blScratchBuffer = BufferBuilder()
						  .Usage(VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT)
						  .Size(sizes.buildScratchSize)
						  .DebugName("blScratchBuffer")
						  .Create(device);

	buildInfo.dstAccelerationStructure = blAccelStruct->accelstruct;
	buildInfo.scratchData.deviceAddress = BufferAddress(device, blScratchBuffer.get());
	VkAccelerationStructureBuildRangeInfoKHR range = {};
	range.primitiveCount = primitiveCount;
	const VkAccelerationStructureBuildRangeInfoKHR* ranges[] = {&range};

	VulkanCommandBuffer* cmd = fb->GetCommands()->GetTransferCommands();
	cmd->buildAccelerationStructures(1, &buildInfo, ranges);

	PipelineBarrier()
		.AddMemory(VK_ACCESS_ACCELERATION_STRUCTURE_WRITE_BIT_KHR, VK_ACCESS_ACCELERATION_STRUCTURE_READ_BIT_KHR)
		.Execute(cmd, VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR,
			VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR);
}

void VkRaytrace::CreateTopLevelAccelerationStructure()
{
	VulkanDevice* device = fb->GetDevice();

	VkAccelerationStructureDeviceAddressInfoKHR addressInfo = {};
	addressInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_DEVICE_ADDRESS_INFO_KHR;
	addressInfo.accelerationStructure = blAccelStruct->accelstruct;
	const VkDeviceAddress bottomLevel = vkGetAccelerationStructureDeviceAddressKHR(device->Device, &addressInfo);

	VkAccelerationStructureInstanceKHR instance = {};
	instance.transform.matrix[0][0] = 1.0f;
	instance.transform.matrix[1][1] = 1.0f;
	instance.transform.matrix[2][2] = 1.0f;
	instance.instanceCustomIndex = 0;
	instance.mask = 0xff;
	instance.instanceShaderBindingTableRecordOffset = 0;
	instance.flags = VK_GEOMETRY_INSTANCE_TRIANGLE_FACING_CULL_DISABLE_BIT_KHR;
	instance.accelerationStructureReference = bottomLevel;

	tlTransferBuffer = BufferBuilder()
						   .Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
						   .Size(sizeof(VkAccelerationStructureInstanceKHR))
						   .DebugName("tlTransferBuffer")
						   .Create(device);
	void* data = tlTransferBuffer->Map(0, sizeof(VkAccelerationStructureInstanceKHR));
	if (data == nullptr)
		VulkanError("Could not map the instance transfer buffer");
	memcpy(data, &instance, sizeof(VkAccelerationStructureInstanceKHR));
	tlTransferBuffer->Unmap();

	tlInstanceBuffer = BufferBuilder()
						   .Usage(VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT |
							   VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR)
						   .Size(sizeof(VkAccelerationStructureInstanceKHR))
						   .DebugName("tlInstanceBuffer")
						   .Create(device);

	VulkanCommandBuffer* cmd = fb->GetCommands()->GetTransferCommands();
	cmd->copyBuffer(tlTransferBuffer.get(), tlInstanceBuffer.get(), 0, 0, sizeof(VkAccelerationStructureInstanceKHR));
	PipelineBarrier()
		.AddMemory(VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT)
		.Execute(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR);

	VkAccelerationStructureGeometryKHR geometry = {};
	geometry.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR;
	geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
	geometry.geometry.instances.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR;
	geometry.geometry.instances.arrayOfPointers = VK_FALSE;
	geometry.geometry.instances.data.deviceAddress = BufferAddress(device, tlInstanceBuffer.get());

	const VkAccelerationStructureGeometryKHR* geometries[] = {&geometry};
	VkAccelerationStructureBuildGeometryInfoKHR buildInfo = {};
	buildInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR;
	buildInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
	buildInfo.flags = VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR;
	buildInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
	buildInfo.geometryCount = 1;
	buildInfo.ppGeometries = geometries;

	const uint32_t instanceCount = 1;
	VkAccelerationStructureBuildSizesInfoKHR sizes = {};
	sizes.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR;
	vkGetAccelerationStructureBuildSizesKHR(device->Device, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &buildInfo,
		&instanceCount, &sizes);

	tlAccelStructBuffer = BufferBuilder()
							  .Usage(VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR |
								  VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT)
							  .Size(sizes.accelerationStructureSize)
							  .DebugName("tlAccelStructBuffer")
							  .Create(device);
	tlAccelStruct = AccelerationStructureBuilder()
						.Type(VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR)
						.Buffer(tlAccelStructBuffer.get(), sizes.accelerationStructureSize)
						.DebugName("tlAccelStruct")
						.Create(device);
	tlScratchBuffer = BufferBuilder()
						  .Usage(VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT)
						  .Size(sizes.buildScratchSize)
						  .DebugName("tlScratchBuffer")
						  .Create(device);

	buildInfo.dstAccelerationStructure = tlAccelStruct->accelstruct;
	buildInfo.scratchData.deviceAddress = BufferAddress(device, tlScratchBuffer.get());
	VkAccelerationStructureBuildRangeInfoKHR range = {};
	range.primitiveCount = 1;
	const VkAccelerationStructureBuildRangeInfoKHR* ranges[] = {&range};
	cmd->buildAccelerationStructures(1, &buildInfo, ranges);

	PipelineBarrier()
		.AddMemory(VK_ACCESS_ACCELERATION_STRUCTURE_WRITE_BIT_KHR, VK_ACCESS_SHADER_READ_BIT)
		.Execute(cmd, VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
}
