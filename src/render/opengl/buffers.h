#pragma once
// The GPU buffers of the OpenGL backend: vertex, index and data buffers over
// one GL buffer each, persistently mapped where the driver allows it, with
// fences for the pipelined streaming buffers.

#include "draw2d/buffers.h"
#include "render/opengl/entry_points.h"

namespace OpenGLRenderer
{

class GLBuffer : virtual public IBuffer
{
public:
	explicit GLBuffer(int target);
	~GLBuffer() override;
	GLBuffer(const GLBuffer&) = delete;
	GLBuffer& operator=(const GLBuffer&) = delete;

	void SetData(size_t size, const void* data, BufferUsageType usage) override;
	void SetSubData(size_t offset, size_t size, const void* data) override;
	void* Lock(unsigned size) override;
	void Unlock() override;
	void Resize(size_t newSize) override;
	void Map() override;
	void Unmap() override;
	void GPUDropSync() override;
	void GPUWaitSync() override;

	void Bind();
	bool IsPersistent() const { return persistent; }
	GLuint Name() const { return bufferId; }

protected:
	int target;
	GLuint bufferId = 0;
	int allocationSize = 0;
	bool persistent = false;
	bool notMappable = true;
	GLsync fence = nullptr;
};

class GLVertexBuffer : public IVertexBuffer, public GLBuffer
{
public:
	GLVertexBuffer();
	void SetFormat(int numBindingPoints, int numAttributes, size_t stride, const FVertexBufferAttribute* attrs) override;
	// Binds the buffer and its attribute pointers, each binding point
	// starting at its offset in vertices (none: 0).
	void Bind(const int* offsets);

	struct AttributeSlot
	{
		int bindingPoint = 0;
		int format = 0;
		uint8_t normalize = 0;
		uint8_t integerType = 0;
		int size = 0;
		int offset = 0;
	};
	static constexpr int AttributeCount = 9;
	AttributeSlot attributes[AttributeCount];
	int numBindingPoints = 0;
	size_t stride = 0;
};

class GLIndexBuffer : public IIndexBuffer, public GLBuffer
{
public:
	GLIndexBuffer();
};

class GLDataBuffer : public IDataBuffer, public GLBuffer
{
public:
	GLDataBuffer(int bindingPoint, bool storage);
	void BindRange(FRenderState* state, size_t start, size_t length) override;
	void BindBase();

	int bindingPoint;
};

}
