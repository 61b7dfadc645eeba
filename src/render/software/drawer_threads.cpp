#include "render/software/drawer_threads.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "draw2d/frame_buffer.h"
#include "platform/system_services.h"
#include "utility/engine_errors.h"

CVAR(Int, r_multithreaded, 1, Archived | GlobalSection)
CVAR(Int, r_debug_draw, 0, 0)

namespace
{

constexpr int MaxWorkers = 64;

// The spare record covers every row a view may have.
constexpr int32_t SpareBandEnd = 5000;

}

int DrawerThread::FirstRow() const
{
	const int first = std::max(bandStart, 0);
	// The remainder of a negative left side is negative; the outer one turns
	// it into the distance to the next row of this worker.
	const int skip = (coreCount - ((first - coreIndex) % coreCount)) % coreCount;
	return first + skip;
}

int DrawerThread::RowCount(int rowCount) const
{
	const int count = (std::min(bandEnd, rowCount) - FirstRow() + coreCount - 1) / coreCount;
	return std::max(count, 0);
}

MemcpyCommand::MemcpyCommand(void* dest, int destPitch, const void* src, int width, int height, int srcPitch,
	int pixelSize)
	: dest(static_cast<uint8_t*>(dest)), src(static_cast<const uint8_t*>(src)), destPitch(destPitch), width(width),
	  height(height), srcPitch(srcPitch), pixelSize(pixelSize)
{
}

void MemcpyCommand::Execute(DrawerThread* worker)
{
	const int start = worker->FirstRow();
	const int count = worker->RowCount(height);
	const size_t rowBytes = size_t(std::max(width, 0)) * size_t(pixelSize);
	for (int i = 0; i < count; i++)
	{
		const int y = start + i * worker->coreCount;
		memcpy(dest + ptrdiff_t(y) * destPitch * pixelSize, src + ptrdiff_t(y) * srcPitch * pixelSize, rowBytes);
	}
}

void GroupMemoryBarrierCommand::Execute(DrawerThread* worker)
{
	std::unique_lock<std::mutex> lock(mutex);
	arrivals++;
	condition.notify_all();
	condition.wait(lock, [&] { return arrivals >= uint64_t(worker->coreCount); });
}

DrawerThreads::DrawerThreads()
{
	singleThread.coreIndex = 0;
	singleThread.coreCount = 1;
	singleThread.groupIndex = 0;
	singleThread.groupCount = 1;
	singleThread.bandStart = 0;
	singleThread.bandEnd = SpareBandEnd;
}

DrawerThreads::~DrawerThreads()
{
	StopThreads();
}

DrawerThreads* DrawerThreads::Instance()
{
	static DrawerThreads pool;
	return &pool;
}

int DrawerThreads::WantedWorkerCount(int setting, int processorCount)
{
	int count = setting;
	if (setting == 0)
	{
		count = 1;
	}
	else if (setting == 1)
	{
		count = processorCount;
	}
	return std::clamp(count, 1, MaxWorkers);
}

int DrawerThreads::ProcessorBudget(int availableProcessors, int rasterizerThreads)
{
	const int available = std::max(availableProcessors, 1);
	return std::max(1, available - std::clamp(rasterizerThreads, 0, available / 2));
}

int DrawerThreads::ProcessorBudget()
{
	const int rasterizer = activeFrameBuffer != nullptr ? activeFrameBuffer->CpuRasterizerThreads() : 0;
	return ProcessorBudget(I_GetAvailableProcessorCount(), rasterizer);
}

int DrawerThreads::WorkerCount()
{
	std::lock_guard<std::mutex> lock(threadsMutex);
	return int(threads.size());
}

void DrawerThreads::StartThreads()
{
	std::lock_guard<std::mutex> lock(threadsMutex);
	const int count = WantedWorkerCount(*r_multithreaded, ProcessorBudget());
	if (size_t(count) == threads.size())
	{
		return;
	}
	StopThreads();
	threads = std::vector<DrawerThread>(size_t(count));
	size_t queuesHandedOut;
	{
		std::lock_guard<std::mutex> startLock(startMutex);
		queuesHandedOut = activeQueues.size();
	}
	for (int i = 0; i < count; i++)
	{
		DrawerThread& worker = threads[size_t(i)];
		worker.coreIndex = i;
		worker.coreCount = count;
		worker.groupIndex = 0;
		worker.groupCount = 1;
		// Queues of this frame were counted for the workers that ran them.
		worker.nextQueue = queuesHandedOut;
		try
		{
			worker.thread = std::thread([this, &worker] { WorkerMain(&worker); });
		}
		catch (const std::system_error& error)
		{
			throw std::system_error(error.code(), "thread constructor failed");
		}
	}
}

void DrawerThreads::StopThreads()
{
	{
		std::lock_guard<std::mutex> lock(startMutex);
		shutdown = true;
	}
	startCondition.notify_all();
	for (DrawerThread& worker : threads)
	{
		if (worker.thread.joinable())
		{
			worker.thread.join();
		}
	}
	threads.clear();
	{
		std::lock_guard<std::mutex> lock(startMutex);
		shutdown = false;
	}
}

void DrawerThreads::WorkerMain(DrawerThread* worker)
{
	for (;;)
	{
		std::shared_ptr<DrawerCommandQueue> queue;
		{
			std::unique_lock<std::mutex> lock(startMutex);
			startCondition.wait(lock, [&] { return worker->nextQueue < activeQueues.size() || shutdown; });
			// Queues already handed over are run before the worker stops,
			// so that their count of tasks comes down to 0.
			if (worker->nextQueue >= activeQueues.size())
			{
				return;
			}
			queue = activeQueues[worker->nextQueue];
			worker->nextQueue++;
			const int height = activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : 0;
			worker->bandStart = worker->groupIndex * height / worker->groupCount;
			worker->bandEnd = (worker->groupIndex + 1) * height / worker->groupCount;
		}

		if (*r_debug_draw != 0)
		{
			for (DrawerCommand* command : queue->commands)
			{
				worker->debugPos++;
				if (worker->debugPos < debugDrawEnd)
				{
					command->Execute(worker);
				}
			}
		}
		else
		{
			for (DrawerCommand* command : queue->commands)
			{
				command->Execute(worker);
			}
		}

		bool finished;
		{
			std::lock_guard<std::mutex> lock(endMutex);
			tasksLeft--;
			finished = tasksLeft == 0;
		}
		if (finished)
		{
			endCondition.notify_all();
		}
	}
}

void DrawerThreads::Execute(std::shared_ptr<DrawerCommandQueue> queue)
{
	if (queue == nullptr || queue->commands.Size() == 0)
	{
		return;
	}
	DrawerThreads* pool = Instance();
	pool->StartThreads();
	{
		std::lock_guard<std::mutex> startLock(pool->startMutex);
		std::lock_guard<std::mutex> endLock(pool->endMutex);
		pool->activeQueues.push_back(std::move(queue));
		pool->tasksLeft += pool->threads.size();
	}
	pool->startCondition.notify_all();
}

void DrawerThreads::WaitForWorkers()
{
	DrawerThreads* pool = Instance();
	{
		std::unique_lock<std::mutex> lock(pool->endMutex);
		const bool finished =
			pool->endCondition.wait_for(lock, std::chrono::seconds(5), [&] { return pool->tasksLeft == 0; });
		if (!finished)
		{
			I_FatalError("Drawer threads did not finish within 5 seconds!");
		}
	}

	std::lock_guard<std::mutex> lock(pool->startMutex);
	for (DrawerThread& worker : pool->threads)
	{
		worker.nextQueue = 0;
	}
	for (std::shared_ptr<DrawerCommandQueue>& queue : pool->activeQueues)
	{
		// The storage belongs to the frame memory the queue was filled from.
		for (DrawerCommand* command : queue->commands)
		{
			command->~DrawerCommand();
		}
		queue->commands.Clear();
	}
	pool->activeQueues.clear();
}

void DrawerThreads::ResetDebugDrawPos()
{
	DrawerThreads* pool = Instance();
	std::lock_guard<std::mutex> lock(pool->startMutex);
	const size_t steps = size_t(std::max(*r_debug_draw, 0));
	bool restart = false;
	for (const DrawerThread& worker : pool->threads)
	{
		if (worker.debugPos + 120 * steps < pool->debugDrawEnd)
		{
			restart = true;
		}
	}
	pool->debugDrawEnd = restart ? 0 : pool->debugDrawEnd + steps;
	for (DrawerThread& worker : pool->threads)
	{
		worker.debugPos = 0;
	}
}
