#pragma once
// GPU buffers as the 2D drawing sees them. The backends implement these; the
// drawer only creates buffers through the frame buffer, fills them and hands
// them back to the frame buffer when they are no longer drawn.

#include <cstddef>

enum BufferUsageType : int
{
	BufferUsage_Static = 0,     // data given once
	BufferUsage_Stream = 1,     // rewritten every frame
	BufferUsage_Persistent = 2, // no initial data, mapped for writing
	BufferUsage_Mappable = 3,   // written through Lock and Unlock
};

// The attribute format codes the backends understand.
enum : int
{
	VertexFormat_Float3 = 1,
	VertexFormat_Float2 = 2,
	VertexFormat_UByte4 = 4,
	VertexFormat_Packed2101010 = 5,
	VertexFormat_UByte4Integer = 6,
};

struct FVertexBufferAttribute
{
	int binding;
	int location;
	int format;
	int offset;
};

class IBuffer
{
public:
	virtual ~IBuffer() = default;
	virtual void SetData(size_t size, const void* data, BufferUsageType usage) = 0;
	virtual void SetSubData(size_t /*offset*/, size_t /*size*/, const void* /*data*/) {}
	virtual void* Lock(unsigned /*size*/) { return nullptr; }
	virtual void Unlock() {}
	virtual void Resize(size_t /*newSize*/) {}
	// Makes a range written through the mapped memory visible to the GPU.
	virtual void CommitRange(size_t /*offset*/, size_t /*size*/) {}
	// Mapping of a persistently mapped buffer costs nothing; the others map
	// for writing here.
	virtual void Map() {}
	virtual void Unmap() {}
	// Fences around a buffer the CPU writes while the GPU may still read it.
	virtual void GPUDropSync() {}
	virtual void GPUWaitSync() {}

	size_t Size() const { return buffersize; }
	// Null while the buffer is not mapped.
	void* Memory() const { return map; }

protected:
	size_t buffersize = 0;
	void* map = nullptr;
};

class IVertexBuffer : virtual public IBuffer
{
public:
	virtual void SetFormat(int numBindingPoints, int numAttributes, size_t stride,
		const FVertexBufferAttribute* attrs) = 0;
};

// Indices are 32-bit unsigned integers.
class IIndexBuffer : virtual public IBuffer
{
};

class FRenderState;

// Data the shaders read by index: uniform blocks or storage buffers on a
// fixed binding point (1 lights, 3 viewpoints, 4 and 5 the shadow map's
// tree, 6 its light list, 7 bones).
class IDataBuffer : virtual public IBuffer
{
public:
	virtual void BindRange(FRenderState* state, size_t start, size_t length) = 0;
};

// Primitive kinds of the render state's draw calls.
enum EDrawType : int
{
	DT_Points = 0,
	DT_Lines = 1,
	DT_Triangles = 2,
	DT_TriangleFan = 3,
	DT_TriangleStrip = 4,
};
