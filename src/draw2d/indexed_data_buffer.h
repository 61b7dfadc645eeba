#pragma once
// The elements a frame's surfaces upload for the shaders to read by index:
// one or two GPU buffers used in turn, each frame writing from element 0 of
// the next. The light lists and the bone matrices are kept this way; they
// differ in their element, their size, their binding point and what they
// write into the elements.

#include <atomic>
#include <cstddef>

class IDataBuffer;

class IndexedDataBuffer
{
public:
	~IndexedDataBuffer();
	IndexedDataBuffer(const IndexedDataBuffer&) = delete;
	IndexedDataBuffer& operator=(const IndexedDataBuffer&) = delete;

	void Clear();
	// The byte range to bind for an element and the element's index in it.
	int GetBinding(unsigned index, size_t* offset, size_t* size) const;

	IDataBuffer* currentBuffer = nullptr;
	IDataBuffer* pipelineBuffers[2] = {};
	int pipelineCount = 1;
	int pipelinePosition = 0;
	bool storageBuffer = false;
	// On its own cache line: uploads from the scene worker and the main
	// thread add to it at once.
	alignas(64) std::atomic<unsigned> nextIndex{0};
	alignas(64) unsigned blockAlign = 0;
	unsigned blockSize = 0;
	unsigned capacity = 0;
	int maxUpload = 0;

protected:
	struct Layout
	{
		unsigned elementSize;
		unsigned capacity;
		int bindingPoint;
		// The uniform-buffer window starts at a multiple of this many
		// elements at the least (0: wherever the alignment allows).
		unsigned minimumBlockAlign;
		// For the error when the device makes no buffer.
		const char* name;
	};

	IndexedDataBuffer(int pipelines, const Layout& layout);

	// The first of count consecutive elements of this frame, or -1 when they
	// no longer fit (the range stays taken for the frame).
	int Reserve(unsigned count)
	{
		const unsigned first = nextIndex.fetch_add(count, std::memory_order_relaxed);
		return first + count <= capacity ? int(first) : -1;
	}

private:
	unsigned elementSize = 0;
};
