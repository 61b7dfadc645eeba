// The main run loop on a fake clock: task order across threads, delays,
// repeating timers, descriptor watches and the waits between passes.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "runloop/run_loop.h"

namespace
{

struct RunLoopTest : testing::Test
{
	FakeClock clock;
	RunLoop loop{clock};
};

TEST_F(RunLoopTest, TasksOfEveryThreadRunAtTheNextPassInTheirPostingOrder)
{
	constexpr int PerThread = 500;
	std::vector<std::pair<int, int>> ran;
	auto poster = [&](int thread) {
		for (int index = 0; index < PerThread; index++)
			loop.post([&ran, thread, index] { ran.emplace_back(thread, index); });
	};
	poster(0);
	std::thread first(poster, 1);
	std::thread second(poster, 2);
	first.join();
	second.join();
	EXPECT_EQ(loop.queuedTaskCount(), size_t(3 * PerThread));

	EXPECT_TRUE(loop.runOnce(0));
	ASSERT_EQ(ran.size(), size_t(3 * PerThread));
	int next[3] = {0, 0, 0};
	for (const auto& [thread, index] : ran)
		EXPECT_EQ(index, next[thread]++) << "thread " << thread;
	EXPECT_EQ(clock.elapsed(), 0.0);
}

TEST_F(RunLoopTest, TaskPostedByATaskRunsInTheSamePassAfterTheWaitWithoutWaiting)
{
	std::vector<std::string> ran;
	loop.post([&] {
		ran.push_back("outer");
		loop.post([&] { ran.push_back("inner"); });
	});
	EXPECT_TRUE(loop.runOnce(5));
	EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
	EXPECT_EQ(clock.elapsed(), 0.0);
}

TEST_F(RunLoopTest, DelayedTaskRunsAtItsDelayAndNotBefore)
{
	int runs = 0;
	loop.postAfter(0.2, [&] { runs++; });
	clock.advance(0.19);
	EXPECT_FALSE(loop.runOnce(0));
	EXPECT_EQ(runs, 0);
	clock.advance(0.01);
	EXPECT_TRUE(loop.runOnce(0));
	EXPECT_EQ(runs, 1);
	EXPECT_FALSE(loop.runOnce(0));
	EXPECT_EQ(runs, 1);
	EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(RunLoopTest, WaitEndsAtTheNextDeadline)
{
	std::vector<double> times;
	loop.postAfter(0.2, [&] { times.push_back(clock.elapsed()); });
	EXPECT_TRUE(loop.runOnce(10));
	EXPECT_EQ(times, (std::vector<double>{0.2}));
	// Nothing left: the whole wait passes.
	EXPECT_FALSE(loop.runOnce(10));
	EXPECT_DOUBLE_EQ(clock.elapsed(), 10.2);
}

TEST_F(RunLoopTest, RunOnceWithoutWaitReturnsAtOnce)
{
	EXPECT_FALSE(loop.runOnce(0));
	EXPECT_EQ(clock.elapsed(), 0.0);
	// A negative or non-finite wait is no wait.
	for (double wait : {-1.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()})
		EXPECT_FALSE(loop.runOnce(wait)) << wait;
	EXPECT_EQ(clock.elapsed(), 0.0);
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalUntilInvalidated)
{
	std::vector<double> fired;
	auto heartbeat = loop.scheduleTimer(15, true, [&](Timer&) { fired.push_back(clock.elapsed()); });
	while (fired.size() < 3)
		loop.runOnce(100);
	EXPECT_EQ(fired, (std::vector<double>{15, 30, 45}));
	EXPECT_TRUE(heartbeat->isValid());
	heartbeat->invalidate();
	EXPECT_FALSE(heartbeat->isValid());
	for (int pass = 0; pass < 3; pass++)
		loop.runOnce(100);
	EXPECT_EQ(fired.size(), 3u);
	EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(RunLoopTest, LatePassFiresARepeatingTimerOnceAndKeepsItsRhythm)
{
	std::vector<double> fired;
	auto timer = loop.scheduleTimer(15, true, [&](Timer&) { fired.push_back(clock.elapsed()); });
	clock.advance(50.0);
	loop.runOnce(0);
	EXPECT_EQ(fired, (std::vector<double>{50}));
	EXPECT_DOUBLE_EQ(ToSeconds(timer->fireDate().time_since_epoch()), 60);
	loop.runOnce(100);
	EXPECT_EQ(fired, (std::vector<double>{50, 60}));
}

TEST_F(RunLoopTest, TimerStoppedByAnEarlierActionOfTheSamePassDoesNotFire)
{
	std::vector<std::string> fired;
	std::shared_ptr<Timer> second;
	auto first = loop.scheduleTimer(1, false, [&](Timer&) {
		fired.push_back("first");
		second->invalidate();
	});
	second = loop.scheduleTimer(1, false, [&](Timer&) { fired.push_back("second"); });
	clock.advance(1.0);
	loop.runOnce(0);
	EXPECT_EQ(fired, (std::vector<std::string>{"first"}));
	EXPECT_FALSE(first->isValid());
	EXPECT_FALSE(second->isValid());
}

TEST_F(RunLoopTest, TimerMayStopItselfAndFireOutsideItsSchedule)
{
	int ticks = 0;
	auto counter = std::make_shared<int>(0);
	std::weak_ptr<int> watched = counter;
	auto timer = loop.scheduleTimer(2, true, [&ticks, counter](Timer& self) {
		if (++ticks == 2)
			self.invalidate();
	});
	counter.reset();
	// fire() runs the action now and leaves the schedule alone.
	timer->fire();
	EXPECT_EQ(ticks, 1);
	EXPECT_DOUBLE_EQ(ToSeconds(timer->fireDate().time_since_epoch()), 2);
	loop.runOnce(10);
	EXPECT_EQ(ticks, 2);
	EXPECT_FALSE(timer->isValid());
	// The action and what it held are released with the invalidation.
	EXPECT_TRUE(watched.expired());
	loop.runOnce(10);
	EXPECT_EQ(ticks, 2);

	int once = 0;
	auto oneShot = loop.scheduleTimer(5, false, [&](Timer&) { once++; });
	oneShot->fire();
	EXPECT_EQ(once, 1);
	EXPECT_FALSE(oneShot->isValid());
	loop.runOnce(10);
	EXPECT_EQ(once, 1);
}

TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerFiresOncePerPass)
{
	int ticks = 0;
	auto timer = loop.scheduleTimer(0, true, [&](Timer&) { ticks++; });
	EXPECT_DOUBLE_EQ(timer->interval(), 0.0001);
	loop.runOnce(0.001);
	// The wait ends at the first firing; the next one is a pass later.
	EXPECT_EQ(ticks, 1);
	loop.runOnce(0.001);
	EXPECT_EQ(ticks, 2);
}

struct Pipe
{
	int ends[2] = {-1, -1};
	Pipe() { EXPECT_EQ(pipe(ends), 0); }
	~Pipe()
	{
		close(ends[0]);
		close(ends[1]);
	}
};

TEST_F(RunLoopTest, WatchReportsReadyDescriptorsUntilInvalidated)
{
	Pipe channel;
	std::vector<short> reports;
	auto watch = loop.addWatch(channel.ends[0], POLLIN, [&](FileWatch& self, short events) {
		reports.push_back(events);
		char byte = 0;
		EXPECT_EQ(read(self.descriptor(), &byte, 1), 1);
	});
	EXPECT_FALSE(loop.runOnce(1));
	EXPECT_TRUE(reports.empty());
	ASSERT_EQ(write(channel.ends[1], "x", 1), 1);
	const double before = clock.elapsed();
	EXPECT_TRUE(loop.runOnce(1));
	EXPECT_EQ(reports, (std::vector<short>{POLLIN}));
	// A ready descriptor ends the wait at once.
	EXPECT_EQ(clock.elapsed(), before);

	watch->invalidate();
	ASSERT_EQ(write(channel.ends[1], "y", 1), 1);
	loop.runOnce(1);
	EXPECT_EQ(reports.size(), 1u);
	EXPECT_EQ(loop.watchCount(), 0u);
}

TEST_F(RunLoopTest, WatchCallbackMayStopAnotherReadyWatch)
{
	Pipe a, b;
	int calls = 0;
	std::shared_ptr<FileWatch> second;
	auto first = loop.addWatch(a.ends[0], POLLIN, [&](FileWatch&, short) {
		calls++;
		second->invalidate();
	});
	second = loop.addWatch(b.ends[0], POLLIN, [&](FileWatch&, short) { calls++; });
	ASSERT_EQ(write(a.ends[1], "x", 1), 1);
	ASSERT_EQ(write(b.ends[1], "x", 1), 1);
	loop.runOnce(0);
	EXPECT_EQ(calls, 1);
	first->invalidate();
}

// A clock whose wait lets another thread post first, as if the post came
// while the loop slept, and then looks at the descriptors without sleeping.
class PostingClock final : public Clock
{
public:
	std::function<void()> duringWait;
	Clock::Duration requested{-1};

	TimePoint now() const override { return {}; }
	int wait(pollfd* descriptors, size_t count, Duration timeout) override
	{
		requested = timeout;
		if (duringWait)
		{
			std::thread other(duringWait);
			other.join();
		}
		return poll(descriptors, nfds_t(count), 0);
	}
};

TEST(RunLoopWake, PostFromAnotherThreadEndsTheWait)
{
	PostingClock clock;
	RunLoop loop(clock);
	bool ran = false;
	clock.duringWait = [&] { loop.post([&] { ran = true; }); };
	EXPECT_TRUE(loop.runOnce(30));
	EXPECT_TRUE(ran);
	EXPECT_EQ(clock.requested, std::chrono::seconds(30));
}

TEST(RunLoopMain, IsOneLoopOnTheSteadyClock)
{
	EXPECT_EQ(&RunLoop::main(), &RunLoop::main());
	EXPECT_EQ(&RunLoop::main().clock(), &SteadyClock::shared());
}

}
