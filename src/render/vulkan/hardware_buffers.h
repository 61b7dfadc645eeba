#pragma once
// GPU buffers of the Vulkan backend behind the shared buffer interfaces.
// Static and stream data go through a staging copy recorded on the transfer
// command buffer; persistent data lives in host-visible memory that stays
// mapped. The manager knows every live buffer, remembers the data buffer of
// each shader binding point, and owns the two per-draw stream buffers and
// the index buffer that turns triangle fans into triangle lists.

#include <cstdint>
#include <list>
#include <memory>

#include "draw2d/buffers.h"
#include "render/scene/render_state.h"
#include "render/vulkan/wrapper/objects.h"
#include "utility/matrix.h"
#include "utility/tarray.h"

class VulkanRenderDevice;
class VkBufferManager;

class VkHardwareBuffer : virtual public IBuffer
{
public:
	explicit VkHardwareBuffer(VulkanRenderDevice* fb);
	~VkHardwareBuffer() override;
	VkHardwareBuffer(const VkHardwareBuffer&) = delete;
	VkHardwareBuffer& operator=(const VkHardwareBuffer&) = delete;

	// Retires both Vulkan buffers to the deletion lists.
	void Reset();

	void SetData(size_t size, const void* data, BufferUsageType usage) override;
	void SetSubData(size_t offset, size_t size, const void* data) override;
	void Resize(size_t newsize) override;
	void Map() override;
	void Unmap() override;
	void* Lock(unsigned size) override;
	void Unlock() override;

	VulkanBuffer* DeviceBuffer() const { return mDeviceBuffer.get(); }
	VulkanBuffer* StagingBuffer() const { return mStagingBuffer.get(); }
	bool PersistentlyMapped() const { return mPersistentlyMapped; }
	const TArray<uint8_t>& LockData() const { return mLockData; }

	VulkanRenderDevice* fb = nullptr;
	std::list<VkHardwareBuffer*>::iterator mListEntry;

protected:
	VkBufferUsageFlags mUsageFlags = 0;

private:
	// Maps a buffer or raises CVulkanError: nothing may be written through a
	// mapping that failed.
	static void* MapOrFail(VulkanBuffer* buffer);

	std::unique_ptr<VulkanBuffer> mDeviceBuffer;
	std::unique_ptr<VulkanBuffer> mStagingBuffer;
	bool mPersistentlyMapped = false;
	TArray<uint8_t> mLockData;
};

class VkHardwareVertexBuffer : public IVertexBuffer, public VkHardwareBuffer
{
public:
	explicit VkHardwareVertexBuffer(VulkanRenderDevice* fb);
	void SetFormat(int numBindingPoints, int numAttributes, size_t stride, const FVertexBufferAttribute* attrs) override;

	int mVertexFormat = -1;
};

class VkHardwareIndexBuffer : public IIndexBuffer, public VkHardwareBuffer
{
public:
	explicit VkHardwareIndexBuffer(VulkanRenderDevice* fb);
};

class VkHardwareDataBuffer : public IDataBuffer, public VkHardwareBuffer
{
public:
	VkHardwareDataBuffer(VulkanRenderDevice* fb, int bindingpoint, bool ssbo, bool needsresize);
	void BindRange(FRenderState* state, size_t start, size_t length) override;

	int mBindingPoint = -1;
};

// Aligned blocks of one persistently mapped uniform buffer, handed out
// from the second block on until the buffer is full.
class VkStreamBuffer
{
public:
	VkStreamBuffer(VkBufferManager* buffers, size_t structSize, size_t count);
	~VkStreamBuffer();
	VkStreamBuffer(const VkStreamBuffer&) = delete;
	VkStreamBuffer& operator=(const VkStreamBuffer&) = delete;

	// The offset of the next block, 0xFFFFFFFF when the buffer is full (the
	// next call then starts again at the first block).
	uint32_t NextStreamDataBlock();
	void Reset() { mOffset = 0; }

	VkHardwareDataBuffer* UniformBuffer() const { return mUniformBuffer; }
	uint32_t BlockSize() const { return mBlockSize; }

	VkHardwareDataBuffer* mUniformBuffer = nullptr;
	uint32_t mBlockSize = 0;
	uint32_t mOffset = 0;
};

constexpr int MaxStreamRecords = 170;

class VkStreamBufferWriter
{
public:
	explicit VkStreamBufferWriter(VkBufferManager* buffers);

	bool Write(const StreamData& data);
	void Reset();

	uint32_t DataIndex() const { return uint32_t(mRecordIndex); }
	uint32_t StreamDataOffset() const { return mBlockOffset; }

private:
	VkStreamBuffer* mStream = nullptr;
	int32_t mRecordIndex = MaxStreamRecords - 1;
	uint32_t mBlockOffset = 0;
};

struct MatricesUBO
{
	VSMatrix ModelMatrix;
	VSMatrix NormalModelMatrix;
	VSMatrix TextureMatrix;
};
static_assert(sizeof(MatricesUBO) == 192, "the matrices are copied whole into GPU buffers");

class VkMatrixBufferWriter
{
public:
	explicit VkMatrixBufferWriter(VkBufferManager* buffers);

	bool Write(const VSMatrix& model, bool modelEnabled, const VSMatrix& texture, bool textureEnabled);
	void Reset();

	uint32_t Offset() const { return mOffset; }

private:
	VkStreamBuffer* mStream = nullptr;
	MatricesUBO mMatrices;
	VSMatrix mIdentity;
	uint32_t mOffset = 0;
};

class VkBufferManager
{
public:
	explicit VkBufferManager(VulkanRenderDevice* fb);
	~VkBufferManager();
	VkBufferManager(const VkBufferManager&) = delete;
	VkBufferManager& operator=(const VkBufferManager&) = delete;

	void Init();
	void Deinit();

	IVertexBuffer* CreateVertexBuffer();
	IIndexBuffer* CreateIndexBuffer();
	IDataBuffer* CreateDataBuffer(int bindingpoint, bool ssbo, bool needsresize);

	void AddBuffer(VkHardwareBuffer* buffer);
	void RemoveBuffer(VkHardwareBuffer* buffer);
	size_t BufferCount() const { return AllBuffers.size(); }

	VkHardwareDataBuffer* ViewpointDataBuffer = nullptr;
	VkHardwareDataBuffer* LightDataBuffer = nullptr;
	VkHardwareDataBuffer* ShadowNodesDataBuffer = nullptr;
	VkHardwareDataBuffer* ShadowLinesDataBuffer = nullptr;
	VkHardwareDataBuffer* ShadowLightsDataBuffer = nullptr;
	VkHardwareDataBuffer* BoneDataBuffer = nullptr;

	std::unique_ptr<VkStreamBuffer> MatrixStreamBuffer;
	std::unique_ptr<VkStreamBuffer> DataStreamBuffer;
	std::unique_ptr<IIndexBuffer> FanToTrisIndexBuffer;
	// The fan index buffer turns fans of up to this many vertices into
	// triangles.
	int FanToTrisVertices = 0;
	// Grows the fan index buffer, same pattern, to cover a larger fan.
	void CoverFan(int vertices);

	VulkanRenderDevice* fb = nullptr;

private:
	void CreateFanToTrisIndexBuffer(int vertices);

	std::list<VkHardwareBuffer*> AllBuffers;
};
