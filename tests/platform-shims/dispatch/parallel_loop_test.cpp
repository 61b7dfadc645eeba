// The parallel loop of the work-queue layer: every item runs once, the call
// returns after the last one, exceptions reach the caller, loops nest.

#include <gtest/gtest.h>

#include <dispatch/dispatch.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

dispatch_queue_t Queue()
{
	return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
}

TEST(GlobalQueue, OnlyTheDefaultPriorityWithoutFlags)
{
	ASSERT_NE(Queue(), nullptr);
	EXPECT_EQ(Queue(), Queue());
	EXPECT_EQ(dispatch_get_global_queue(2, 0), nullptr);
	EXPECT_EQ(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 1), nullptr);
}

TEST(ParallelLoop, EveryItemRunsOnceBeforeTheCallReturns)
{
	for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(1000)})
	{
		std::vector<std::atomic<int>> runs(count);
		std::atomic<size_t> sum{0};
		dispatch_apply(count, Queue(), [&](size_t index) {
			runs[index].fetch_add(1);
			sum.fetch_add(index);
		});
		EXPECT_EQ(sum.load(), count * (count > 0 ? count - 1 : 0) / 2) << count << " items";
		for (size_t i = 0; i < count; i++)
		{
			ASSERT_EQ(runs[i].load(), 1) << "item " << i << " of " << count;
		}
	}
}

TEST(ParallelLoop, FunctionFormPassesTheContext)
{
	std::atomic<size_t> sum{0};
	dispatch_apply_f(1000, Queue(), &sum,
		[](void* context, size_t index) { static_cast<std::atomic<size_t>*>(context)->fetch_add(index); });
	EXPECT_EQ(sum.load(), 499500u);
}

TEST(ParallelLoop, ThrowingItemsLetTheOthersFinishAndReachTheCaller)
{
	std::vector<std::atomic<int>> runs(1000);
	std::string caught;
	try
	{
		dispatch_apply(runs.size(), Queue(), [&](size_t index) {
			runs[index].fetch_add(1);
			if (index == 3 || index == 7)
			{
				throw std::runtime_error("item " + std::to_string(index));
			}
		});
	}
	catch (const std::runtime_error& error)
	{
		caught = error.what();
	}
	EXPECT_TRUE(caught == "item 3" || caught == "item 7") << "caught: " << caught;
	for (size_t i = 0; i < runs.size(); i++)
	{
		ASSERT_EQ(runs[i].load(), 1) << "item " << i;
	}

	// The pool is not worn by it: the next loop runs every item.
	std::atomic<size_t> sum{0};
	dispatch_apply(1000, Queue(), [&](size_t index) { sum.fetch_add(index); });
	EXPECT_EQ(sum.load(), 499500u);
}

TEST(ParallelLoop, LoopInsideAnItemCompletes)
{
	std::atomic<size_t> inner{0};
	std::atomic<size_t> outerItems{0};
	dispatch_apply(16, Queue(), [&](size_t) {
		dispatch_apply(100, Queue(), [&](size_t index) { inner.fetch_add(index); });
		outerItems.fetch_add(1);
	});
	EXPECT_EQ(outerItems.load(), 16u);
	EXPECT_EQ(inner.load(), 16u * 4950u);
}

TEST(ParallelLoop, LoopsFromSeveralThreadsShareThePool)
{
	std::vector<std::atomic<size_t>> sums(4);
	std::vector<std::thread> callers;
	for (size_t caller = 0; caller < sums.size(); caller++)
	{
		callers.emplace_back([&, caller] {
			for (int round = 0; round < 20; round++)
			{
				dispatch_apply(200, Queue(), [&](size_t index) { sums[caller].fetch_add(index); });
			}
		});
	}
	for (std::thread& thread : callers)
	{
		thread.join();
	}
	for (size_t caller = 0; caller < sums.size(); caller++)
	{
		EXPECT_EQ(sums[caller].load(), 20u * 19900u) << "caller " << caller;
	}
}

TEST(ParallelLoop, RefusesAMissingQueueOrWork)
{
	int calls = 0;
	EXPECT_THROW(dispatch_apply(5, nullptr, [&](size_t) { calls++; }), std::invalid_argument);
	EXPECT_THROW(dispatch_apply_f(5, Queue(), nullptr, nullptr), std::invalid_argument);
	EXPECT_EQ(calls, 0);
}

// Under a one-core mask the pool must not start workers that would only wait
// for that core: every item runs on the caller. The pool is made once per
// process, so the check runs in a fresh one.
TEST(ParallelLoop, APoolUnderAOneCoreMaskRunsOnTheCaller)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			cpu_set_t one;
			CPU_ZERO(&one);
			CPU_SET(sched_getcpu(), &one);
			if (sched_setaffinity(0, sizeof(one), &one) != 0)
			{
				std::exit(100);
			}
			std::mutex mutex;
			std::set<std::thread::id> threads;
			dispatch_apply(64, Queue(), [&](size_t) {
				std::this_thread::sleep_for(std::chrono::microseconds(200));
				std::lock_guard lock(mutex);
				threads.insert(std::this_thread::get_id());
			});
			std::exit(int(threads.size()));
		},
		testing::ExitedWithCode(1), "");
}

} // namespace
