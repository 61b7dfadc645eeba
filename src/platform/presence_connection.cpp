#include "platform/presence_connection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/presence_messages.h"

namespace
{

BaseConnection baseConnectionInstance;
RpcConnection rpcConnectionInstance;

const char* RuntimeDirectory()
{
	for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"})
	{
		const char* value = getenv(name);
		if (value != nullptr) return value;
	}
	return "/tmp";
}

// The socket may lie in a folder every user can write to ("/tmp"): a
// listener run by another user would read the game's presence and could
// answer in the Discord client's place, so only our own user's is taken.
bool PeerIsOurUser(int sock)
{
	ucred credentials{};
	socklen_t length = sizeof(credentials);
	if (getsockopt(sock, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
	return credentials.uid == geteuid();
}

int OpenLocalSocket()
{
	const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
	if (sock == -1) return -1;
	fcntl(sock, F_SETFL, O_NONBLOCK);
#ifdef SO_NOSIGPIPE
	int optval = 1;
	setsockopt(sock, SOL_SOCKET, SO_NOSIGPIPE, &optval, sizeof(optval));
#endif
	return sock;
}

}

int GetProcessId()
{
	return static_cast<int>(getpid());
}

void CopyPresenceText(char* destination, size_t size, const char* source)
{
	if (size == 0) return;
	if (source == nullptr) source = "";
	const size_t length = strnlen(source, size - 1);
	memcpy(destination, source, length);
	destination[length] = '\0';
}

const char* JsonStringMember(const rapidjson::Value& object, const char* name)
{
	if (!object.IsObject()) return nullptr;
	const auto member = object.FindMember(name);
	if (member == object.MemberEnd() || !member->value.IsString()) return nullptr;
	return member->value.GetString();
}

const rapidjson::Value* JsonObjectMember(const rapidjson::Value& object, const char* name)
{
	if (!object.IsObject()) return nullptr;
	const auto member = object.FindMember(name);
	if (member == object.MemberEnd() || !member->value.IsObject()) return nullptr;
	return &member->value;
}

BaseConnection* BaseConnection::Create()
{
	baseConnectionInstance.address.sun_family = AF_UNIX;
	return &baseConnectionInstance;
}

void BaseConnection::Destroy(BaseConnection*& connection)
{
	connection->Close();
	connection = nullptr;
}

bool BaseConnection::Open()
{
	const char* directory = RuntimeDirectory();
	for (int index = 0; index < 10; index++)
	{
		// A path cut to fit the address would name some other file.
		const int length = snprintf(address.sun_path, sizeof(address.sun_path), "%s/discord-ipc-%d", directory, index);
		if (length < 0 || static_cast<size_t>(length) >= sizeof(address.sun_path)) break;

		if (sock == -1)
		{
			sock = OpenLocalSocket();
			if (sock == -1) return false;
		}
		if (connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) continue;
		if (PeerIsOurUser(sock))
		{
			isOpen = true;
			return true;
		}
		// A connected socket cannot connect again: the next path gets a new one.
		close(sock);
		sock = -1;
	}
	if (sock != -1)
	{
		close(sock);
		sock = -1;
	}
	isOpen = false;
	return false;
}

bool BaseConnection::Close()
{
	if (sock == -1) return false;
	close(sock);
	sock = -1;
	isOpen = false;
	return true;
}

bool BaseConnection::Write(const void* data, size_t length)
{
	if (sock == -1) return false;
	const ssize_t sent = send(sock, data, length, MSG_NOSIGNAL);
	if (sent < 0)
	{
		Close();
		return false;
	}
	return static_cast<size_t>(sent) == length;
}

bool BaseConnection::Read(void* data, size_t length, size_t* received)
{
	if (received != nullptr) *received = 0;
	if (sock == -1) return false;
	const ssize_t result = recv(sock, data, length, MSG_NOSIGNAL);
	if (result < 0)
	{
		if (errno != EAGAIN && errno != EWOULDBLOCK) Close();
		return false;
	}
	if (result == 0)
	{
		Close();
		return false;
	}
	if (received != nullptr) *received = static_cast<size_t>(result);
	return static_cast<size_t>(result) == length;
}

RpcConnection* RpcConnection::Create(const char* applicationId)
{
	RpcConnection* instance = &rpcConnectionInstance;
	instance->connection = BaseConnection::Create();
	CopyPresenceText(instance->appId, sizeof(instance->appId), applicationId);
	return instance;
}

void RpcConnection::Destroy(RpcConnection*& connection)
{
	connection->Close();
	BaseConnection::Destroy(connection->connection);
	connection = nullptr;
}

void RpcConnection::SetError(int code, const char* message)
{
	lastErrorCode = code;
	CopyPresenceText(lastErrorMessage, sizeof(lastErrorMessage), message);
}

void RpcConnection::Open()
{
	const State current = state.load();
	if (current == State::Connected) return;

	if (current == State::Disconnected)
	{
		if (!connection->Open()) return;
		sendFrame.opcode = static_cast<uint32_t>(Opcode::Handshake);
		const size_t length = JsonWriteHandshakeObj(sendFrame.message, MaxPayloadSize, 1, appId);
		sendFrame.length = static_cast<uint32_t>(length);
		if (length != 0 && connection->Write(&sendFrame, sizeof(MessageFrameHeader) + length))
		{
			state = State::SentHandshake;
		}
		else
		{
			Close();
		}
		return;
	}

	JsonDocument message;
	if (!Read(message)) return;
	const char* command = JsonStringMember(message, "cmd");
	const char* event = JsonStringMember(message, "evt");
	if (command != nullptr && event != nullptr && strcmp(command, "DISPATCH") == 0 && strcmp(event, "READY") == 0)
	{
		state = State::Connected;
		if (onConnect != nullptr) onConnect(message);
	}
}

void RpcConnection::Close()
{
	const State current = state.load();
	if (onDisconnect != nullptr && (current == State::SentHandshake || current == State::Connected))
	{
		onDisconnect(lastErrorCode, lastErrorMessage);
	}
	connection->Close();
	state = State::Disconnected;
}

bool RpcConnection::Read(JsonDocument& message)
{
	const State current = state.load();
	if (current != State::SentHandshake && current != State::Connected) return false;

	for (;;)
	{
		size_t received = 0;
		if (!connection->Read(static_cast<MessageFrameHeader*>(&readFrame), sizeof(MessageFrameHeader), &received))
		{
			if (!connection->isOpen)
			{
				SetError(PipeClosed, "Pipe closed");
				Close();
			}
			else if (received != 0)
			{
				// What is left of the frame would be read as the next header.
				SetError(ReadCorrupt, "Partial data in frame");
				Close();
			}
			return false;
		}

		const uint32_t length = readFrame.length;
		if (length > MaxPayloadSize)
		{
			SetError(ReadCorrupt, "Bad ipc frame");
			Close();
			return false;
		}
		if (length != 0 && !connection->Read(readFrame.message, length))
		{
			SetError(ReadCorrupt, "Partial data in frame");
			Close();
			return false;
		}
		readFrame.message[length] = '\0';

		switch (static_cast<Opcode>(readFrame.opcode))
		{
		case Opcode::Frame:
			message.Parse<rapidjson::kParseIterativeFlag>(readFrame.message, length);
			return true;

		case Opcode::Close:
		{
			JsonDocument closing;
			closing.Parse<rapidjson::kParseIterativeFlag>(readFrame.message, length);
			int code = 0;
			const char* text = nullptr;
			if (closing.IsObject())
			{
				const auto codeMember = closing.FindMember("code");
				if (codeMember != closing.MemberEnd() && codeMember->value.IsInt()) code = codeMember->value.GetInt();
				text = JsonStringMember(closing, "message");
			}
			SetError(code, text);
			Close();
			return false;
		}

		case Opcode::Ping:
			readFrame.opcode = static_cast<uint32_t>(Opcode::Pong);
			if (!connection->Write(&readFrame, sizeof(MessageFrameHeader) + length))
			{
				SetError(PipeClosed, "Pipe closed");
				Close();
				return false;
			}
			break;

		case Opcode::Pong:
			break;

		default:
			SetError(ReadCorrupt, "Bad ipc frame");
			Close();
			return false;
		}
	}
}

bool RpcConnection::Write(const void* data, size_t length)
{
	if (length == 0 || length > MaxPayloadSize) return false;
	sendFrame.opcode = static_cast<uint32_t>(Opcode::Frame);
	memcpy(sendFrame.message, data, length);
	sendFrame.length = static_cast<uint32_t>(length);
	if (!connection->Write(&sendFrame, sizeof(MessageFrameHeader) + length))
	{
		SetError(PipeClosed, "Pipe closed");
		Close();
		return false;
	}
	return true;
}
