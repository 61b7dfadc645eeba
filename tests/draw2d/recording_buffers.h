#pragma once
// A frame buffer whose GPU buffers only log what is done to them, so the
// shape tests can see every upload and every deletion.

#include <string>
#include <vector>

#include "support/fake_frame_buffer.h"
#include "draw2d/buffers.h"
#include "draw2d/video.h"

namespace drawtest
{

struct BufferLog
{
	std::vector<std::string> events;
	int live = 0;

	int Count(const std::string& prefix) const
	{
		int count = 0;
		for (const std::string& event : events)
		{
			count += event.compare(0, prefix.size(), prefix) == 0;
		}
		return count;
	}
};

class RecordingVertexBuffer : public IVertexBuffer
{
public:
	explicit RecordingVertexBuffer(BufferLog& log) : log(log) { log.live++; }
	~RecordingVertexBuffer() override
	{
		log.live--;
		log.events.push_back("delete vertices");
	}
	void SetData(size_t size, const void* data, BufferUsageType usage) override
	{
		buffersize = size;
		if (data != nullptr)
		{
			const auto* bytes = static_cast<const uint8_t*>(data);
			contents.assign(bytes, bytes + size);
		}
		log.events.push_back("vertices " + std::to_string(size) + " usage " + std::to_string(usage));
	}
	void SetFormat(int bindings, int attributes, size_t stride, const FVertexBufferAttribute* attrs) override
	{
		std::string event = "format " + std::to_string(bindings) + " " + std::to_string(attributes) + " " +
			std::to_string(stride);
		for (int i = 0; i < attributes; i++)
		{
			event += " [" + std::to_string(attrs[i].location) + "," + std::to_string(attrs[i].format) + "," +
				std::to_string(attrs[i].offset) + "]";
		}
		log.events.push_back(event);
	}

	std::vector<uint8_t> contents;

private:
	BufferLog& log;
};

class RecordingIndexBuffer : public IIndexBuffer
{
public:
	explicit RecordingIndexBuffer(BufferLog& log) : log(log) { log.live++; }
	~RecordingIndexBuffer() override
	{
		log.live--;
		log.events.push_back("delete indices");
	}
	void SetData(size_t size, const void*, BufferUsageType usage) override
	{
		buffersize = size;
		log.events.push_back("indices " + std::to_string(size) + " usage " + std::to_string(usage));
	}

private:
	BufferLog& log;
};

class RecordingFrameBuffer : public testsupport::FakeFrameBuffer
{
public:
	RecordingFrameBuffer() : FakeFrameBuffer(640, 480) {}
	// The queued buffers log into this object, so they go before it does.
	~RecordingFrameBuffer() override { ReleaseQueuedBuffers(); }
	IVertexBuffer* CreateVertexBuffer() override { return new RecordingVertexBuffer(log); }
	IIndexBuffer* CreateIndexBuffer() override { return new RecordingIndexBuffer(log); }

	BufferLog log;
};

}
