#include "multiplayer/http_client.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <curl/curl.h>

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
			curl_easy_cleanup(easy);
		curl_slist_free_all(headers);
	}
};

namespace
{

void InitializeOnce()
{
	static const bool initialized = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
	(void)initialized;
}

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
	curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
	curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
	curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeout * 1000));
	curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
	curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response);
	curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(HttpClient::LargestBody));
	// Loopback and the VPN's own addresses never go through a proxy.
	curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
	if (request.scheme == HttpRequest::Scheme::https)
	{
		curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
		curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
		curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
		curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
		curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
		curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
		if (!request.caFile.empty())
			curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
	}
	else
	{
		curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
		curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
	}
	if (!request.credentials.empty())
	{
		curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
		curl_easy_setopt(easy, CURLOPT_USERPWD, request.credentials.c_str());
		// A redirect to another host gets no credentials.
		curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
	}
	if (request.method == "POST")
	{
		curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
		curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
	}
	else if (request.method != "GET")
	{
		curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
	}
	curl_slist* headers = nullptr;
	for (const std::string& header : request.headers)
		headers = curl_slist_append(headers, header.c_str());
	if (request.bypassCaches)
	{
		headers = curl_slist_append(headers, "Cache-Control: no-cache");
		headers = curl_slist_append(headers, "Pragma: no-cache");
	}
	if (headers != nullptr)
		curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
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
		response.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
		return;
	}
	curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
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

HttpClient::HttpClient()
{
	InitializeOnce();
	multi = curl_multi_init();
	worker = std::thread([this]() { run(); });
}

HttpClient::~HttpClient()
{
	{
		std::lock_guard<std::mutex> guard(lock);
		stopping = true;
	}
	curl_multi_wakeup(multi);
	worker.join();
	curl_multi_cleanup(multi);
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
	{
		std::lock_guard<std::mutex> guard(lock);
		incoming.push_back(std::move(transfer));
	}
	curl_multi_wakeup(multi);
	return finished;
}

HttpResponse HttpClient::perform(const HttpRequest& request)
{
	InitializeOnce();
	HttpResponse response;
	response.error = Refusal(request);
	if (!response.error.empty())
		return response;
	CURL* easy = curl_easy_init();
	char errorText[CURL_ERROR_SIZE] = {};
	curl_slist* headers = Configure(easy, request, response, errorText);
	const CURLcode code = curl_easy_perform(easy);
	Finish(easy, code, response, errorText);
	curl_easy_cleanup(easy);
	curl_slist_free_all(headers);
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
				transfer->easy = curl_easy_init();
				transfer->headers = Configure(transfer->easy, transfer->request, transfer->response, transfer->errorText);
				curl_easy_setopt(transfer->easy, CURLOPT_PRIVATE, transfer.get());
				curl_multi_add_handle(multi, transfer->easy);
				running.push_back(std::move(transfer));
				++active;
			}
		}
		int stillRunning = 0;
		curl_multi_perform(multi, &stillRunning);
		int left = 0;
		while (CURLMsg* message = curl_multi_info_read(multi, &left))
		{
			if (message->msg != CURLMSG_DONE)
				continue;
			CURL* easy = message->easy_handle;
			const CURLcode code = message->data.result;
			curl_multi_remove_handle(multi, easy);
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
		curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
	}
	for (auto& transfer : running)
		curl_multi_remove_handle(multi, transfer->easy);
}
