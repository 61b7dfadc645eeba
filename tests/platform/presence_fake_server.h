#pragma once
// A stand-in for the local Discord client: a listener on
// <folder>/discord-ipc-<n> that accepts one connection and reads and writes
// whole frames, with a timeout on every wait so a faulty client fails the
// test instead of hanging it. Also a scope that points XDG_RUNTIME_DIR at a
// temporary folder, so no test ever reaches a real Discord client.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include "support/tempdir.h"

namespace presencetest
{

// Points the socket search at a fresh temporary folder for the scope's life.
class RuntimeFolder
{
public:
	RuntimeFolder()
	{
		if (const char* previous = getenv("XDG_RUNTIME_DIR")) saved = previous;
		setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
	}
	~RuntimeFolder()
	{
		if (saved) setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
		else unsetenv("XDG_RUNTIME_DIR");
	}
	RuntimeFolder(const RuntimeFolder&) = delete;
	RuntimeFolder& operator=(const RuntimeFolder&) = delete;

	const std::filesystem::path& path() const { return folder.path(); }

private:
	testsupport::TempDir folder;
	std::optional<std::string> saved;
};

struct Frame
{
	uint32_t opcode = 0;
	std::string payload;
};

class FakePresenceServer
{
public:
	static constexpr int Timeout = 5000;

	explicit FakePresenceServer(const std::filesystem::path& socketPath) : socketPath(socketPath)
	{
		listener = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
		listening = listener != -1 && bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
					listen(listener, 4) == 0;
	}
	FakePresenceServer(const std::filesystem::path& folder, int index)
		: FakePresenceServer(folder / ("discord-ipc-" + std::to_string(index)))
	{
	}
	~FakePresenceServer()
	{
		DropClient();
		if (listener != -1) close(listener);
		unlink(socketPath.c_str());
	}
	FakePresenceServer(const FakePresenceServer&) = delete;
	FakePresenceServer& operator=(const FakePresenceServer&) = delete;

	bool Listening() const { return listening; }

	bool Accept(int timeoutMs = Timeout)
	{
		if (!Wait(listener, timeoutMs)) return false;
		DropClient();
		client = accept(listener, nullptr, nullptr);
		return client != -1;
	}

	// True when a connection is waiting to be accepted.
	bool HasPendingConnection(int timeoutMs = 0) { return Wait(listener, timeoutMs); }

	void DropClient()
	{
		if (client != -1) close(client);
		client = -1;
	}

	bool SendRaw(std::string_view bytes)
	{
		return send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
	}

	// Header and payload go out in one send, as the Discord client writes them.
	bool Send(uint32_t opcode, std::string_view payload)
	{
		std::string bytes(8, '\0');
		const uint32_t length = static_cast<uint32_t>(payload.size());
		memcpy(bytes.data(), &opcode, 4);
		memcpy(bytes.data() + 4, &length, 4);
		bytes.append(payload);
		return SendRaw(bytes);
	}

	bool SendMessage(std::string_view json) { return Send(1, json); }

	std::optional<Frame> ReadFrame(int timeoutMs = Timeout)
	{
		char header[8];
		if (!ReadExactly(header, sizeof(header), timeoutMs)) return std::nullopt;
		Frame frame;
		uint32_t length;
		memcpy(&frame.opcode, header, 4);
		memcpy(&length, header + 4, 4);
		if (length > 65536) return std::nullopt;
		frame.payload.resize(length);
		if (!ReadExactly(frame.payload.data(), length, timeoutMs)) return std::nullopt;
		return frame;
	}

	// Reads one message frame and parses it; a null document when none came.
	rapidjson::Document ReadMessage(int timeoutMs = Timeout)
	{
		rapidjson::Document document;
		auto frame = ReadFrame(timeoutMs);
		if (frame && frame->opcode == 1) document.Parse(frame->payload.c_str());
		return document;
	}

	// True when nothing arrives within the time.
	bool Quiet(int timeoutMs) { return !Wait(client, timeoutMs); }

	// True when the client closed its end.
	bool ClientClosed(int timeoutMs = Timeout)
	{
		if (!Wait(client, timeoutMs)) return false;
		char byte;
		return recv(client, &byte, 1, MSG_PEEK) == 0;
	}

	// Sends a ping and waits for its pong: the client has handled every frame
	// sent before it.
	bool Barrier(int timeoutMs = Timeout)
	{
		const std::string payload = "barrier-" + std::to_string(++barriers);
		if (!Send(3, payload)) return false;
		for (;;)
		{
			auto frame = ReadFrame(timeoutMs);
			if (!frame) return false;
			if (frame->opcode == 4 && frame->payload == payload) return true;
			pendingFrames.push_back(*frame);
		}
	}

	// Frames that came in while waiting for a barrier's pong.
	std::vector<Frame> pendingFrames;

private:
	static bool Wait(int descriptor, int timeoutMs)
	{
		if (descriptor == -1) return false;
		pollfd entry{descriptor, POLLIN, 0};
		int result;
		do
		{
			result = poll(&entry, 1, timeoutMs);
		} while (result < 0 && errno == EINTR);
		return result > 0;
	}

	bool ReadExactly(char* data, size_t length, int timeoutMs)
	{
		size_t done = 0;
		while (done < length)
		{
			if (!Wait(client, timeoutMs)) return false;
			const ssize_t result = recv(client, data + done, length - done, 0);
			if (result <= 0) return false;
			done += static_cast<size_t>(result);
		}
		return true;
	}

	std::filesystem::path socketPath;
	int listener = -1;
	int client = -1;
	bool listening = false;
	int barriers = 0;
};

// The member's text, or "" when it is missing.
inline std::string Text(const rapidjson::Value& object, const char* name)
{
	if (!object.IsObject()) return "";
	auto member = object.FindMember(name);
	return member != object.MemberEnd() && member->value.IsString() ? member->value.GetString() : "";
}

inline constexpr std::string_view ReadyMessage =
	R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1,"user":{"id":"1234","username":"alice","discriminator":"0042","avatar":"abcd"}}})";

}
