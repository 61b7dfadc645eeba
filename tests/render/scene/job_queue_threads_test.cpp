// The traversal's job ring between two threads, and the pool that runs the
// worker task; also built with ThreadSanitizer (scripts/tsan).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "render/scene/job_queue.h"

namespace
{

// More jobs than the ring holds, taken by a consumer that starts late: the
// producer waits for room instead of overwriting, and every job arrives
// once, in order.
TEST(RenderJobQueue, RingKeepsOrderPastItsCapacity)
{
	auto queue = std::make_unique<FRenderJobQueue>();
	queue->Reset();
	constexpr int32_t total = FRenderJobQueue::Capacity + 12345;
	std::vector<uintptr_t> received;
	received.reserve(size_t(total));
	std::atomic<bool> start{false};
	std::thread consumer([&] {
		while (!start.load()) std::this_thread::yield();
		FRenderJob job;
		int spins = 0;
		while (int32_t(received.size()) < total)
		{
			if (queue->TryTakeJob(job))
			{
				received.push_back(uintptr_t(job.item));
				spins = 0;
			}
			else
			{
				FRenderJobQueue::PauseOrYield(spins);
			}
		}
	});
	for (int32_t i = 0; i < total; i++)
	{
		if (i == FRenderJobQueue::Capacity)
		{
			// The ring is full: the next job must wait for the consumer.
			EXPECT_EQ(queue->WriteIndex() - queue->ReadIndex(), FRenderJobQueue::Capacity);
			start = true;
		}
		queue->AddJob(RenderJob_Wall, nullptr, reinterpret_cast<void*>(uintptr_t(i + 1)));
	}
	consumer.join();
	ASSERT_EQ(int32_t(received.size()), total);
	for (int32_t i = 0; i < total; i++)
	{
		ASSERT_EQ(received[size_t(i)], uintptr_t(i + 1)) << i;
	}
	EXPECT_EQ(queue->ReadIndex(), total);
}

TEST(RenderThreadPool, RunsTasksInOrderAndFinishesThemBeforeItEnds)
{
	std::vector<int> order;
	std::atomic<int> threadIndex{-1};
	std::future<void> last;
	{
		FRenderThreadPool pool(1);
		for (int i = 0; i < 5; i++)
		{
			last = pool.push([&order, &threadIndex, i](int index) {
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
				order.push_back(i);
				threadIndex = index;
			});
		}
		EXPECT_EQ(pool.PushedCount(), 5);
	}
	// The pool's end ran what was queued before it joined its thread.
	EXPECT_EQ(last.wait_for(std::chrono::seconds(0)), std::future_status::ready);
	EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
	EXPECT_EQ(threadIndex.load(), 0);
}

}
