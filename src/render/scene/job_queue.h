#pragma once
// The hand-over between the traversal and its worker: a ring of fixed job
// records that one thread fills and one other thread empties, and the pool
// of exactly one thread that runs a traversal's worker task. Queueing takes
// no lock and allocates nothing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

struct subsector_t;

enum EJobKind : int32_t
{
	RenderJob_Flat = 0,
	RenderJob_Wall = 1,
	RenderJob_Sprite = 2,
	RenderJob_Particle = 3,
	RenderJob_PortalGroup = 4,
	RenderJob_Terminate = 5,
};

struct FRenderJob
{
	int32_t kind;
	// For a wall the seg's subsector; null for terminate.
	subsector_t* subsector;
	// The seg of a wall, the portal group of a portal job, otherwise null.
	void* item;
};

class FRenderJobQueue
{
public:
	static constexpr int32_t Capacity = 300000;

	// Main thread, before the worker task is queued.
	void Reset()
	{
		readIndex.store(0, std::memory_order_release);
		writeIndex.store(0, std::memory_order_release);
	}

	// Main thread. A full ring waits for the worker: a traversal of a huge
	// map must not overwrite jobs the worker has not read yet.
	void AddJob(int32_t kind, subsector_t* subsector, void* item = nullptr)
	{
		const int32_t write = writeIndex.load(std::memory_order_acquire);
		int spins = 0;
		while (write - readIndex.load(std::memory_order_acquire) >= Capacity)
		{
			PauseOrYield(spins);
		}
		jobs[Slot(write)] = {kind, subsector, item};
		writeIndex.store(write + 1, std::memory_order_release);
	}

	// Worker thread: the next job, or false when none is queued yet.
	bool TryTakeJob(FRenderJob& job)
	{
		const int32_t read = readIndex.load(std::memory_order_acquire);
		if (read >= writeIndex.load(std::memory_order_acquire))
		{
			return false;
		}
		job = jobs[Slot(read)];
		// Published after the copy: the producer may reuse the slot from now.
		readIndex.store(read + 1, std::memory_order_release);
		return true;
	}

	int32_t ReadIndex() const { return readIndex.load(std::memory_order_acquire); }
	int32_t WriteIndex() const { return writeIndex.load(std::memory_order_acquire); }

	// A waiting thread pauses the core first and gives it up after a while,
	// so that on a machine with few cores the other thread gets to run.
	static void PauseOrYield(int& spins);

private:
	static int32_t Slot(int32_t index) { return index % Capacity; }

	FRenderJob jobs[Capacity];
	// Indices count jobs since the reset; their slot is modulo the capacity.
	alignas(64) std::atomic<int32_t> readIndex{0};
	alignas(64) std::atomic<int32_t> writeIndex{0};
};

// The process-wide queue of the traversal.
extern FRenderJobQueue RenderJobs;

// A pool of threads that run queued tasks in order; the scene makes one with
// a single thread at start-up and joins it at exit.
class FRenderThreadPool
{
public:
	explicit FRenderThreadPool(int threadCount);
	~FRenderThreadPool();
	FRenderThreadPool(const FRenderThreadPool&) = delete;
	FRenderThreadPool& operator=(const FRenderThreadPool&) = delete;

	// The task receives the index of the thread that runs it.
	std::future<void> push(std::function<void(int)> task);
	// Tasks pushed and not yet finished or discarded.
	int PushedCount() const { return pushedCount.load(); }

private:
	void ThreadLoop(int index);

	std::vector<std::thread> threads;
	std::deque<std::packaged_task<void(int)>> tasks;
	std::mutex lock;
	std::condition_variable wake;
	bool done = false;
	bool stop = false;
	std::atomic<int> pushedCount{0};
};

// The pool of the traversal worker, made on first use and joined at exit.
FRenderThreadPool& RenderThreadPool();
