#include "render/scene/job_queue.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

FRenderJobQueue RenderJobs;

void FRenderJobQueue::PauseOrYield(int& spins)
{
	// About a microsecond of pausing before the core is given away.
	constexpr int pausesBeforeYield = 64;
	if (++spins < pausesBeforeYield)
	{
#if defined(__x86_64__) || defined(__i386__)
		_mm_pause();
#elif defined(__aarch64__)
		asm volatile("yield");
#endif
		return;
	}
	spins = 0;
	std::this_thread::yield();
}

FRenderThreadPool::FRenderThreadPool(int threadCount)
{
	for (int i = 0; i < threadCount; i++)
	{
		threads.emplace_back([this, i] { ThreadLoop(i); });
	}
}

FRenderThreadPool::~FRenderThreadPool()
{
	{
		std::lock_guard<std::mutex> guard(lock);
		if (!done && !stop)
		{
			done = true;
		}
	}
	wake.notify_all();
	for (std::thread& thread : threads)
	{
		if (thread.joinable())
		{
			thread.join();
		}
	}
	std::lock_guard<std::mutex> guard(lock);
	tasks.clear();
}

std::future<void> FRenderThreadPool::push(std::function<void(int)> task)
{
	std::packaged_task<void(int)> packaged(std::move(task));
	std::future<void> result = packaged.get_future();
	{
		std::lock_guard<std::mutex> guard(lock);
		tasks.push_back(std::move(packaged));
	}
	pushedCount++;
	wake.notify_one();
	return result;
}

void FRenderThreadPool::ThreadLoop(int index)
{
	for (;;)
	{
		std::packaged_task<void(int)> task;
		{
			std::unique_lock<std::mutex> guard(lock);
			wake.wait(guard, [this] { return done || stop || !tasks.empty(); });
			// A finished pool still runs what was queued before it ends.
			if (stop || (done && tasks.empty()))
			{
				return;
			}
			task = std::move(tasks.front());
			tasks.pop_front();
		}
		task(index);
	}
}

FRenderThreadPool& RenderThreadPool()
{
	static FRenderThreadPool pool(1);
	return pool;
}
