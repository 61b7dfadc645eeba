#include "multiplayer/http_client.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "multiplayer/curl_library.h"

struct HttpClient::Transfer
{
	HttpRequest request;
	RunLoop* loop = nullptr;
	Completion completion;
	std::promise<HttpResponse> finished;
	CURL* easy = nullptr;
	curl_slist* headers = nullptr;
	HttpResponse response;
	char errorText[CURL_ERROR_SIZE] = {};

	~Transfer()
	{
		if (easy != nullptr)
			Curl().easyCleanup(easy);
		Curl().slistFreeAll(headers);
	}
};

namespace
{

size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
	auto* response = static_cast<HttpResponse*>(user);
	const size_t bytes = size * count;
	if (response->body.size() + bytes > HttpClient::LargestBody)
	{
		// Stops the transfer: nothing of an oversized reply is kept.
		response->tooLarge = true;
		response->body.clear();
		return 0;
	}
	response->body.append(data, bytes);
	return bytes;
}

// The reason a request must not go out at all, or nothing.
std::string Refusal(const HttpRequest& request)
{
	if (!Curl().available())
		return "HTTP requests are off: " + Curl().failure;
	if (request.url.empty())
		return "no address configured";
	const std::string scheme = URLScheme(request.url);
	if (request.scheme == HttpRequest::Scheme::https && scheme != "https")
		return "the address must use https";
	if (request.scheme == HttpRequest::Scheme::http && scheme != "http")
		return "the address must use http";
	return {};
}

// Prepares the handle; the response receives the body and the error text.
curl_slist* Configure(CURL* easy, const HttpRequest& request, HttpResponse& response, char* errorText)
{
	Curl().easySetopt(easy, CURLOPT_URL, request.url.c_str());
	Curl().easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
	Curl().easySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
	Curl().easySetopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeout * 1000));
	Curl().easySetopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
	Curl().easySetopt(easy, CURLOPT_WRITEDATA, &response);
	Curl().easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(HttpClient::LargestBody));
	// Loopback and the VPN's own addresses never go through a proxy.
	Curl().easySetopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
	if (request.scheme == HttpRequest::Scheme::https)
	{
		Curl().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "https");
		Curl().easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
		Curl().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
		Curl().easySetopt(easy, CURLOPT_MAXREDIRS, 5L);
		Curl().easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
		Curl().easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
		if (!request.caFile.empty())
			Curl().easySetopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
	}
	else
	{
		Curl().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http");
		Curl().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
	}
	if (!request.credentials.empty())
	{
		Curl().easySetopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
		Curl().easySetopt(easy, CURLOPT_USERPWD, request.credentials.c_str());
		// A redirect to another host gets no credentials.
		Curl().easySetopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
	}
	if (request.method == "POST")
	{
		Curl().easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
		Curl().easySetopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
	}
	else if (request.method != "GET")
	{
		Curl().easySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
	}
	curl_slist* headers = nullptr;
	for (const std::string& header : request.headers)
		headers = Curl().slistAppend(headers, header.c_str());
	if (request.bypassCaches)
	{
		headers = Curl().slistAppend(headers, "Cache-Control: no-cache");
		headers = Curl().slistAppend(headers, "Pragma: no-cache");
	}
	if (headers != nullptr)
		Curl().easySetopt(easy, CURLOPT_HTTPHEADER, headers);
	return headers;
}

void Finish(CURL* easy, CURLcode code, HttpResponse& response, const char* errorText)
{
	if (response.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
	{
		response.tooLarge = true;
		response.body.clear();
		response.error = "reply larger than 1 MiB";
		return;
	}
	if (code != CURLE_OK)
	{
		response.body.clear();
		response.error = errorText[0] != '\0' ? errorText : Curl().easyStrerror(code);
		return;
	}
	Curl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
}

}

std::string URLScheme(const std::string& url)
{
	const size_t colon = url.find(':');
	if (colon == std::string::npos || colon == 0)
		return {};
	std::string scheme = url.substr(0, colon);
	for (char& c : scheme)
	{
		if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
			return {};
		c = char(std::tolower(static_cast<unsigned char>(c)));
	}
	return scheme;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient()
{
	{
		std::lock_guard<std::mutex> guard(lock);
		stopping = true;
	}
	if (multi == nullptr)
		return;
	Curl().multiWakeup(multi);
	worker.join();
	Curl().multiCleanup(multi);
}

void HttpClient::startWorker()
{
	// Started by the first transfer: a process that never sends a request
	// (the client is made at exit to unregister a game that was never
	// hosted) neither opens libcurl nor starts a thread.
	std::call_once(started, [this]() {
		multi = Curl().multiInit();
		worker = std::thread([this]() { run(); });
	});
}

HttpClient& HttpClient::shared()
{
	// Kept to the end of the process: an exiting process may still have a
	// transfer on the worker, which must not meet a destroyed client.
	static HttpClient* client = new HttpClient;
	return *client;
}

HttpClient::Finished HttpClient::send(HttpRequest request, RunLoop& loop, Completion completion)
{
	const std::string refusal = Refusal(request);
	if (!refusal.empty())
	{
		HttpResponse response;
		response.error = refusal;
		std::promise<HttpResponse> refused;
		refused.set_value(response);
		loop.post([completion = std::move(completion), response = std::move(response)]() mutable {
			completion(std::move(response));
		});
		return refused.get_future().share();
	}
	auto transfer = std::make_unique<Transfer>();
	transfer->request = std::move(request);
	transfer->loop = &loop;
	transfer->completion = std::move(completion);
	Finished finished = transfer->finished.get_future().share();
	startWorker();
	{
		std::lock_guard<std::mutex> guard(lock);
		incoming.push_back(std::move(transfer));
	}
	Curl().multiWakeup(multi);
	return finished;
}

HttpResponse HttpClient::perform(const HttpRequest& request)
{
	HttpResponse response;
	response.error = Refusal(request);
	if (!response.error.empty())
		return response;
	CURL* easy = Curl().easyInit();
	char errorText[CURL_ERROR_SIZE] = {};
	curl_slist* headers = Configure(easy, request, response, errorText);
	const CURLcode code = Curl().easyPerform(easy);
	Finish(easy, code, response, errorText);
	Curl().easyCleanup(easy);
	Curl().slistFreeAll(headers);
	return response;
}

size_t HttpClient::pendingCount() const
{
	std::lock_guard<std::mutex> guard(lock);
	return incoming.size() + active;
}

void HttpClient::run()
{
	std::vector<std::unique_ptr<Transfer>> running;
	while (true)
	{
		{
			std::lock_guard<std::mutex> guard(lock);
			if (stopping)
				break;
			while (!incoming.empty())
			{
				std::unique_ptr<Transfer> transfer = std::move(incoming.front());
				incoming.pop_front();
				transfer->easy = Curl().easyInit();
				transfer->headers = Configure(transfer->easy, transfer->request, transfer->response, transfer->errorText);
				Curl().easySetopt(transfer->easy, CURLOPT_PRIVATE, transfer.get());
				Curl().multiAddHandle(multi, transfer->easy);
				running.push_back(std::move(transfer));
				++active;
			}
		}
		int stillRunning = 0;
		Curl().multiPerform(multi, &stillRunning);
		int left = 0;
		while (CURLMsg* message = Curl().multiInfoRead(multi, &left))
		{
			if (message->msg != CURLMSG_DONE)
				continue;
			CURL* easy = message->easy_handle;
			const CURLcode code = message->data.result;
			Curl().multiRemoveHandle(multi, easy);
			auto found = std::find_if(running.begin(), running.end(),
				[easy](const std::unique_ptr<Transfer>& transfer) { return transfer->easy == easy; });
			if (found == running.end())
				continue;
			std::unique_ptr<Transfer> transfer = std::move(*found);
			running.erase(found);
			Finish(easy, code, transfer->response, transfer->errorText);
			// The password leaves the worker with nothing else of the request.
			RunLoop* loop = transfer->loop;
			auto completion = std::move(transfer->completion);
			HttpResponse response = std::move(transfer->response);
			transfer->finished.set_value(response);
			transfer.reset();
			loop->post([completion = std::move(completion), response = std::move(response)]() mutable {
				completion(std::move(response));
			});
			std::lock_guard<std::mutex> guard(lock);
			--active;
		}
		Curl().multiPoll(multi, nullptr, 0, 1000, nullptr);
	}
	for (auto& transfer : running)
		Curl().multiRemoveHandle(multi, transfer->easy);
}
