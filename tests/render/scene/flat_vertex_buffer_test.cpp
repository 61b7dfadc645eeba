// The flat vertex buffer: its reserved vertices in every pipeline buffer,
// the streaming area's reservations from two threads, the resize of the
// full-screen quad, the growth with the level and the scenes, and the fatal
// end of an exhausted frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/recording_backend.h"
#include "utility/engine_errors.h"

using scenetest::ActiveDevice;
using scenetest::RecordingBuffer;
using scenetest::RecordingFrameBuffer;

namespace
{

struct FlatVertexExpectation
{
	float x, z, y, u, v;
};

const FlatVertexExpectation ReservedVertices[20] = {
	{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0},
	{0, 0, 0, 0, 0}, {0, 400, 0, 0, 1}, {640, 0, 0, 1, 0}, {640, 400, 0, 1, 1},
	{-1, -1, 0, 0, 0}, {3, -1, 0, 2, 0}, {-1, 3, 0, 0, 2}, {3, 3, 0, 2, 2},
	{-32767, 32767, -32767, 0, 0}, {-32767, 32767, 32767, 0, 0}, {32767, 32767, 32767, 0, 0},
	{32767, 32767, -32767, 0, 0}, {-32767, -32767, -32767, 0, 0}, {-32767, -32767, 32767, 0, 0},
	{32767, -32767, 32767, 0, 0}, {32767, -32767, -32767, 0, 0},
};

void ExpectVertex(const FFlatVertex& vertex, const FlatVertexExpectation& expected, int index)
{
	EXPECT_EQ(vertex.x, expected.x) << index;
	EXPECT_EQ(vertex.z, expected.z) << index;
	EXPECT_EQ(vertex.y, expected.y) << index;
	EXPECT_EQ(vertex.u, expected.u) << index;
	EXPECT_EQ(vertex.v, expected.v) << index;
	EXPECT_EQ(vertex.lightmapIndex, -1.f) << index;
}

std::string FatalMessage(const std::function<void()>& action)
{
	std::string message;
	try
	{
		action();
	}
	catch (const CFatalError& error)
	{
		message = error.GetMessage();
	}
	FatalErrorRaised = false;
	ConsoleOutputClosed = false;
	return message;
}

} // namespace

TEST(FlatVertexBuffer, BothPipelineBuffersStartWithTheReservedVertices)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FFlatVertexBuffer buffer(640, 400, 2);

	EXPECT_EQ(buffer.staticEnd, 20u);
	EXPECT_EQ(buffer.streamIndex.load(), 20u);
	EXPECT_EQ(buffer.currentBuffer, buffer.pipelineBuffers[0]);
	for (IVertexBuffer* pipeline : buffer.pipelineBuffers)
	{
		auto* recorded = dynamic_cast<RecordingBuffer*>(pipeline);
		ASSERT_NE(recorded, nullptr);
		// Room for screen quads only: the buffers grow with the level.
		EXPECT_EQ(recorded->Size(), (20u + FFlatVertexBuffer::FIRST_ROOM) * sizeof(FFlatVertex));
		EXPECT_EQ(recorded->usage, BufferUsage_Persistent);
		ASSERT_EQ(recorded->format.size(), 3u);
		EXPECT_EQ(recorded->format[2].location, 6);
		EXPECT_EQ(recorded->format[2].offset, 20);
		for (int i = 0; i < 20; i++)
		{
			ExpectVertex(recorded->At<FFlatVertex>(size_t(i)), ReservedVertices[i], i);
		}
	}
}

TEST(FlatVertexBuffer, ReservationsAndTheStreamingArea)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FFlatVertexBuffer buffer(640, 400, 1);

	auto [memory, index] = buffer.AllocVertices(0);
	EXPECT_EQ(index, 20u);
	EXPECT_EQ(buffer.streamIndex.load(), 20u);
	auto* recorded = dynamic_cast<RecordingBuffer*>(buffer.currentBuffer);
	EXPECT_EQ(memory, reinterpret_cast<FFlatVertex*>(recorded->bytes.data()) + 20);

	// Up to the margin's last index a frame may go; one further stops it.
	buffer.streamIndex.store(1999000);
	EXPECT_EQ(buffer.AllocVertices(499).second, 1999000u);
	EXPECT_EQ(buffer.streamIndex.load(), 1999499u);
	EXPECT_EQ(FatalMessage([&] { buffer.AllocVertices(1); }),
		"Out of vertex memory. Tried to allocate more than 1999500 vertices for a single frame");

	buffer.ResetStream();
	EXPECT_EQ(buffer.streamIndex.load(), 20u);
}

TEST(FlatVertexBuffer, TwoThreadsGetDisjointReservations)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FFlatVertexBuffer buffer(640, 400, 1);

	constexpr int PerThread = 400000;
	std::vector<unsigned> first(PerThread), second(PerThread);
	auto reserve = [&buffer](std::vector<unsigned>* indexes) {
		for (unsigned& index : *indexes)
		{
			index = buffer.AllocVertices(1).second;
		}
	};
	std::thread worker(reserve, &first);
	reserve(&second);
	worker.join();

	std::vector<unsigned> all(first);
	all.insert(all.end(), second.begin(), second.end());
	std::sort(all.begin(), all.end());
	EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
	EXPECT_EQ(all.front(), 20u);
	EXPECT_EQ(all.back(), 20u + 2 * PerThread - 1);
}

TEST(FlatVertexBuffer, OutputResizeRewritesTheQuadInEveryPipelineBuffer)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FFlatVertexBuffer buffer(640, 400, 2);
	buffer.AdvancePipeline();
	IVertexBuffer* current = buffer.currentBuffer;
	EXPECT_EQ(current, buffer.pipelineBuffers[1]);

	buffer.OutputResized(1280, 720);

	EXPECT_EQ(buffer.currentBuffer, current);
	const FlatVertexExpectation quad[4] = {{0, 0, 0, 0, 0}, {0, 720, 0, 0, 1}, {1280, 0, 0, 1, 0}, {1280, 720, 0, 1, 1}};
	for (IVertexBuffer* pipeline : buffer.pipelineBuffers)
	{
		auto* recorded = dynamic_cast<RecordingBuffer*>(pipeline);
		for (int i = 0; i < 20; i++)
		{
			ExpectVertex(recorded->At<FFlatVertex>(size_t(i)), i >= 4 && i < 8 ? quad[i - 4] : ReservedVertices[i], i);
		}
		EXPECT_EQ(device.log.Count("CommitRange", recorded), 2);
	}
	EXPECT_EQ(device.log.events.back().operation, "CommitRange");
	EXPECT_EQ(device.log.events.back().first, 4 * sizeof(FFlatVertex));
	EXPECT_EQ(device.log.events.back().second, 4 * sizeof(FFlatVertex));

	buffer.AdvancePipeline();
	EXPECT_EQ(buffer.currentBuffer, buffer.pipelineBuffers[0]);
	EXPECT_EQ(device.log.Count("GPUWaitSync", buffer.pipelineBuffers[0]), 1);
}

TEST(FlatVertexBuffer, TheLevelsFlatsAreCheckedAgainstTheStreamingRoom)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FFlatVertexBuffer buffer(640, 400, 1);

	std::vector<FFlatVertex> flats(3);
	for (int i = 0; i < 3; i++)
	{
		flats[size_t(i)].Set(float(100 + i), 8, 0, 0, 0);
	}
	buffer.SetStaticVertices(flats.data(), 3);
	EXPECT_EQ(buffer.staticEnd, 23u);
	EXPECT_EQ(buffer.streamIndex.load(), 23u);
	EXPECT_EQ(dynamic_cast<RecordingBuffer*>(buffer.currentBuffer)->At<FFlatVertex>(22).x, 102.f);

	std::vector<FFlatVertex> tooMany(1999480);
	EXPECT_EQ(FatalMessage([&] { buffer.SetStaticVertices(tooMany.data(), unsigned(tooMany.size())); }),
		"Out of vertex memory. Tried to allocate more than 1999500 vertices for a single frame");
	EXPECT_EQ(buffer.staticEnd, 23u);
}

TEST(FlatVertexBuffer, TheBuffersGrowWithTheLevelAndTheScenesKeepingTheirVertices)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FFlatVertexBuffer buffer(640, 400, 2);
	const unsigned room = FFlatVertexBuffer::STREAM_ROOM;
	auto recorded = [&](int pipeline) { return dynamic_cast<RecordingBuffer*>(buffer.pipelineBuffers[pipeline]); };

	// A level with more flats than the first store holds: both buffers grow
	// to the flats and the streaming room, the reserved vertices kept.
	std::vector<FFlatVertex> flats(room + 1000);
	for (size_t i = 0; i < flats.size(); i++)
	{
		flats[i].Set(float(i), 8, 0, 0, 0);
	}
	buffer.SetStaticVertices(flats.data(), unsigned(flats.size()));
	const unsigned end = 20 + room + 1000;
	EXPECT_EQ(buffer.staticEnd, end);
	EXPECT_EQ(buffer.capacity, end + room);
	for (int pipeline = 0; pipeline < 2; pipeline++)
	{
		ASSERT_EQ(recorded(pipeline)->Size(), size_t(end + room) * sizeof(FFlatVertex));
		ExpectVertex(recorded(pipeline)->At<FFlatVertex>(5), ReservedVertices[5], 5);
		EXPECT_EQ(recorded(pipeline)->At<FFlatVertex>(end - 1).x, float(room + 999));
	}

	// A scene streams into the whole room; the last vertex fits, the next
	// gets no memory, and the rewind for the next scene doubles the store.
	auto [last, lastIndex] = buffer.AllocVertices(room);
	EXPECT_NE(last, nullptr);
	EXPECT_EQ(lastIndex, end);
	auto [none, noneIndex] = buffer.AllocVertices(4);
	EXPECT_EQ(none, nullptr);
	EXPECT_EQ(noneIndex, end + room);
	buffer.ResetStream();
	EXPECT_EQ(buffer.streamIndex.load(), end);
	EXPECT_EQ(buffer.capacity, 2 * (end + room));
	for (int pipeline = 0; pipeline < 2; pipeline++)
	{
		EXPECT_EQ(recorded(pipeline)->Size(), size_t(buffer.capacity) * sizeof(FFlatVertex));
		EXPECT_EQ(recorded(pipeline)->At<FFlatVertex>(end - 1).x, float(room + 999));
	}
	EXPECT_NE(buffer.AllocVertices(room + 4).first, nullptr);

	// A quiet scene leaves the size alone; the size never passes the most
	// a buffer may hold.
	buffer.ResetStream();
	const unsigned grown = buffer.capacity;
	buffer.ResetStream();
	EXPECT_EQ(buffer.capacity, grown);
	buffer.streamIndex.store(1900000);
	buffer.ResetStream();
	EXPECT_EQ(buffer.capacity, FFlatVertexBuffer::BUFFER_SIZE);
	EXPECT_EQ(recorded(0)->Size(), size_t(FFlatVertexBuffer::BUFFER_SIZE) * sizeof(FFlatVertex));
}
