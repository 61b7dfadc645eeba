#pragma once
// The drawer-thread pool: worker threads that run queues of drawer commands.
// A queue is filled on one thread, handed to the pool with Execute, and run
// by every worker; each command splits its rows between the workers (worker
// i of n takes rows i, i + n, i + 2n, ...), so each share is spread over the
// whole image. WaitForWorkers ends the pool's work of a frame.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "console/cvars.h"
#include "render/software/render_memory.h"
#include "utility/tarray.h"

EXTERN_CVAR(Int, r_multithreaded)
EXTERN_CVAR(Int, r_debug_draw)

// One worker of the pool, or the spare record of commands run at once on
// the calling thread.
class DrawerThread
{
public:
	// Empty for the spare record.
	std::thread thread;
	// The next entry of the pool's active-queue list this worker runs.
	size_t nextQueue = 0;
	int32_t coreIndex = 0;
	int32_t coreCount = 1;
	// Row bands: always group 0 of 1, the whole height.
	int32_t groupIndex = 0;
	int32_t groupCount = 1;
	int32_t bandStart = 0;
	int32_t bandEnd = 0;
	// Commands met while r_debug_draw is on.
	size_t debugPos = 0;

	// The first row at or after the band's start that is this worker's.
	int FirstRow() const;
	// How many rows of a command covering [0, rowCount) are this worker's:
	// FirstRow(), FirstRow() + coreCount, ...
	int RowCount(int rowCount) const;
};

class DrawerCommand
{
public:
	virtual ~DrawerCommand() = default;
	// Runs this worker's share of the command.
	virtual void Execute(DrawerThread* worker) = 0;
};

// Copies a picture row by row (the finished software image into the video
// buffer when the two differ).
class MemcpyCommand : public DrawerCommand
{
public:
	// Pitches count pixels; pixelSize is 1 or 4 bytes.
	MemcpyCommand(void* dest, int destPitch, const void* src, int width, int height, int srcPitch, int pixelSize);
	void Execute(DrawerThread* worker) override;

private:
	uint8_t* dest;
	const uint8_t* src;
	int32_t destPitch;
	int32_t width;
	int32_t height;
	int32_t srcPitch;
	int32_t pixelSize;
};

// Holds every worker until all of them reached it.
class GroupMemoryBarrierCommand : public DrawerCommand
{
public:
	void Execute(DrawerThread* worker) override;

private:
	std::mutex mutex;
	std::condition_variable condition;
	uint64_t arrivals = 0;
};

class DrawerCommandQueue
{
public:
	explicit DrawerCommandQueue(RenderMemory* frameMemory) : frameMemory(frameMemory) {}

	void* AllocMemory(int size) { return frameMemory->AllocBytes(size); }

	// Queues the command in frame memory; with r_multithreaded 0 it runs at
	// once on the calling thread instead (on the pool's spare record) and
	// nothing is queued.
	template<typename Command, typename... Arguments>
	void Push(Arguments&&... arguments);

	unsigned CommandCount() const { return commands.Size(); }

private:
	TArray<DrawerCommand*> commands;
	RenderMemory* frameMemory;

	friend class DrawerThreads;
};

class DrawerThreads
{
public:
	// The pool, made on first use; its workers stop at process exit.
	static DrawerThreads* Instance();

	// Hands the queue to every worker; an empty queue (or none) is ignored.
	// The workers are (re)started first when r_multithreaded asks for
	// another count.
	static void Execute(std::shared_ptr<DrawerCommandQueue> queue);
	// Waits until every worker ran every queue handed over since the last
	// call, at most 5 seconds, then destroys the queues' commands. Ends the
	// engine with a fatal error when the workers did not finish.
	static void WaitForWorkers();
	// Lets r_debug_draw run its value more commands per call.
	static void ResetDebugDrawPos();

	// Starts the workers r_multithreaded asks for (1..64: 0 and negative
	// values count as 1, 1 as one worker per processor this process may
	// run on), unless that many run already.
	void StartThreads();
	void StopThreads();

	int WorkerCount();
	// The record of commands that run at once on the calling thread.
	DrawerThread& SingleThread() { return singleThread; }

	// The worker count r_multithreaded asks for.
	static int WantedWorkerCount(int setting, int processorCount);
	// The processors the renderer's own threads count on: those the process
	// may run on, less the rasteriser's share on a device that draws on the
	// CPU. That rasteriser shows the previous picture while the next one is
	// drawn, and threads of both on the same cores wait for each other; it
	// gets at most half, so that the renderer keeps the other half.
	static int ProcessorBudget(int availableProcessors, int rasterizerThreads);
	// The budget of this process and the active device.
	static int ProcessorBudget();

	~DrawerThreads();

private:
	DrawerThreads();
	void WorkerMain(DrawerThread* worker);

	std::mutex threadsMutex;
	// Records are never moved while their threads run: the vector is only
	// resized while no worker exists.
	std::vector<DrawerThread> threads;

	std::mutex startMutex;
	std::condition_variable startCondition;
	std::vector<std::shared_ptr<DrawerCommandQueue>> activeQueues;
	bool shutdown = false;

	std::mutex endMutex;
	std::condition_variable endCondition;
	size_t tasksLeft = 0;

	size_t debugDrawEnd = 0;
	DrawerThread singleThread;
};

template<typename Command, typename... Arguments>
void DrawerCommandQueue::Push(Arguments&&... arguments)
{
	if (*r_multithreaded != 0)
	{
		void* storage = AllocMemory(int(sizeof(Command)));
		commands.Push(new (storage) Command(std::forward<Arguments>(arguments)...));
	}
	else
	{
		Command command(std::forward<Arguments>(arguments)...);
		command.Execute(&DrawerThreads::Instance()->SingleThread());
	}
}
