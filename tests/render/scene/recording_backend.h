#pragma once
// A backend for the shared hardware code that draws nothing: its buffers
// keep their bytes in CPU memory and log every operation, and its render
// state logs every call with the fields a draw would send.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "draw2d/buffers.h"
#include "render/scene/render_state.h"
#include "support/fake_frame_buffer.h"

namespace scenetest
{

struct BufferEvent
{
	std::string operation;
	// The whole buffer object, whichever of its interfaces it was seen by.
	const void* buffer;
	size_t first;
	size_t second;
};

struct BufferLog
{
	std::vector<BufferEvent> events;

	int Count(const std::string& operation, const IBuffer* buffer = nullptr) const
	{
		const void* object = buffer != nullptr ? dynamic_cast<const void*>(buffer) : nullptr;
		int count = 0;
		for (const BufferEvent& event : events)
		{
			count += event.operation == operation && (object == nullptr || event.buffer == object);
		}
		return count;
	}
	void Add(const char* operation, const IBuffer* buffer, size_t first = 0, size_t second = 0)
	{
		events.push_back({operation, dynamic_cast<const void*>(buffer), first, second});
	}
};

// Zero-filled bytes from calloc. The flat vertex buffer reserves tens of
// megabytes per pipeline in every fixture; calloc leaves the pages nobody
// touches unmapped, where a vector wrote every byte (most of the scene tests'
// time went to that).
class ZeroedBytes
{
public:
	ZeroedBytes() = default;
	ZeroedBytes(const ZeroedBytes&) = delete;
	ZeroedBytes& operator=(const ZeroedBytes&) = delete;
	~ZeroedBytes() { free(memory); }

	void assign(size_t size, uint8_t)
	{
		free(memory);
		memory = Allocate(size);
		count = size;
	}
	void resize(size_t size)
	{
		uint8_t* grown = Allocate(size);
		if (memory != nullptr) memcpy(grown, memory, std::min(size, count));
		free(memory);
		memory = grown;
		count = size;
	}
	uint8_t* data() { return memory; }
	const uint8_t* data() const { return memory; }
	size_t size() const { return count; }

private:
	static uint8_t* Allocate(size_t size) { return static_cast<uint8_t*>(calloc(size > 0 ? size : 1, 1)); }

	uint8_t* memory = nullptr;
	size_t count = 0;
};

// Vertex, index and data buffer in one: persistent buffers stay mapped, the
// others are mapped between Map and Unmap.
class RecordingBuffer : public IVertexBuffer, public IIndexBuffer, public IDataBuffer
{
public:
	RecordingBuffer(BufferLog& log, int bindingPoint = -1, bool storage = false, bool resizable = false)
		: bindingPoint(bindingPoint), storage(storage), resizable(resizable), log(log)
	{
	}
	~RecordingBuffer() override { log.Add("delete", this); }

	void SetData(size_t size, const void* data, BufferUsageType usage) override
	{
		log.Add("SetData", this, size, size_t(usage));
		this->usage = usage;
		bytes.assign(size, 0);
		if (data != nullptr)
		{
			memcpy(bytes.data(), data, size);
		}
		buffersize = size;
		map = usage == BufferUsage_Persistent ? bytes.data() : nullptr;
	}
	void SetSubData(size_t offset, size_t size, const void* data) override
	{
		log.Add("SetSubData", this, offset, size);
		memcpy(bytes.data() + offset, data, size);
	}
	void Resize(size_t newSize) override
	{
		log.Add("Resize", this, newSize);
		bytes.resize(newSize);
		buffersize = newSize;
		if (usage == BufferUsage_Persistent)
		{
			map = bytes.data();
		}
	}
	void Map() override
	{
		log.Add("Map", this);
		map = bytes.data();
	}
	void Unmap() override
	{
		log.Add("Unmap", this);
		if (usage != BufferUsage_Persistent)
		{
			map = nullptr;
		}
	}
	void* Lock(unsigned size) override
	{
		log.Add("Lock", this, size);
		usage = BufferUsage_Mappable;
		bytes.assign(size, 0);
		buffersize = size;
		map = bytes.data();
		return map;
	}
	void Unlock() override
	{
		log.Add("Unlock", this);
		map = nullptr;
	}
	void CommitRange(size_t offset, size_t size) override { log.Add("CommitRange", this, offset, size); }
	void GPUWaitSync() override { log.Add("GPUWaitSync", this); }
	void SetFormat(int bindings, int attributeCount, size_t stride, const FVertexBufferAttribute* attributes) override
	{
		log.Add("SetFormat", this, size_t(attributeCount), stride);
		formatBindings = bindings;
		format.assign(attributes, attributes + attributeCount);
	}
	void BindRange(FRenderState*, size_t start, size_t length) override { log.Add("BindRange", this, start, length); }

	template <class T>
	const T& At(size_t index) const
	{
		return reinterpret_cast<const T*>(bytes.data())[index];
	}

	ZeroedBytes bytes;
	std::vector<FVertexBufferAttribute> format;
	int formatBindings = 0;
	BufferUsageType usage = BufferUsage_Static;
	int bindingPoint;
	bool storage;
	bool resizable;

private:
	BufferLog& log;
};

class RecordingFrameBuffer : public testsupport::FakeFrameBuffer
{
public:
	RecordingFrameBuffer(int clientWidth = 640, int clientHeight = 400) : FakeFrameBuffer(clientWidth, clientHeight) {}
	// The queued buffers log into this object, so they go before it does.
	~RecordingFrameBuffer() override { ReleaseQueuedBuffers(); }

	IVertexBuffer* CreateVertexBuffer() override { return Make(-1, false, false); }
	IIndexBuffer* CreateIndexBuffer() override { return Make(-1, false, false); }
	IDataBuffer* CreateDataBuffer(int bindingPoint, bool storage, bool resizable) override
	{
		return Make(bindingPoint, storage, resizable);
	}
	bool IsVulkanDevice() override { return vulkan; }

	RecordingBuffer* Make(int bindingPoint, bool storage, bool resizable)
	{
		auto* buffer = new RecordingBuffer(log, bindingPoint, storage, resizable);
		made.push_back(buffer);
		return buffer;
	}

	BufferLog log;
	// Every buffer made, deleted or not: compare pointers only.
	std::vector<RecordingBuffer*> made;
	bool vulkan = false;
};

// What a draw would have sent.
struct DrawRecord
{
	std::string call;
	int primitive = 0;
	int first = 0;
	int count = 0;
	bool textured = false;
	FMaterial* material = nullptr;
	int clampMode = 0;
	int translation = 0;
	int textureMode = 0;
	int effect = 0;
	bool modelMatrix = false;
	bool textureMatrix = false;
	VSMatrix modelMatrixValue;
	VSMatrix textureMatrixValue;
	IVertexBuffer* vertexBuffer = nullptr;
	IIndexBuffer* indexBuffer = nullptr;
	FVector4 objectColor;
	FVector4 dynLightColor;
	float clipSplitBottom = 0;
	float clipSplitTop = 0;
};

class RecordingRenderState : public FRenderState
{
public:
	void ClearScreen() override { calls.push_back("ClearScreen"); }
	void Draw(int primitive, int first, int count, bool) override { Record("Draw", primitive, first, count); }
	void DrawIndexed(int primitive, int first, int count, bool) override
	{
		Record("DrawIndexed", primitive, first, count);
	}
	bool SetDepthClamp(bool on) override
	{
		calls.push_back("SetDepthClamp " + std::to_string(on));
		return true;
	}
	void SetDepthMask(bool on) override { calls.push_back("SetDepthMask " + std::to_string(on)); }
	void SetDepthFunc(int func) override { calls.push_back("SetDepthFunc " + std::to_string(func)); }
	void SetDepthRange(float, float) override { calls.push_back("SetDepthRange"); }
	void SetColorMask(bool, bool, bool, bool) override { calls.push_back("SetColorMask"); }
	void SetStencil(int offset, int operation, int flags) override
	{
		calls.push_back("SetStencil " + std::to_string(offset) + " " + std::to_string(operation) + " " +
			std::to_string(flags));
	}
	void SetCulling(int mode) override { calls.push_back("SetCulling " + std::to_string(mode)); }
	void EnableClipDistance(int number, bool on) override
	{
		calls.push_back("EnableClipDistance " + std::to_string(number) + " " + std::to_string(on));
	}
	void Clear(int targets) override { calls.push_back("Clear " + std::to_string(targets)); }
	void EnableStencil(bool on) override { calls.push_back("EnableStencil " + std::to_string(on)); }
	void SetScissor(int x, int y, int width, int height) override
	{
		calls.push_back("SetScissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
			" " + std::to_string(height));
	}
	void SetViewport(int x, int y, int width, int height) override
	{
		calls.push_back("SetViewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
			" " + std::to_string(height));
	}
	void EnableDepthTest(bool on) override { calls.push_back("EnableDepthTest " + std::to_string(on)); }
	void EnableMultisampling(bool on) override { calls.push_back("EnableMultisampling " + std::to_string(on)); }
	void EnableLineSmooth(bool on) override { calls.push_back("EnableLineSmooth " + std::to_string(on)); }
	void EnableDrawBuffers(int count, bool) override { calls.push_back("EnableDrawBuffers " + std::to_string(count)); }

	bool Called(const std::string& call) const
	{
		for (const std::string& made : calls)
		{
			if (made == call) return true;
		}
		return false;
	}

	std::vector<std::string> calls;
	std::vector<DrawRecord> draws;

private:
	void Record(const char* call, int primitive, int first, int count)
	{
		DrawRecord draw;
		draw.call = call;
		draw.primitive = primitive;
		draw.first = first;
		draw.count = count;
		draw.textured = SwitchIsOn(RSW_Texture);
		draw.material = mMaterial.mMaterial;
		draw.clampMode = mMaterial.mClampMode;
		draw.translation = mMaterial.mTranslation;
		draw.textureMode = mTextureMode;
		draw.effect = mSpecialEffect;
		draw.modelMatrix = SwitchIsOn(RSW_ModelMatrix);
		draw.textureMatrix = SwitchIsOn(RSW_TextureMatrix);
		draw.modelMatrixValue = mModelMatrix;
		draw.textureMatrixValue = mTextureMatrix;
		draw.vertexBuffer = mVertexBuffer;
		draw.indexBuffer = mIndexBuffer;
		draw.objectColor = mStreamData.uObjectColor;
		draw.dynLightColor = mStreamData.uDynLightColor;
		draw.clipSplitBottom = ClipSplitBottom();
		draw.clipSplitTop = ClipSplitTop();
		draws.push_back(draw);
		calls.push_back(std::string(call) + " " + std::to_string(primitive) + " " + std::to_string(first) + " " +
			std::to_string(count));
	}
};

// Makes the frame buffer the active one for the test's lifetime.
class ActiveDevice
{
public:
	explicit ActiveDevice(DFrameBuffer* device) : previous(activeFrameBuffer) { activeFrameBuffer = device; }
	~ActiveDevice() { activeFrameBuffer = previous; }
	ActiveDevice(const ActiveDevice&) = delete;
	ActiveDevice& operator=(const ActiveDevice&) = delete;

private:
	DFrameBuffer* previous;
};

}
