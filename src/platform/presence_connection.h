#pragma once
// The local IPC connection to a Discord client: a non-blocking local stream
// socket (BaseConnection) and the framed protocol over it (RpcConnection).
// Both are single process-wide instances used by the presence client's worker
// thread alone; only the connection state is read from other threads.
//
// A frame is an opcode and a payload length (32-bit each, host byte order)
// followed by the payload, a JSON text. Everything read from the socket is
// outside input: lengths and opcodes are checked before anything is read
// into the frame buffer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sys/un.h>

#include <rapidjson/document.h>

using JsonDocument = rapidjson::Document;

int GetProcessId();

struct BaseConnection
{
	// The single instance; the address family is set again on each call.
	static BaseConnection* Create();
	// Closes the connection and sets the pointer to null.
	static void Destroy(BaseConnection*& connection);

	// Connects to the first listening "discord-ipc-0" .. "discord-ipc-9" in the
	// runtime folder ($XDG_RUNTIME_DIR, $TMPDIR, $TMP, $TEMP or "/tmp").
	bool Open();
	// Returns whether the socket was open.
	bool Close();
	// True when all `length` bytes went out; a send error closes the socket.
	bool Write(const void* data, size_t length);
	// Receives once. True when exactly `length` bytes arrived; `received`
	// (when given) takes the number that did. Nothing to read yet leaves the
	// socket open; an error or the peer's close closes it.
	bool Read(void* data, size_t length, size_t* received = nullptr);

	bool isOpen = false;
	int sock = -1;
	sockaddr_un address{};
};

struct RpcConnection
{
	enum class State : int
	{
		Disconnected,
		SentHandshake,
		Connected,
	};

	enum class Opcode : uint32_t
	{
		Handshake = 0,
		Frame = 1,
		Close = 2,
		Ping = 3,
		Pong = 4,
	};

	enum ErrorCode : int
	{
		Success = 0,
		PipeClosed = 1,
		ReadCorrupt = 2,
	};

	static constexpr size_t MaxFrameSize = 64 * 1024;
	struct MessageFrameHeader
	{
		uint32_t opcode;
		uint32_t length;
	};
	static constexpr size_t MaxPayloadSize = MaxFrameSize - sizeof(MessageFrameHeader);
	struct MessageFrame : MessageFrameHeader
	{
		// One byte beyond the largest payload keeps a received text terminated.
		char message[MaxPayloadSize + 1];
	};

	using ConnectCallback = void (*)(JsonDocument& ready);
	using DisconnectCallback = void (*)(int code, const char* message);

	// The single instance, with the application id (up to 63 characters).
	static RpcConnection* Create(const char* applicationId);
	// Closes it (running the disconnect callback when it had got past its
	// handshake), releases the socket layer and sets the pointer to null.
	static void Destroy(RpcConnection*& connection);

	// One connection step: connect and send the handshake, or, once the
	// handshake is sent, look for the peer's ready message.
	void Open();
	void Close();
	// The next JSON message; false when none is waiting or the connection
	// ended. A message whose text does not parse comes back as a document
	// that is not an object.
	bool Read(JsonDocument& message);
	// Sends one message frame; a transport failure ends the connection. An
	// empty or oversized message is refused without touching the connection.
	bool Write(const void* data, size_t length);

	bool IsOpen() const { return state.load() == State::Connected; }

	BaseConnection* connection = nullptr;
	std::atomic<State> state{State::Disconnected};
	ConnectCallback onConnect = nullptr;
	DisconnectCallback onDisconnect = nullptr;
	char appId[64] = {};
	int lastErrorCode = 0;
	char lastErrorMessage[256] = {};
	MessageFrame sendFrame;
	MessageFrame readFrame;

private:
	void SetError(int code, const char* message);
};

// Copies at most size - 1 characters and terminates; a null source is empty.
void CopyPresenceText(char* destination, size_t size, const char* source);
// A string member of a JSON object, or null when the value is no object or
// the member is missing or no string.
const char* JsonStringMember(const rapidjson::Value& object, const char* name);
// An object member of a JSON object, or null.
const rapidjson::Value* JsonObjectMember(const rapidjson::Value& object, const char* name);
