#pragma once
// The application's HTTP requests: the game registry, the status document and
// the VPN configuration. One worker thread drives every transfer, so the main
// thread never waits on the network; each result is handed to the run loop
// the request names, where its completion runs. A reply's body is capped, so
// that no server can make the application hold more than it would ever use.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runloop/run_loop.h"

struct HttpRequest
{
	enum class Scheme
	{
		// Plain HTTP only, never redirected (the registry inside the VPN).
		http,
		// HTTPS only with the peer's certificate checked, redirects
		// followed only to HTTPS.
		https,
	};

	std::string method = "GET";
	std::string url;
	Scheme scheme = Scheme::https;
	std::vector<std::string> headers;
	std::string body;
	// Seconds for the whole transfer.
	double timeout = 60;
	// "user:password" for Basic authentication; sent only to the host of
	// the URL, never to another one a redirect names, and never logged.
	std::string credentials;
	// A certificate authority trusted besides the system's (test servers).
	std::string caFile;
	// Asks caches on the way not to answer for the server.
	bool bypassCaches = false;
};

struct HttpResponse
{
	// What stopped the transfer: no connection, a time-out, a refused
	// certificate, a body over the cap. Empty when a reply arrived.
	std::string error;
	// The HTTP status; 0 without a reply.
	long status = 0;
	std::string body;
	// The body went over the cap; error says so and body is empty.
	bool tooLarge = false;

	bool transferred() const { return error.empty(); }
	bool succeeded() const { return transferred() && status >= 200 && status <= 299; }
};

class HttpClient
{
public:
	using Completion = std::function<void(HttpResponse)>;

	static constexpr size_t LargestBody = 1 << 20;

	HttpClient();
	~HttpClient();
	HttpClient(const HttpClient&) = delete;
	HttpClient& operator=(const HttpClient&) = delete;

	// The process's client; its worker runs until the process ends.
	static HttpClient& shared();

	// What the worker got, ready the moment the transfer ends there, before
	// its completion runs on the loop: for a process that ends while a
	// request is on its way and will never turn its loop again.
	using Finished = std::shared_future<HttpResponse>;

	// Starts the transfer at once on the worker; completion runs on loop.
	// A request the client cannot even start (a URL of another scheme)
	// completes with an error as well, also on loop.
	Finished send(HttpRequest request, RunLoop& loop, Completion completion);
	// The same transfer on the calling thread, for the moment when no run
	// loop turns any more (the process is ending).
	static HttpResponse perform(const HttpRequest& request);

	// Transfers started and not finished yet.
	size_t pendingCount() const;

private:
	struct Transfer;
	void startWorker();
	void run();

	mutable std::mutex lock;
	std::deque<std::unique_ptr<Transfer>> incoming;
	size_t active = 0;
	bool stopping = false;
	std::once_flag started;
	void* multi = nullptr;
	std::thread worker;
};

// The scheme of a URL, lower-cased, up to its ":"; "" without one.
std::string URLScheme(const std::string& url);
