// The registry client's costs on the main thread. Targets: parsing and
// decoding a discovery reply of 256 games (about 100 KB) under 5 ms; while a
// request hangs on a server that never answers, no pass of the main run loop
// takes more than 1 ms longer than without it.

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "multiplayer/http_client.h"
#include "multiplayer/registered_game.h"
#include "runloop/run_loop.h"

namespace
{

std::string ReplyOfGames(int count)
{
	std::string body = R"({"games":[)";
	for (int game = 0; game < count; ++game)
	{
		if (game > 0)
			body += ',';
		body += R"({"game_id":"5B4A0C6E-0000-4000-8000-)" + std::to_string(100000000000 + game) +
			R"(","host_name":"Host number )" + std::to_string(game) +
			R"( of the weekend league","ip_address":"10.7.0.)" + std::to_string(game % 250 + 2) +
			R"(","port":5029,"metadata":{"iwad":"Freedoom: Phase 2","iwadFilename":"freedoom2.wad",)"
			R"("mods":"weapons-overhaul-v3.pk3,monsters-remix.wad,music.pk3,hud-widescreen.pk3,brightmaps.pk3"},)"
			R"("last_seen":1765990000.25})";
	}
	return body + "]}";
}

void DecodeDiscoveryReplyOf256Games(benchmark::State& state)
{
	const std::string body = ReplyOfGames(256);
	for (auto _ : state)
	{
		DiscoverReply reply = DecodeDiscoverReply(body);
		if (reply.games.size() != 256)
			state.SkipWithError("the reply did not decode");
		benchmark::DoNotOptimize(reply);
	}
	state.counters["reply_bytes"] = double(body.size());
}
BENCHMARK(DecodeDiscoveryReplyOf256Games)->Unit(benchmark::kMillisecond);

// Accepts connections into its backlog and never reads or answers.
class SilentServer
{
public:
	SilentServer()
	{
		fd = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t length = sizeof address;
		bind(fd, reinterpret_cast<sockaddr*>(&address), length);
		listen(fd, 16);
		getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
		port = ntohs(address.sin_port);
	}
	~SilentServer() { close(fd); }
	int fd = -1;
	int port = 0;
};

// The time of one pass of the loop, as the engine's input pump makes it, with
// requests to the silent server pending (argument 1) or none (argument 0).
void MainLoopPassWhileARequestHangs(benchmark::State& state)
{
	SilentServer silent;
	SteadyClock& clock = SteadyClock::shared();
	RunLoop loop(clock);
	HttpClient http;
	const bool hanging = state.range(0) != 0;
	if (hanging)
	{
		for (const char* path : {"/register", "/discover", "/heartbeat"})
		{
			HttpRequest request;
			request.method = "POST";
			request.scheme = HttpRequest::Scheme::http;
			request.url = "http://127.0.0.1:" + std::to_string(silent.port) + path;
			request.body = R"({"game_id":"X"})";
			http.send(std::move(request), loop, [](HttpResponse) {});
		}
	}
	// The engine's pump posts a little work every pass.
	int served = 0;
	double longest = 0;
	for (auto _ : state)
	{
		loop.post([&served] { ++served; });
		const auto start = std::chrono::steady_clock::now();
		loop.runOnce(0);
		const double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
		longest = std::max(longest, took);
	}
	state.counters["longest_pass_us"] = longest;
	state.counters["pending"] = double(http.pendingCount());
	benchmark::DoNotOptimize(served);
}
BENCHMARK(MainLoopPassWhileARequestHangs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}
