// The drawer-thread pool: how a command's rows are split between workers,
// commands run at once without the pool, and the pool following
// r_multithreaded, and the command limit of r_debug_draw.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/system_services.h"
#include "render/software/drawer_threads.h"
#include "support/fake_frame_buffer.h"

namespace
{

// A picture whose row y holds the value y + 1 in every byte, and a target
// of zeros of the same size.
struct CopyPictures
{
	static constexpr int Width = 8;
	static constexpr int Pitch = 12;
	explicit CopyPictures(int rows) : source(size_t(rows) * Pitch), target(size_t(rows) * Pitch, 0)
	{
		for (int y = 0; y < rows; y++)
		{
			for (int x = 0; x < Pitch; x++)
			{
				source[size_t(y) * Pitch + x] = uint8_t(y + 1);
			}
		}
	}
	bool RowCopied(int y) const { return target[size_t(y) * Pitch] == uint8_t(y + 1); }
	std::vector<uint8_t> source;
	std::vector<uint8_t> target;
};

// Sets the pool's settings and screen for one test and puts them back.
class DrawerThreadsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedSetting = *r_multithreaded;
		savedScreen = activeFrameBuffer;
		activeFrameBuffer = &screen;
	}
	void TearDown() override
	{
		DrawerThreads::WaitForWorkers();
		r_multithreaded = savedSetting;
		activeFrameBuffer = savedScreen;
	}

	testsupport::FakeFrameBuffer screen{640, 480};
	int savedSetting = 1;
	DFrameBuffer* savedScreen = nullptr;
	RenderMemory frameMemory;
};

} // namespace

TEST(DrawerThreadRows, EachWorkerCopiesEveryThirdRow)
{
	struct Case
	{
		int worker;
		std::vector<int> rows;
	};
	const Case cases[] = { { 0, { 0, 3, 6, 9 } }, { 1, { 1, 4, 7 } }, { 2, { 2, 5, 8 } } };
	for (const Case& test : cases)
	{
		CopyPictures pictures(10);
		DrawerThread worker;
		worker.coreIndex = test.worker;
		worker.coreCount = 3;
		worker.bandStart = 0;
		worker.bandEnd = 480;
		MemcpyCommand copy(pictures.target.data(), CopyPictures::Pitch, pictures.source.data(), CopyPictures::Width,
			10, CopyPictures::Pitch, 1);
		copy.Execute(&worker);
		std::vector<int> copied;
		for (int y = 0; y < 10; y++)
		{
			if (pictures.RowCopied(y))
			{
				copied.push_back(y);
			}
		}
		EXPECT_EQ(copied, test.rows) << "worker " << test.worker;
		EXPECT_EQ(pictures.target[CopyPictures::Width], 0) << "only width pixels of a row are copied";
	}
}

TEST(DrawerThreadRows, ABandStartingMidwayKeepsTheWorkersRows)
{
	DrawerThread worker;
	worker.coreIndex = 1;
	worker.coreCount = 3;
	worker.bandStart = 5;
	worker.bandEnd = 9;
	EXPECT_EQ(worker.FirstRow(), 7);
	EXPECT_EQ(worker.RowCount(100), 1);
	worker.bandStart = -4;
	EXPECT_EQ(worker.FirstRow(), 1) << "rows above the picture are skipped";
	EXPECT_EQ(worker.RowCount(0), 0);
}

TEST(DrawerThreadRows, FourBytePixelsCopyWholeRows)
{
	std::vector<uint32_t> source(4 * 3), target(4 * 3, 0);
	for (size_t i = 0; i < source.size(); i++)
	{
		source[i] = uint32_t(0x01010101u * (i + 1));
	}
	DrawerThread worker;
	worker.bandEnd = 100;
	MemcpyCommand copy(target.data(), 4, source.data(), 3, 3, 4, 4);
	copy.Execute(&worker);
	for (int y = 0; y < 3; y++)
	{
		for (int x = 0; x < 4; x++)
		{
			EXPECT_EQ(target[size_t(y) * 4 + x], x < 3 ? source[size_t(y) * 4 + x] : 0u) << x << ", " << y;
		}
	}
}

TEST_F(DrawerThreadsTest, WithoutThePoolACopyRunsAtOnce)
{
	r_multithreaded = 0;
	const int workersBefore = DrawerThreads::Instance()->WorkerCount();
	CopyPictures pictures(10);
	auto queue = std::make_shared<DrawerCommandQueue>(&frameMemory);
	queue->Push<MemcpyCommand>(pictures.target.data(), CopyPictures::Pitch, pictures.source.data(),
		CopyPictures::Width, 10, CopyPictures::Pitch, 1);
	EXPECT_EQ(queue->CommandCount(), 0u);
	for (int y = 0; y < 10; y++)
	{
		EXPECT_TRUE(pictures.RowCopied(y)) << y;
	}
	DrawerThreads::Execute(queue);
	EXPECT_EQ(DrawerThreads::Instance()->WorkerCount(), workersBefore) << "an empty queue starts nothing";
}

TEST_F(DrawerThreadsTest, WaitingWithNothingExecutedReturnsAtOnce)
{
	DrawerThreads::WaitForWorkers();
	DrawerThreads::Execute(nullptr);
	DrawerThreads::WaitForWorkers();
	SUCCEED() << "returned without work handed over";
}

TEST_F(DrawerThreadsTest, WorkersCopyTheWholePictureAndFollowTheSetting)
{
	const int rows[] = { 3, 2 };
	for (int workers : rows)
	{
		r_multithreaded = workers;
		CopyPictures pictures(300);
		auto queue = std::make_shared<DrawerCommandQueue>(&frameMemory);
		queue->Push<MemcpyCommand>(pictures.target.data(), CopyPictures::Pitch, pictures.source.data(),
			CopyPictures::Width, 150, CopyPictures::Pitch, 1);
		queue->Push<GroupMemoryBarrierCommand>();
		queue->Push<MemcpyCommand>(pictures.target.data() + 150 * CopyPictures::Pitch, CopyPictures::Pitch,
			pictures.source.data() + 150 * CopyPictures::Pitch, CopyPictures::Width, 150, CopyPictures::Pitch, 1);
		EXPECT_EQ(queue->CommandCount(), 3u);
		DrawerThreads::Execute(queue);
		EXPECT_EQ(DrawerThreads::Instance()->WorkerCount(), workers) << "recreated at the next Execute";
		DrawerThreads::WaitForWorkers();
		EXPECT_EQ(queue->CommandCount(), 0u) << "the commands end with the frame's work";
		for (int y = 0; y < 300; y++)
		{
			ASSERT_TRUE(pictures.RowCopied(y)) << "row " << y << " with " << workers << " workers";
		}
		frameMemory.Clear();
	}
}

TEST_F(DrawerThreadsTest, TheWorkerCountIsClampedAndOneMeansAProcessorEach)
{
	struct Case
	{
		int setting;
		int processors;
		int workers;
	};
	const Case cases[] = { { 0, 8, 1 }, { 1, 8, 8 }, { 1, 1, 1 }, { 3, 8, 3 }, { -5, 8, 1 }, { 1000000, 8, 64 },
		{ 1, 200, 64 } };
	for (const Case& test : cases)
	{
		EXPECT_EQ(DrawerThreads::WantedWorkerCount(test.setting, test.processors), test.workers)
			<< "r_multithreaded " << test.setting << " on " << test.processors << " processors";
	}

	r_multithreaded = -5;
	CopyPictures pictures(4);
	auto queue = std::make_shared<DrawerCommandQueue>(&frameMemory);
	queue->Push<MemcpyCommand>(pictures.target.data(), CopyPictures::Pitch, pictures.source.data(),
		CopyPictures::Width, 4, CopyPictures::Pitch, 1);
	DrawerThreads::Execute(queue);
	EXPECT_EQ(DrawerThreads::Instance()->WorkerCount(), 1);
	DrawerThreads::WaitForWorkers();
	EXPECT_TRUE(pictures.RowCopied(3));

	r_multithreaded = 1;
	auto second = std::make_shared<DrawerCommandQueue>(&frameMemory);
	second->Push<MemcpyCommand>(pictures.target.data(), CopyPictures::Pitch, pictures.source.data(),
		CopyPictures::Width, 4, CopyPictures::Pitch, 1);
	DrawerThreads::Execute(second);
	EXPECT_EQ(DrawerThreads::Instance()->WorkerCount(), std::min(I_GetAvailableProcessorCount(), 64));
	DrawerThreads::WaitForWorkers();
}

TEST(DrawerThreadBudget, ACpuRasteriserGetsAtMostHalfTheProcessors)
{
	struct Case
	{
		int available;
		int rasterizer;
		int budget;
	};
	// A GPU (0 threads), fewer rasteriser threads than half, more, a single
	// processor and a count that could not be read.
	const Case cases[] = { { 8, 0, 8 }, { 15, 2, 13 }, { 8, 8, 4 }, { 15, 15, 8 }, { 1, 8, 1 }, { 0, 0, 1 },
		{ 8, -3, 8 } };
	for (const Case& test : cases)
	{
		EXPECT_EQ(DrawerThreads::ProcessorBudget(test.available, test.rasterizer), test.budget)
			<< test.rasterizer << " rasteriser threads on " << test.available << " processors";
	}
}

TEST_F(DrawerThreadsTest, DebugDrawingRunsOnlyTheCommandsItsLimitLetThrough)
{
	r_multithreaded = 2;
	const int savedDebug = *r_debug_draw;
	// Three pictures, one copy command each, run as one queue.
	auto runQueue = [&] {
		std::vector<CopyPictures> pictures(3, CopyPictures(4));
		auto queue = std::make_shared<DrawerCommandQueue>(&frameMemory);
		for (CopyPictures& picture : pictures)
			queue->Push<MemcpyCommand>(picture.target.data(), CopyPictures::Pitch, picture.source.data(),
				CopyPictures::Width, 4, CopyPictures::Pitch, 1);
		DrawerThreads::Execute(queue);
		DrawerThreads::WaitForWorkers();
		frameMemory.Clear();
		int copied = 0;
		for (const CopyPictures& picture : pictures)
			copied += picture.RowCopied(0) && picture.RowCopied(1) && picture.RowCopied(2) && picture.RowCopied(3);
		return copied;
	};
	// Start from a limit of 0: the workers exist, and a step of 0 with
	// any limit above a worker's position starts again.
	r_debug_draw = 0;
	EXPECT_EQ(runQueue(), 3) << "without debug drawing every command runs";
	DrawerThreads::ResetDebugDrawPos();
	DrawerThreads::ResetDebugDrawPos();

	r_debug_draw = 2;
	EXPECT_EQ(runQueue(), 0) << "a limit of 0 lets no command through";
	DrawerThreads::ResetDebugDrawPos();
	EXPECT_EQ(runQueue(), 1) << "a limit of 2: only each worker's first command";
	DrawerThreads::ResetDebugDrawPos();
	EXPECT_EQ(runQueue(), 3) << "the limit grew to 4";
	// The limit grows by 2 per call until a worker's position plus 120
	// steps of 2 lies below it, then starts again from 0.
	for (int i = 0; i < 119; i++)
		DrawerThreads::ResetDebugDrawPos();
	EXPECT_EQ(runQueue(), 3) << "limit 242";
	DrawerThreads::ResetDebugDrawPos();
	EXPECT_EQ(runQueue(), 3) << "3 + 240 is not below 242: limit 244";
	DrawerThreads::ResetDebugDrawPos();
	EXPECT_EQ(runQueue(), 0) << "3 + 240 is below 244: started again from 0";
	r_debug_draw = savedDebug;
}
