#pragma once
// Servers on 127.0.0.1 that the multiplayer tests talk to: plain HTTP for the
// registry, HTTPS with a certificate made here for the status document and
// the VPN configuration. Each answers per path from a table the test fills
// and records every request; nothing leaves the machine.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The status document and the VPN configuration are served over TLS, which
// cpp-httplib builds only when asked before its header.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "runloop/run_loop.h"

namespace multiplayertest
{

struct Reply
{
	int status = 200;
	std::string body;
	std::string contentType = "application/json";
	// Extra headers, such as Location.
	std::multimap<std::string, std::string> headers{};
	// Never answers until the server stops.
	bool hang = false;
	// Answers only after this long.
	std::chrono::milliseconds delay{0};
};

struct Received
{
	std::string method;
	std::string path;
	std::string body;
	std::string authorization;
	std::string contentType;
	std::string cacheControl;
	// How many other requests the server was still answering when this one
	// arrived.
	int othersUnanswered = 0;
};

class LoopbackServer
{
public:
	// Plain HTTP.
	LoopbackServer() : server(std::make_unique<httplib::Server>()) { start(); }
	// HTTPS with the certificate and key in the PEM files.
	LoopbackServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
		: server(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str()))
	{
		start();
	}
	~LoopbackServer()
	{
		{
			std::lock_guard<std::mutex> guard(lock);
			stopping = true;
		}
		released.notify_all();
		server->stop();
		listener.join();
	}

	int port() const { return boundPort; }
	std::string url(const std::string& path, const char* scheme = "http") const
	{
		return std::string(scheme) + "://127.0.0.1:" + std::to_string(boundPort) + path;
	}

	void answer(const std::string& path, Reply reply)
	{
		std::lock_guard<std::mutex> guard(lock);
		replies[path] = std::move(reply);
	}
	std::vector<Received> received() const
	{
		std::lock_guard<std::mutex> guard(lock);
		return requests;
	}
	size_t count(const std::string& path) const
	{
		std::lock_guard<std::mutex> guard(lock);
		size_t found = 0;
		for (const Received& request : requests)
			found += request.path == path;
		return found;
	}

private:
	void start()
	{
		auto handle = [this](const httplib::Request& request, httplib::Response& response) {
			Reply reply;
			{
				std::unique_lock<std::mutex> guard(lock);
				requests.push_back({request.method, request.path, request.body, request.get_header_value("Authorization"),
					request.get_header_value("Content-Type"), request.get_header_value("Cache-Control"), unanswered});
				++unanswered;
				const auto found = replies.find(request.path);
				reply = found != replies.end() ? found->second : Reply{404, "not here", "text/plain", {}, false};
				if (reply.hang)
					released.wait(guard, [this] { return stopping; });
			}
			std::this_thread::sleep_for(reply.delay);
			{
				std::lock_guard<std::mutex> guard(lock);
				--unanswered;
			}
			response.status = reply.status;
			for (const auto& [name, value] : reply.headers)
				response.set_header(name, value);
			response.set_content(reply.body, reply.contentType.c_str());
		};
		// One request per connection: a stopping server waits for no idle
		// keep-alive connection.
		server->set_keep_alive_max_count(1);
		server->Get(".*", handle);
		server->Post(".*", handle);
		boundPort = server->bind_to_any_port("127.0.0.1");
		listener = std::thread([this] { server->listen_after_bind(); });
		// A server stopped before it ran would start afterwards and never
		// end.
		while (!server->is_running())
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}

	std::unique_ptr<httplib::Server> server;
	int boundPort = 0;
	std::thread listener;
	mutable std::mutex lock;
	std::condition_variable released;
	bool stopping = false;
	std::map<std::string, Reply> replies;
	std::vector<Received> requests;
	int unanswered = 0;
};

// A self-signed certificate for "localhost" and 127.0.0.1, written as PEM
// files into folder; it serves as its own certificate authority.
struct TestCertificate
{
	std::filesystem::path certificate;
	std::filesystem::path key;

	explicit TestCertificate(const std::filesystem::path& folder)
		: certificate(folder / "server.pem"), key(folder / "server-key.pem")
	{
		EVP_PKEY* pkey = EVP_EC_gen("P-256");
		X509* x509 = X509_new();
		X509_set_version(x509, 2);
		ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
		X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
		X509_gmtime_adj(X509_getm_notAfter(x509), 86400);
		X509_set_pubkey(x509, pkey);
		X509_NAME* name = X509_get_subject_name(x509);
		X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
		X509_set_issuer_name(x509, name);
		X509V3_CTX context;
		X509V3_set_ctx_nodb(&context);
		X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
		for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
				 std::pair{NID_basic_constraints, "critical,CA:TRUE"}})
		{
			X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
			X509_add_ext(x509, extension, -1);
			X509_EXTENSION_free(extension);
		}
		X509_sign(x509, pkey, EVP_sha256());
		FILE* out = fopen(certificate.c_str(), "w");
		PEM_write_X509(out, x509);
		fclose(out);
		out = fopen(key.c_str(), "w");
		PEM_write_PrivateKey(out, pkey, nullptr, nullptr, 0, nullptr, nullptr);
		fclose(out);
		X509_free(x509);
		EVP_PKEY_free(pkey);
	}
};

// A port on 127.0.0.1 where nothing listens.
inline int ClosedPort()
{
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof address;
	bind(fd, reinterpret_cast<sockaddr*>(&address), length);
	getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
	close(fd);
	return ntohs(address.sin_port);
}

// Turns the loop without moving its clock until the condition holds; the
// answers come from other threads in real time. False after 20 s of waiting.
inline bool TurnUntil(RunLoop& loop, const std::function<bool()>& condition)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!condition())
	{
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		if (!loop.runOnce(0))
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

}
