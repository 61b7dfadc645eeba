#include "render/opengl/buffers.h"

#include "draw2d/frame_buffer.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/render_state.h"

namespace OpenGLRenderer
{

namespace
{

struct AttributeFormat
{
	GLenum type;
	int size;
	bool normalize;
	bool integer;
};

const AttributeFormat AttributeFormats[] = {
	{GL_FLOAT, 4, false, false},
	{GL_FLOAT, 3, false, false},
	{GL_FLOAT, 2, false, false},
	{GL_FLOAT, 1, false, false},
	{GL_UNSIGNED_BYTE, 4, true, false},
	{GL_INT_2_10_10_10_REV, 4, true, false},
	{GL_UNSIGNED_BYTE, 4, false, true},
};

// The buffer bound to a target changed behind the render state's back.
void ForgetBoundBuffers()
{
	glRenderState.ResetVertexBuffer();
}

} // namespace

GLBuffer::GLBuffer(int bufferTarget) : target(bufferTarget)
{
	glGenBuffers(1, &bufferId);
}

GLBuffer::~GLBuffer()
{
	if (!glContextAvailable)
	{
		return;
	}
	if (bufferId != 0)
	{
		Bind();
		if (map != nullptr)
		{
			glUnmapBuffer(GLenum(target));
		}
		glBindBuffer(GLenum(target), 0);
		glDeleteBuffers(1, &bufferId);
		ForgetBoundBuffers();
	}
	if (fence != nullptr)
	{
		glDeleteSync(fence);
	}
}

void GLBuffer::Bind()
{
	glBindBuffer(GLenum(target), bufferId);
}

void GLBuffer::SetData(size_t size, const void* data, BufferUsageType usage)
{
	Bind();
	switch (usage)
	{
	case BufferUsage_Static:
		glBufferData(GLenum(target), GLsizeiptr(size), data, GL_STATIC_DRAW);
		break;
	case BufferUsage_Stream:
		glBufferData(GLenum(target), GLsizeiptr(size), data, GL_STREAM_DRAW);
		break;
	case BufferUsage_Persistent:
		persistent = (gl.flags & GLCAP_BUFFER_STORAGE) != 0;
		if (persistent)
		{
			const GLbitfield bits = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
			glBufferStorage(GLenum(target), GLsizeiptr(size), nullptr, bits);
			map = glMapBufferRange(GLenum(target), 0, GLsizeiptr(size), bits);
		}
		else
		{
			glBufferData(GLenum(target), GLsizeiptr(size), nullptr, GL_STREAM_DRAW);
			map = nullptr;
		}
		notMappable = false;
		break;
	case BufferUsage_Mappable:
		glBufferData(GLenum(target), GLsizeiptr(size), nullptr, GL_STATIC_DRAW);
		map = nullptr;
		break;
	}
	buffersize = size;
	ForgetBoundBuffers();
}

void GLBuffer::SetSubData(size_t offset, size_t size, const void* data)
{
	Bind();
	glBufferSubData(GLenum(target), GLintptr(offset), GLsizeiptr(size), data);
}

void GLBuffer::Map()
{
	if (persistent || notMappable)
	{
		return;
	}
	Bind();
	map = glMapBufferRange(GLenum(target), 0, GLsizeiptr(buffersize), GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
	ForgetBoundBuffers();
}

void GLBuffer::Unmap()
{
	if (persistent || map == nullptr)
	{
		return;
	}
	Bind();
	glUnmapBuffer(GLenum(target));
	map = nullptr;
	ForgetBoundBuffers();
}

void* GLBuffer::Lock(unsigned size)
{
	SetData(size, nullptr, BufferUsage_Mappable);
	return glMapBufferRange(GLenum(target), 0, GLsizeiptr(size),
		GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
}

void GLBuffer::Unlock()
{
	Bind();
	glUnmapBuffer(GLenum(target));
	ForgetBoundBuffers();
}

void GLBuffer::Resize(size_t newSize)
{
	if (newSize <= buffersize || notMappable)
	{
		return;
	}
	const GLuint oldId = bufferId;
	const size_t oldSize = buffersize;
	Bind();
	if (map != nullptr)
	{
		glUnmapBuffer(GLenum(target));
		map = nullptr;
	}
	glGenBuffers(1, &bufferId);
	SetData(newSize, nullptr, BufferUsage_Persistent);
	glBindBuffer(GL_COPY_READ_BUFFER, oldId);
	glCopyBufferSubData(GL_COPY_READ_BUFFER, GLenum(target), 0, 0, GLsizeiptr(oldSize));
	glBindBuffer(GL_COPY_READ_BUFFER, 0);
	glDeleteBuffers(1, &oldId);
	buffersize = newSize;
	ForgetBoundBuffers();
}

void GLBuffer::GPUDropSync()
{
	if (fence != nullptr)
	{
		glDeleteSync(fence);
	}
	fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GLBuffer::GPUWaitSync()
{
	if (fence == nullptr)
	{
		return;
	}
	// 50 ms; after that the frame simply goes on.
	glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 50000000);
	glDeleteSync(fence);
	fence = nullptr;
}

GLVertexBuffer::GLVertexBuffer() : GLBuffer(GL_ARRAY_BUFFER)
{
}

void GLVertexBuffer::SetFormat(int bindingPoints, int attributeCount, size_t vertexStride,
	const FVertexBufferAttribute* attrs)
{
	numBindingPoints = bindingPoints;
	stride = vertexStride;
	for (int i = 0; i < attributeCount; i++)
	{
		const FVertexBufferAttribute& attribute = attrs[i];
		if (attribute.location < 0 || attribute.location >= AttributeCount || attribute.format < 0 ||
			attribute.format >= int(sizeof(AttributeFormats) / sizeof(AttributeFormats[0])))
		{
			continue;
		}
		const AttributeFormat& format = AttributeFormats[attribute.format];
		AttributeSlot& slot = attributes[attribute.location];
		slot.bindingPoint = attribute.binding;
		slot.format = int(format.type);
		slot.size = format.size;
		slot.normalize = format.normalize;
		slot.integerType = format.integer;
		slot.offset = attribute.offset;
	}
}

void GLVertexBuffer::Bind(const int* offsets)
{
	glBindBuffer(GL_ARRAY_BUFFER, bufferId);
	for (int location = 0; location < AttributeCount; location++)
	{
		const AttributeSlot& slot = attributes[location];
		if (slot.size == 0)
		{
			glDisableVertexAttribArray(GLuint(location));
			continue;
		}
		glEnableVertexAttribArray(GLuint(location));
		size_t offset = size_t(slot.offset);
		if (offsets != nullptr)
		{
			offset += stride * size_t(offsets[slot.bindingPoint]);
		}
		const void* pointer = reinterpret_cast<const void*>(offset);
		if (slot.integerType)
		{
			glVertexAttribIPointer(GLuint(location), slot.size, GLenum(slot.format), GLsizei(stride), pointer);
		}
		else
		{
			glVertexAttribPointer(GLuint(location), slot.size, GLenum(slot.format), slot.normalize ? GL_TRUE : GL_FALSE,
				GLsizei(stride), pointer);
		}
	}
}

GLIndexBuffer::GLIndexBuffer() : GLBuffer(GL_ELEMENT_ARRAY_BUFFER)
{
}

GLDataBuffer::GLDataBuffer(int binding, bool storage)
	: GLBuffer(storage ? GL_SHADER_STORAGE_BUFFER : GL_UNIFORM_BUFFER), bindingPoint(binding)
{
}

void GLDataBuffer::BindRange(FRenderState*, size_t start, size_t length)
{
	glBindBufferRange(GLenum(target), GLuint(bindingPoint), bufferId, GLintptr(start), GLsizeiptr(length));
}

void GLDataBuffer::BindBase()
{
	glBindBufferBase(GLenum(target), GLuint(bindingPoint), bufferId);
}

}
