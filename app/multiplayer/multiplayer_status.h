#pragma once
// Whether online multiplayer is offered: a small JSON document on a web
// server ("mirel-status.json", over HTTPS), fetched each time the
// multiplayer sheet appears, never from a cache. A failed fetch keeps the
// document that an earlier one of the same manager brought.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "multiplayer/http_client.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"

struct MultiplayerStatusResponse
{
	bool mpAvailable = false;
	bool mpAvailableZero = false;

	bool operator==(const MultiplayerStatusResponse&) const = default;
	// "MultiplayerStatusResponse(mpAvailable: true, mpAvailableZero: false)".
	std::string description() const;
	std::string encoded() const;
};

// Both keys present with boolean values, other keys ignored; otherwise the
// reason the document is refused.
struct DecodedStatus
{
	std::optional<MultiplayerStatusResponse> status;
	std::string error;
};
DecodedStatus DecodeMultiplayerStatus(std::string_view body);

class MultiplayerStatusManager : public std::enable_shared_from_this<MultiplayerStatusManager>
{
public:
	using Log = std::function<void(const std::string&)>;

	struct Environment
	{
		// The document's https address.
		std::string url;
		std::string caFile;
		RunLoop* loop = nullptr;
		HttpClient* http = nullptr;
		// Standard output when empty.
		Log log;
	};

	static std::shared_ptr<MultiplayerStatusManager> make(Environment environment);
	// Over the settings file's status.url, the main run loop and the shared
	// HTTP client.
	static std::shared_ptr<MultiplayerStatusManager> make();

	Observable<std::optional<MultiplayerStatusResponse>> status;
	Observable<bool> isLoading{false};
	Observable<std::optional<std::string>> error;
	const std::string url;

	// Starts a fetch; its result arrives on the run loop.
	void fetchStatus();

private:
	explicit MultiplayerStatusManager(Environment environment);

	Environment environment;
};
