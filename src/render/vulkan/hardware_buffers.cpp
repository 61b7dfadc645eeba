#include "render/vulkan/hardware_buffers.h"

#include <algorithm>
#include <cstring>

#include "render/vulkan/command_buffers.h"
#include "render/vulkan/descriptor_sets.h"
#include "render/vulkan/render_passes.h"
#include "render/vulkan/render_state.h"
#include "render/vulkan/vulkan_device.h"
#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/resource_builders.h"

namespace
{
constexpr VkBufferUsageFlags ResizeCopyUsage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
}

VkHardwareBuffer::VkHardwareBuffer(VulkanRenderDevice* fb) : fb(fb)
{
	fb->GetBufferManager()->AddBuffer(this);
}

VkHardwareBuffer::~VkHardwareBuffer()
{
	if (fb != nullptr)
		fb->GetBufferManager()->RemoveBuffer(this);
	mLockData.Reset();
	// Only a buffer its manager let go can still hold Vulkan buffers here,
	// and only when it was filled after that.
	mStagingBuffer.reset();
	mDeviceBuffer.reset();
}

void* VkHardwareBuffer::MapOrFail(VulkanBuffer* buffer)
{
	void* data = buffer->Map(0, buffer->size);
	if (data == nullptr)
		VulkanError("Could not map vulkan buffer");
	return data;
}

void VkHardwareBuffer::Reset()
{
	if (fb == nullptr)
		return;
	if (mDeviceBuffer && map != nullptr)
	{
		mDeviceBuffer->Unmap();
		map = nullptr;
	}
	VkCommandBufferManager* commands = fb->GetCommands();
	commands->DrawDeleteList()->AddSized(std::move(mDeviceBuffer));
	commands->TransferDeleteList()->AddSized(std::move(mStagingBuffer));
}

void VkHardwareBuffer::SetData(size_t size, const void* data, BufferUsageType usage)
{
	VulkanDevice* device = fb->GetDevice();
	const size_t allocSize = std::max(size, size_t(16));
	VkCommandBufferManager* commands = fb->GetCommands();

	if (mDeviceBuffer && map != nullptr && mPersistentlyMapped)
	{
		mDeviceBuffer->Unmap();
		map = nullptr;
	}
	commands->DrawDeleteList()->AddSized(std::move(mDeviceBuffer));
	commands->TransferDeleteList()->AddSized(std::move(mStagingBuffer));

	if (usage == BufferUsage_Static || usage == BufferUsage_Stream)
	{
		const bool isStatic = usage == BufferUsage_Static;
		mPersistentlyMapped = false;

		mDeviceBuffer = BufferBuilder()
			.Usage(mUsageFlags | VK_BUFFER_USAGE_TRANSFER_DST_BIT, VMA_MEMORY_USAGE_GPU_ONLY)
			.Size(allocSize)
			.DebugName(isStatic ? "VkHardwareBuffer.Static" : "VkHardwareBuffer.Stream")
			.Create(device);
		mStagingBuffer = BufferBuilder()
			.Usage(VK_BUFFER_USAGE_TRANSFER_SRC_BIT, VMA_MEMORY_USAGE_CPU_ONLY)
			.Size(allocSize)
			.DebugName(isStatic ? "VkHardwareBuffer.Staging.Static" : "VkHardwareBuffer.Staging.Stream")
			.Create(device);

		if (data != nullptr)
		{
			void* target = MapOrFail(mStagingBuffer.get());
			memcpy(target, data, size);
			mStagingBuffer->Unmap();
		}

		commands->GetTransferCommands()->copyBuffer(mStagingBuffer.get(), mDeviceBuffer.get());
	}
	else if (usage == BufferUsage_Persistent)
	{
		mPersistentlyMapped = true;

		// A persistent buffer may be resized later, which copies from it.
		mDeviceBuffer = BufferBuilder()
			.Usage(mUsageFlags | ResizeCopyUsage, VMA_MEMORY_USAGE_UNKNOWN,
				VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT | VMA_ALLOCATION_CREATE_MAPPED_BIT)
			.MemoryType(VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
				VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
					VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT)
			.Size(allocSize)
			.DebugName("VkHardwareBuffer.Persistent")
			.Create(device);

		map = MapOrFail(mDeviceBuffer.get());
		if (data != nullptr)
			memcpy(map, data, size);
	}
	else if (usage == BufferUsage_Mappable)
	{
		mPersistentlyMapped = false;

		mDeviceBuffer = BufferBuilder()
			.Usage(mUsageFlags, VMA_MEMORY_USAGE_UNKNOWN, 0)
			.MemoryType(VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
				VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
					VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT)
			.Size(allocSize)
			.DebugName("VkHardwareBuffer.Mappable")
			.Create(device);

		if (data != nullptr)
		{
			void* target = MapOrFail(mDeviceBuffer.get());
			memcpy(target, data, size);
			mDeviceBuffer->Unmap();
		}
	}

	buffersize = size;
}

void VkHardwareBuffer::SetSubData(size_t offset, size_t size, const void* data)
{
	// A range outside the buffer would write past its memory; an empty one
	// would record a copy Vulkan does not allow.
	if (offset > buffersize || size > buffersize - offset)
		VulkanError("Buffer range outside of the buffer");
	if (size == 0)
		return;

	if (mStagingBuffer)
	{
		uint8_t* target = static_cast<uint8_t*>(MapOrFail(mStagingBuffer.get()));
		memcpy(target + offset, data, size);
		mStagingBuffer->Unmap();
		fb->GetCommands()->GetTransferCommands()->copyBuffer(mStagingBuffer.get(), mDeviceBuffer.get(), offset,
			offset, size);
	}
	else
	{
		uint8_t* target = static_cast<uint8_t*>(MapOrFail(mDeviceBuffer.get()));
		memcpy(target + offset, data, size);
		mDeviceBuffer->Unmap();
	}
}

void VkHardwareBuffer::Resize(size_t newsize)
{
	VulkanDevice* device = fb->GetDevice();
	const size_t allocSize = std::max(newsize, size_t(16));
	const size_t oldSize = buffersize;

	// The new buffer first: should it fail, the old one stays as it was.
	// The old contents reach the new buffer by a transfer copy, whatever the
	// buffer was made for.
	std::unique_ptr<VulkanBuffer> newBuffer = BufferBuilder()
		.Usage(mUsageFlags | ResizeCopyUsage, VMA_MEMORY_USAGE_UNKNOWN,
			VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT | VMA_ALLOCATION_CREATE_MAPPED_BIT)
		.MemoryType(VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
			VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
				VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT)
		.Size(allocSize)
		.DebugName("VkHardwareBuffer.Resized")
		.Create(device);
	void* newMap = MapOrFail(newBuffer.get());

	std::unique_ptr<VulkanBuffer> oldBuffer = std::move(mDeviceBuffer);
	if (oldBuffer && map != nullptr)
		oldBuffer->Unmap();
	map = nullptr;

	mDeviceBuffer = std::move(newBuffer);
	buffersize = allocSize;

	// A smaller buffer keeps what fits of the old contents.
	const size_t copySize = std::min(oldSize, allocSize);
	VkCommandBufferManager* commands = fb->GetCommands();
	if (oldBuffer && copySize > 0)
		commands->GetTransferCommands()->copyBuffer(oldBuffer.get(), mDeviceBuffer.get(), 0, 0, copySize);
	commands->TransferDeleteList()->AddSized(std::move(oldBuffer));
	commands->WaitForCommands(false, false);

	fb->GetDescriptorSetManager()->UpdateHWBufferSet();

	map = newMap;
}

void VkHardwareBuffer::Map()
{
	if (!mPersistentlyMapped && mDeviceBuffer)
		map = MapOrFail(mDeviceBuffer.get());
}

void VkHardwareBuffer::Unmap()
{
	if (!mPersistentlyMapped && mDeviceBuffer && map != nullptr)
	{
		mDeviceBuffer->Unmap();
		map = nullptr;
	}
}

void* VkHardwareBuffer::Lock(unsigned size)
{
	if (mDeviceBuffer)
	{
		if (!mPersistentlyMapped)
			map = MapOrFail(mDeviceBuffer.get());
		return map;
	}
	mLockData.Resize(std::max(size, 16u));
	map = mLockData.Data();
	return map;
}

void VkHardwareBuffer::Unlock()
{
	if (mDeviceBuffer)
	{
		if (!mPersistentlyMapped && map != nullptr)
		{
			mDeviceBuffer->Unmap();
			map = nullptr;
		}
		return;
	}
	map = nullptr;
	SetData(mLockData.Size(), mLockData.Data(), BufferUsage_Static);
	mLockData.Clear();
}

VkHardwareVertexBuffer::VkHardwareVertexBuffer(VulkanRenderDevice* fb) : VkHardwareBuffer(fb)
{
	mUsageFlags = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
}

void VkHardwareVertexBuffer::SetFormat(int numBindingPoints, int numAttributes, size_t stride,
	const FVertexBufferAttribute* attrs)
{
	mVertexFormat = fb->GetRenderPassManager()->GetVertexFormat(numBindingPoints, numAttributes, stride, attrs);
}

VkHardwareIndexBuffer::VkHardwareIndexBuffer(VulkanRenderDevice* fb) : VkHardwareBuffer(fb)
{
	mUsageFlags = VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
}

VkHardwareDataBuffer::VkHardwareDataBuffer(VulkanRenderDevice* fb, int bindingpoint, bool ssbo, bool needsresize)
	: VkHardwareBuffer(fb), mBindingPoint(bindingpoint)
{
	mUsageFlags = ssbo ? VK_BUFFER_USAGE_STORAGE_BUFFER_BIT : VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
	if (needsresize)
		mUsageFlags |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
}

void VkHardwareDataBuffer::BindRange(FRenderState* state, size_t start, size_t)
{
	static_cast<VkRenderState*>(state)->Bind(mBindingPoint, uint32_t(start));
}

VkStreamBuffer::VkStreamBuffer(VkBufferManager* buffers, size_t structSize, size_t count)
{
	const size_t alignment = buffers->fb->uniformBufferAlignment;
	mBlockSize = alignment == 0 ? 0 : uint32_t((structSize + alignment - 1) / alignment * alignment);
	mUniformBuffer = static_cast<VkHardwareDataBuffer*>(buffers->CreateDataBuffer(-1, false, false));
	mUniformBuffer->SetData(count * mBlockSize, nullptr, BufferUsage_Persistent);
}

VkStreamBuffer::~VkStreamBuffer()
{
	delete mUniformBuffer;
}

uint32_t VkStreamBuffer::NextStreamDataBlock()
{
	mOffset += mBlockSize;
	if (size_t(mOffset) + mBlockSize < mUniformBuffer->Size())
		return mOffset;
	mOffset = 0;
	return 0xFFFFFFFF;
}

VkStreamBufferWriter::VkStreamBufferWriter(VkBufferManager* buffers) : mStream(buffers->DataStreamBuffer.get())
{
}

bool VkStreamBufferWriter::Write(const StreamData& data)
{
	mRecordIndex++;
	if (mRecordIndex == MaxStreamRecords)
	{
		mRecordIndex = 0;
		mBlockOffset = mStream->NextStreamDataBlock();
		if (mBlockOffset == 0xFFFFFFFF)
			return false;
	}
	uint8_t* target = static_cast<uint8_t*>(mStream->UniformBuffer()->Memory());
	memcpy(target + mBlockOffset + size_t(mRecordIndex) * sizeof(StreamData), &data, sizeof(StreamData));
	return true;
}

void VkStreamBufferWriter::Reset()
{
	mRecordIndex = MaxStreamRecords - 1;
	mBlockOffset = 0;
	mStream->Reset();
}

VkMatrixBufferWriter::VkMatrixBufferWriter(VkBufferManager* buffers) : mStream(buffers->MatrixStreamBuffer.get())
{
	// All zero, so that the first write after construction differs whatever
	// it holds.
	memset(static_cast<void*>(&mMatrices), 0, sizeof(mMatrices));
}

namespace
{

bool SameBits(const VSMatrix& a, const VSMatrix& b)
{
	return memcmp(a.get(), b.get(), sizeof(float) * 16) == 0;
}

} // namespace

bool VkMatrixBufferWriter::Write(const VSMatrix& model, bool modelEnabled, const VSMatrix& texture,
	bool textureEnabled)
{
	bool modified = mOffset == 0;

	if (modelEnabled)
	{
		if (!SameBits(mMatrices.ModelMatrix, model))
		{
			mMatrices.ModelMatrix = model;
			modified = true;
		}
		if (modified)
			mMatrices.NormalModelMatrix.computeNormalMatrix(model);
	}
	else
	{
		if (!SameBits(mMatrices.ModelMatrix, mIdentity))
		{
			mMatrices.ModelMatrix = mIdentity;
			modified = true;
		}
		if (!SameBits(mMatrices.NormalModelMatrix, mIdentity))
		{
			mMatrices.NormalModelMatrix = mIdentity;
			modified = true;
		}
	}

	if (textureEnabled)
	{
		if (!SameBits(mMatrices.TextureMatrix, texture))
		{
			mMatrices.TextureMatrix = texture;
			modified = true;
		}
	}
	else if (!SameBits(mMatrices.TextureMatrix, mIdentity))
	{
		mMatrices.TextureMatrix = mIdentity;
		modified = true;
	}

	if (!modified)
		return true;

	mOffset = mStream->NextStreamDataBlock();
	if (mOffset == 0xFFFFFFFF)
		return false;

	uint8_t* target = static_cast<uint8_t*>(mStream->UniformBuffer()->Memory());
	memcpy(target + mOffset, &mMatrices, sizeof(MatricesUBO));
	return true;
}

void VkMatrixBufferWriter::Reset()
{
	mOffset = 0;
	mStream->Reset();
}

VkBufferManager::VkBufferManager(VulkanRenderDevice* fb) : fb(fb)
{
}

VkBufferManager::~VkBufferManager()
{
	FanToTrisIndexBuffer.reset();
	DataStreamBuffer.reset();
	MatrixStreamBuffer.reset();
}

void VkBufferManager::Init()
{
	MatrixStreamBuffer = std::make_unique<VkStreamBuffer>(this, sizeof(MatricesUBO), 50000);
	DataStreamBuffer = std::make_unique<VkStreamBuffer>(this, sizeof(StreamData) * MaxStreamRecords, 300);
	CreateFanToTrisIndexBuffer(1000);
}

void VkBufferManager::Deinit()
{
	while (!AllBuffers.empty())
		RemoveBuffer(AllBuffers.back());
}

void VkBufferManager::AddBuffer(VkHardwareBuffer* buffer)
{
	buffer->mListEntry = AllBuffers.insert(AllBuffers.end(), buffer);
}

void VkBufferManager::RemoveBuffer(VkHardwareBuffer* buffer)
{
	buffer->Reset();
	buffer->fb = nullptr;
	AllBuffers.erase(buffer->mListEntry);

	for (VkHardwareDataBuffer** remembered : {&ViewpointDataBuffer, &LightDataBuffer, &ShadowNodesDataBuffer,
			 &ShadowLinesDataBuffer, &ShadowLightsDataBuffer, &BoneDataBuffer})
	{
		if (*remembered != nullptr && static_cast<VkHardwareBuffer*>(*remembered) == buffer)
			*remembered = nullptr;
	}
}

IVertexBuffer* VkBufferManager::CreateVertexBuffer()
{
	return new VkHardwareVertexBuffer(fb);
}

IIndexBuffer* VkBufferManager::CreateIndexBuffer()
{
	return new VkHardwareIndexBuffer(fb);
}

IDataBuffer* VkBufferManager::CreateDataBuffer(int bindingpoint, bool ssbo, bool needsresize)
{
	auto* buffer = new VkHardwareDataBuffer(fb, bindingpoint, ssbo, needsresize);
	switch (bindingpoint)
	{
	case 1:
		LightDataBuffer = buffer;
		break;
	case 3:
		ViewpointDataBuffer = buffer;
		break;
	case 4:
		ShadowNodesDataBuffer = buffer;
		break;
	case 5:
		ShadowLinesDataBuffer = buffer;
		break;
	case 6:
		ShadowLightsDataBuffer = buffer;
		break;
	case 7:
		BoneDataBuffer = buffer;
		break;
	default:
		break;
	}
	return buffer;
}

void VkBufferManager::CreateFanToTrisIndexBuffer(int vertices)
{
	FanToTrisVertices = vertices;
	TArray<uint32_t> data;
	for (uint32_t i = 2; i < uint32_t(vertices); i++)
	{
		data.Push(0);
		data.Push(i - 1);
		data.Push(i);
	}
	FanToTrisIndexBuffer.reset(CreateIndexBuffer());
	FanToTrisIndexBuffer->SetData(sizeof(uint32_t) * data.Size(), data.Data(), BufferUsage_Static);
}

void VkBufferManager::CoverFan(int vertices)
{
	if (vertices > FanToTrisVertices)
		CreateFanToTrisIndexBuffer(vertices);
}
