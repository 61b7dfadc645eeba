// The presence client against a peer that sends any bytes: a listener in a
// scratch runtime folder takes the client's connection, reads its handshake,
// sends the input (frames of an 8-byte header, opcode and length, and a JSON
// text, as the local Discord client sends them) and hangs up. The client's
// worker reads the frames; the engine's side then runs the callbacks, whose
// texts must each end inside their buffers.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/presence_client.h"
#include "fuzz/fuzz_support.h"

namespace
{
void PresenceFuzzCheck(bool held)
{
	if (!held) abort();
}

template <size_t Size>
void PresenceFuzzEnded(const char (&text)[Size])
{
	PresenceFuzzCheck(strnlen(text, Size) < Size);
}

bool presenceDisconnected = false;

const PresenceHandlers PresenceFuzzHandlers = {
	[](const PresenceUser* user) {
		PresenceFuzzEnded(user->userId);
		PresenceFuzzEnded(user->username);
		PresenceFuzzEnded(user->discriminator);
		PresenceFuzzEnded(user->avatar);
	},
	[](int, const char* message) {
		PresenceFuzzCheck(message != nullptr && strlen(message) < 256);
		presenceDisconnected = true;
	},
	[](int, const char* message) { PresenceFuzzCheck(message != nullptr && strlen(message) < 256); },
	[](const char* secret) { PresenceFuzzCheck(secret != nullptr && strlen(secret) < 256); },
	[](const char* secret) { PresenceFuzzCheck(secret != nullptr && strlen(secret) < 256); },
	[](const PresenceUser* user) {
		PresenceFuzzEnded(user->userId);
		PresenceFuzzEnded(user->username);
		PresenceFuzzEnded(user->discriminator);
		PresenceFuzzEnded(user->avatar);
	},
};

bool PresenceFuzzWait(int descriptor, int milliseconds)
{
	pollfd entry{descriptor, POLLIN, 0};
	return poll(&entry, 1, milliseconds) == 1;
}

// The listener of the whole run, in the scratch folder the client searches.
int PresenceFuzzListener()
{
	static const int listener = [] {
		setenv("XDG_RUNTIME_DIR", fuzzsupport::ScratchFolder().c_str(), 1);
		const std::string path = (fuzzsupport::ScratchFolder() / "discord-ipc-0").string();
		const int made = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
		if (made == -1 || bind(made, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(made, 4) != 0)
			abort();
		// The client looks for the peer's READY at its next connection
		// step: at once here.
		PresenceSetTimings({1, 1, 1});
		return made;
	}();
	return listener;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const int listener = PresenceFuzzListener();
	presenceDisconnected = false;
	// Connections the client made again after the last input's peer left
	// were closed by its shutdown.
	while (PresenceFuzzWait(listener, 0))
	{
		const int stale = accept(listener, nullptr, nullptr);
		if (stale == -1) break;
		close(stale);
	}
	PresenceStart("123456789", &PresenceFuzzHandlers, 0, nullptr);
	// A loaded machine may keep the worker from its first step for long: the
	// input is then not tried.
	const int peer = PresenceFuzzWait(listener, 5000) ? accept(listener, nullptr, nullptr) : -1;
	if (peer == -1)
	{
		PresenceShutdown();
		return 0;
	}
	// The handshake: a header and its text.
	char handshake[4096];
	size_t got = 0;
	while (got < 8 && PresenceFuzzWait(peer, 5000))
	{
		const ssize_t read = recv(peer, handshake + got, sizeof(handshake) - got, 0);
		if (read <= 0) break;
		got += size_t(read);
	}
	if (size > 0) send(peer, data, size, MSG_NOSIGNAL);
	shutdown(peer, SHUT_WR);
	// Until the client has read all and seen the peer leave (or gave up on
	// the frames first); what it writes back meanwhile is read and dropped.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!presenceDisconnected && std::chrono::steady_clock::now() < deadline)
	{
		if (PresenceFuzzWait(peer, 1))
		{
			if (recv(peer, handshake, sizeof(handshake), MSG_DONTWAIT) == 0) break;
		}
		PresenceRunCallbacks();
	}
	close(peer);
	PresenceRunCallbacks();
	PresenceShutdown();
	return 0;
}
