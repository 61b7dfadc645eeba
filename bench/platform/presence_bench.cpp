// The cost of a presence update on the caller's thread: one JSON write into
// the client's fixed buffer and a wake-up of its worker. The target is under
// 1 µs per call with no allocation.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/presence_client.h"

namespace
{

// Allocations made by the calling thread; the worker's are its own.
thread_local size_t threadAllocations = 0;

void* CountedAllocation(size_t size)
{
	threadAllocations++;
	if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
	throw std::bad_alloc();
}

}

void* operator new(size_t size)
{
	return CountedAllocation(size);
}
void* operator new[](size_t size)
{
	return CountedAllocation(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	threadAllocations++;
	return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	threadAllocations++;
	return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept
{
	std::free(memory);
}
void operator delete[](void* memory) noexcept
{
	std::free(memory);
}
void operator delete(void* memory, size_t) noexcept
{
	std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
	std::free(memory);
}

namespace
{

// The worker connects to nothing: its socket search looks in an empty
// folder, never at a real Discord client.
class EmptyRuntimeFolder
{
public:
	EmptyRuntimeFolder()
	{
		path = std::filesystem::temp_directory_path() / ("velmor-presence-bench-" + std::to_string(getpid()));
		std::filesystem::create_directories(path);
		setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
	}
	~EmptyRuntimeFolder()
	{
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
	}

	std::filesystem::path path;
};

// A stand-in Discord client in the folder: it answers the handshake with
// READY and then reads and drops everything the worker sends.
class DrainingServer
{
public:
	explicit DrainingServer(const std::filesystem::path& folder)
	{
		listener = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		const std::string socketPath = (folder / "discord-ipc-0").string();
		strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
		bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		listen(listener, 1);
		thread = std::thread([this] { Serve(); });
	}
	~DrainingServer()
	{
		shutdown(listener, SHUT_RDWR);
		thread.join();
		close(listener);
	}

private:
	void Serve()
	{
		const int client = accept(listener, nullptr, nullptr);
		if (client == -1) return;
		char buffer[65536];
		if (recv(client, buffer, sizeof(buffer), 0) > 0)
		{
			const char ready[] = R"({"cmd":"DISPATCH","evt":"READY","data":{"user":{"id":"1","username":"bench"}}})";
			const uint32_t header[2] = {1, static_cast<uint32_t>(sizeof(ready) - 1)};
			std::string frame(reinterpret_cast<const char*>(header), sizeof(header));
			frame.append(ready, sizeof(ready) - 1);
			send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
			while (recv(client, buffer, sizeof(buffer), 0) > 0)
			{
			}
		}
		close(client);
	}

	int listener = -1;
	std::thread thread;
};

std::atomic<bool> benchConnected{false};

void BM_PresenceSet(benchmark::State& state)
{
	EmptyRuntimeFolder folder;
	PresenceStart("123456789012345678", nullptr, 1, nullptr);

	DiscordRichPresence presence{};
	presence.state = "Playing";
	presence.details = "MAP07: Dead Simple - Freedoom: Phase 2";
	presence.startTimestamp = 1700000000;
	presence.largeImageKey = "game-image";

	const size_t before = threadAllocations;
	for (auto _ : state)
	{
		PresenceSet(&presence);
	}
	const size_t allocations = threadAllocations - before;
	state.counters["allocations"] = static_cast<double>(allocations);
	PresenceShutdown();
	if (allocations != 0) state.SkipWithError("PresenceSet allocated on the caller's thread");
}
BENCHMARK(BM_PresenceSet);

// Connected, each update also wakes the worker unless a wake-up is already
// pending; the worker sends on its own thread.
void BM_PresenceSetConnected(benchmark::State& state)
{
	EmptyRuntimeFolder folder;
	DrainingServer server(folder.path);
	PresenceHandlers handlers{};
	handlers.onReady = [](const PresenceUser*) { benchConnected = true; };
	benchConnected = false;
	PresenceStart("123456789012345678", &handlers, 1, nullptr);
	for (int wait = 0; wait < 1000 && !benchConnected; wait++)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
		PresenceRunCallbacks();
	}
	if (!benchConnected)
	{
		PresenceShutdown();
		state.SkipWithError("the stand-in Discord client was not reached");
		return;
	}

	DiscordRichPresence presence{};
	presence.state = "Playing";
	presence.details = "MAP07: Dead Simple - Freedoom: Phase 2";
	presence.startTimestamp = 1700000000;
	presence.largeImageKey = "game-image";

	const size_t before = threadAllocations;
	for (auto _ : state)
	{
		PresenceSet(&presence);
	}
	const size_t allocations = threadAllocations - before;
	state.counters["allocations"] = static_cast<double>(allocations);
	PresenceShutdown();
	if (allocations != 0) state.SkipWithError("PresenceSet allocated on the caller's thread");
}
BENCHMARK(BM_PresenceSetConnected);

}

namespace
{

// The JSON write alone, the larger share of a presence update.
void BM_PresenceMessageWrite(benchmark::State& state)
{
	DiscordRichPresence presence{};
	presence.state = "Playing";
	presence.details = "MAP07: Dead Simple - Freedoom: Phase 2";
	presence.startTimestamp = 1700000000;
	presence.largeImageKey = "game-image";
	char buffer[16 * 1024];
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(JsonWriteRichPresenceObj(buffer, sizeof(buffer), 1, 4242, &presence));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_PresenceMessageWrite);

}
