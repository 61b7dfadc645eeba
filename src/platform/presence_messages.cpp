#include "platform/presence_messages.h"

#include <cstring>

#include <rapidjson/allocators.h>
#include <rapidjson/writer.h>

namespace
{

// Output stream over the caller's buffer. Bytes past its end are dropped and
// remembered, so the writer can refuse the whole text.
class FixedBufferStream
{
public:
	typedef char Ch;

	FixedBufferStream(char* buffer, size_t size) : buffer(buffer), size(size) {}

	void Put(char c)
	{
		if (count < size)
		{
			buffer[count++] = c;
		}
		else
		{
			overflowed = true;
		}
	}
	void Flush() {}

	size_t Count() const { return count; }
	bool Overflowed() const { return overflowed; }

private:
	char* buffer;
	size_t size;
	size_t count = 0;
	bool overflowed = false;
};

// The writer's level stack lives in a small pool on the stack: the deepest
// message nests five levels (root, args, activity, party, size), and rapidjson
// would otherwise take the stack from the heap on every message.
constexpr size_t WriterLevels = 8;
constexpr size_t WriterPoolSize = 512;

using PoolAllocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
using BaseWriter = rapidjson::Writer<FixedBufferStream, rapidjson::UTF8<>, rapidjson::UTF8<>, PoolAllocator>;

class MessageWriter
{
public:
	MessageWriter(char* buffer, size_t size) : stream(buffer, size), pool(poolBuffer, sizeof(poolBuffer)), writer(stream, &pool, WriterLevels) {}

	void Key(const char* key) { writer.Key(key, static_cast<rapidjson::SizeType>(strlen(key))); }
	void String(const char* text)
	{
		if (text == nullptr) text = "";
		writer.String(text, static_cast<rapidjson::SizeType>(strlen(text)));
	}
	void StartObject() { writer.StartObject(); }
	void EndObject() { writer.EndObject(); }
	void StartArray() { writer.StartArray(); }
	void EndArray() { writer.EndArray(); }
	void Int(int value) { writer.Int(value); }
	void Int64(int64_t value) { writer.Int64(value); }
	void Bool(bool value) { writer.Bool(value); }

	void Member(const char* key, const char* text)
	{
		Key(key);
		String(text);
	}
	// Optional members are written only when they hold something.
	void OptionalString(const char* key, const char* text)
	{
		if (text != nullptr && text[0] != '\0') Member(key, text);
	}
	void OptionalInt64(const char* key, int64_t value)
	{
		if (value != 0)
		{
			Key(key);
			Int64(value);
		}
	}
	// The peer takes the nonce as a string, whatever its sign.
	void Nonce(int nonce)
	{
		// Digits from the end; the magnitude is taken unsigned so INT_MIN has one.
		char text[16];
		char* start = text + sizeof(text) - 1;
		*start = '\0';
		uint32_t magnitude = nonce < 0 ? 0u - static_cast<uint32_t>(nonce) : static_cast<uint32_t>(nonce);
		do
		{
			*--start = static_cast<char>('0' + magnitude % 10);
			magnitude /= 10;
		} while (magnitude != 0);
		if (nonce < 0) *--start = '-';
		Member("nonce", start);
	}

	size_t Finish() const
	{
		if (stream.Overflowed() || !writer.IsComplete()) return 0;
		return stream.Count();
	}

private:
	FixedBufferStream stream;
	alignas(std::max_align_t) char poolBuffer[WriterPoolSize];
	PoolAllocator pool;
	BaseWriter writer;
};

bool NonEmpty(const char* text)
{
	return text != nullptr && text[0] != '\0';
}

void WriteActivity(MessageWriter& writer, const DiscordRichPresence& presence)
{
	writer.Key("activity");
	writer.StartObject();
	writer.OptionalString("state", presence.state);
	writer.OptionalString("details", presence.details);

	if (presence.startTimestamp != 0 || presence.endTimestamp != 0)
	{
		writer.Key("timestamps");
		writer.StartObject();
		writer.OptionalInt64("start", presence.startTimestamp);
		writer.OptionalInt64("end", presence.endTimestamp);
		writer.EndObject();
	}

	if (NonEmpty(presence.largeImageKey) || NonEmpty(presence.largeImageText) || NonEmpty(presence.smallImageKey) ||
		NonEmpty(presence.smallImageText))
	{
		writer.Key("assets");
		writer.StartObject();
		writer.OptionalString("large_image", presence.largeImageKey);
		writer.OptionalString("large_text", presence.largeImageText);
		writer.OptionalString("small_image", presence.smallImageKey);
		writer.OptionalString("small_text", presence.smallImageText);
		writer.EndObject();
	}

	if (NonEmpty(presence.partyId) || presence.partySize != 0 || presence.partyMax != 0 || presence.partyPrivacy != 0)
	{
		writer.Key("party");
		writer.StartObject();
		writer.OptionalString("id", presence.partyId);
		if (presence.partySize != 0 && presence.partyMax != 0)
		{
			writer.Key("size");
			writer.StartArray();
			writer.Int(presence.partySize);
			writer.Int(presence.partyMax);
			writer.EndArray();
		}
		if (presence.partyPrivacy != 0)
		{
			writer.Key("privacy");
			writer.Int(presence.partyPrivacy);
		}
		writer.EndObject();
	}

	if (NonEmpty(presence.matchSecret) || NonEmpty(presence.joinSecret) || NonEmpty(presence.spectateSecret))
	{
		writer.Key("secrets");
		writer.StartObject();
		writer.OptionalString("match", presence.matchSecret);
		writer.OptionalString("join", presence.joinSecret);
		writer.OptionalString("spectate", presence.spectateSecret);
		writer.EndObject();
	}

	writer.Key("instance");
	writer.Bool(presence.instance != 0);
	writer.EndObject();
}

size_t WriteSubscription(char* buffer, size_t size, int nonce, const char* command, const char* eventName)
{
	MessageWriter writer(buffer, size);
	writer.StartObject();
	writer.Nonce(nonce);
	writer.Member("cmd", command);
	writer.Member("evt", eventName);
	writer.EndObject();
	return writer.Finish();
}

}

size_t JsonWriteHandshakeObj(char* buffer, size_t size, int version, const char* applicationId)
{
	MessageWriter writer(buffer, size);
	writer.StartObject();
	writer.Key("v");
	writer.Int(version);
	writer.Member("client_id", applicationId);
	writer.EndObject();
	return writer.Finish();
}

size_t JsonWriteRichPresenceObj(char* buffer, size_t size, int nonce, int processId, const DiscordRichPresence* presence)
{
	MessageWriter writer(buffer, size);
	writer.StartObject();
	writer.Nonce(nonce);
	writer.Member("cmd", "SET_ACTIVITY");
	writer.Key("args");
	writer.StartObject();
	writer.Key("pid");
	writer.Int(processId);
	if (presence != nullptr) WriteActivity(writer, *presence);
	writer.EndObject();
	writer.EndObject();
	return writer.Finish();
}

size_t JsonWriteSubscribeCommand(char* buffer, size_t size, int nonce, const char* eventName)
{
	return WriteSubscription(buffer, size, nonce, "SUBSCRIBE", eventName);
}

size_t JsonWriteUnsubscribeCommand(char* buffer, size_t size, int nonce, const char* eventName)
{
	return WriteSubscription(buffer, size, nonce, "UNSUBSCRIBE", eventName);
}

size_t JsonWriteJoinReply(char* buffer, size_t size, const char* userId, int reply, int nonce)
{
	MessageWriter writer(buffer, size);
	writer.StartObject();
	writer.Member("cmd", reply == 1 ? "SEND_ACTIVITY_JOIN_INVITE" : "CLOSE_ACTIVITY_JOIN_REQUEST");
	writer.Key("args");
	writer.StartObject();
	writer.Member("user_id", userId);
	writer.EndObject();
	writer.Nonce(nonce);
	writer.EndObject();
	return writer.Finish();
}
