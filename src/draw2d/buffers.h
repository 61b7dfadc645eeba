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

	size_t Size() const { return buffersize; }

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
