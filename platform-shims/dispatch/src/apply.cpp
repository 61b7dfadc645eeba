// The parallel loop and the pool of worker threads it runs on.

#include <dispatch/dispatch.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

struct dispatch_queue_s
{
	intptr_t priority;
};

namespace
{

dispatch_queue_s defaultQueue{DISPATCH_QUEUE_PRIORITY_DEFAULT};

// One call of the loop. It lives on the caller's stack, which it may leave
// only when every item is done and no worker still holds it.
struct LoopRun
{
	LoopRun(size_t iterations, void* context, void (*work)(void*, size_t))
		: iterations(iterations), context(context), work(work)
	{
	}

	const size_t iterations;
	void* const context;
	void (*const work)(void*, size_t);
	// Items are claimed one by one, so a slow item does not hold back a
	// share of the others.
	std::atomic<size_t> nextIndex{0};
	// Workers running items of this loop; guarded by the pool's lock.
	int helpers = 0;
	std::mutex errorLock;
	std::exception_ptr firstError;
};

// Set on a thread while it runs items: a loop started there runs inline.
thread_local bool runningItems = false;

void RunItems(LoopRun& run)
{
	const bool outer = runningItems;
	runningItems = true;
	for (;;)
	{
		const size_t index = run.nextIndex.fetch_add(1, std::memory_order_relaxed);
		if (index >= run.iterations)
		{
			break;
		}
		try
		{
			run.work(run.context, index);
		}
		catch (...)
		{
			std::lock_guard lock(run.errorLock);
			if (!run.firstError)
			{
				run.firstError = std::current_exception();
			}
		}
	}
	runningItems = outer;
}

class WorkerPool
{
public:
	explicit WorkerPool(unsigned threadCount)
	{
		threads.reserve(threadCount);
		for (unsigned i = 0; i < threadCount; i++)
		{
			threads.emplace_back([this] { WorkerLoop(); });
		}
	}

	~WorkerPool()
	{
		{
			std::lock_guard lock(mutex);
			stopping = true;
		}
		wake.notify_all();
		for (std::thread& thread : threads)
		{
			thread.join();
		}
	}

	WorkerPool(const WorkerPool&) = delete;
	WorkerPool& operator=(const WorkerPool&) = delete;

	void Run(LoopRun& run)
	{
		if (threads.empty())
		{
			RunItems(run);
			return;
		}
		{
			std::lock_guard lock(mutex);
			runs.push_back(&run);
		}
		wake.notify_all();
		RunItems(run);
		// Every item is claimed now; once no worker can join the loop, the
		// helpers still at work are the last to wait for.
		std::unique_lock lock(mutex);
		runs.erase(std::find(runs.begin(), runs.end(), &run));
		finished.wait(lock, [&run] { return run.helpers == 0; });
	}

private:
	void WorkerLoop()
	{
		std::unique_lock lock(mutex);
		for (;;)
		{
			LoopRun* run = nullptr;
			wake.wait(lock, [&] {
				run = FindWork();
				return run != nullptr || stopping;
			});
			if (run == nullptr)
			{
				return;
			}
			run->helpers++;
			lock.unlock();
			RunItems(*run);
			lock.lock();
			if (--run->helpers == 0)
			{
				finished.notify_all();
			}
		}
	}

	LoopRun* FindWork() const
	{
		for (LoopRun* run : runs)
		{
			if (run->nextIndex.load(std::memory_order_relaxed) < run->iterations)
			{
				return run;
			}
		}
		return nullptr;
	}

	std::mutex mutex;
	std::condition_variable wake;
	std::condition_variable finished;
	// Loops started from several threads at once share the pool.
	std::vector<LoopRun*> runs;
	bool stopping = false;
	std::vector<std::thread> threads;
};

// The cores this process may run on: under a CPU mask (a container, taskset)
// the machine's count would start threads that only queue for the same cores.
unsigned UsableCores()
{
	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
	{
		return unsigned(CPU_COUNT(&allowed));
	}
	return std::max(std::thread::hardware_concurrency(), 1u);
}

// Made by the first loop that needs it and kept until the process ends; the
// caller of each loop is the remaining core's thread.
WorkerPool& Pool()
{
	static WorkerPool pool(UsableCores() - 1);
	return pool;
}

} // namespace

dispatch_queue_t dispatch_get_global_queue(intptr_t identifier, uintptr_t flags)
{
	if (identifier != DISPATCH_QUEUE_PRIORITY_DEFAULT || flags != 0)
	{
		return nullptr;
	}
	return &defaultQueue;
}

void dispatch_apply_f(size_t iterations, dispatch_queue_t queue, void* context, void (*work)(void*, size_t))
{
	if (queue == nullptr)
	{
		throw std::invalid_argument("dispatch_apply: no queue");
	}
	if (work == nullptr)
	{
		throw std::invalid_argument("dispatch_apply: no work");
	}
	if (iterations == 0)
	{
		return;
	}
	LoopRun run(iterations, context, work);
	if (runningItems || iterations == 1)
	{
		RunItems(run);
	}
	else
	{
		Pool().Run(run);
	}
	if (run.firstError)
	{
		std::rethrow_exception(run.firstError);
	}
}
