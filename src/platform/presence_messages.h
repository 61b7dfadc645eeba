#pragma once
// The JSON texts the presence client sends to a local Discord client. Each
// writer builds its text into the caller's buffer and returns the number of
// bytes written, or 0 when the text did not fit: a cut message would be
// malformed JSON, so the caller sends nothing in its place. The texts are not
// zero-terminated. The writers keep all their state on the caller's stack and
// allocate nothing, so any thread can run them.

#include <cstddef>
#include <cstdint>

// The activity a presence message publishes. Strings may be null; null, empty
// and zero members are left out of the message.
struct DiscordRichPresence
{
	const char* state;
	const char* details;
	int64_t startTimestamp; // seconds since the epoch
	int64_t endTimestamp;
	const char* largeImageKey;
	const char* largeImageText;
	const char* smallImageKey;
	const char* smallImageText;
	const char* partyId;
	int32_t partySize;
	int32_t partyMax;
	int32_t partyPrivacy;
	const char* matchSecret;
	const char* joinSecret;
	const char* spectateSecret;
	int8_t instance;
};

// {"v":version,"client_id":applicationId}
size_t JsonWriteHandshakeObj(char* buffer, size_t size, int version, const char* applicationId);
// {"nonce":"N","cmd":"SET_ACTIVITY","args":{"pid":processId,"activity":{...}}};
// without a presence the activity is left out, which clears it.
size_t JsonWriteRichPresenceObj(char* buffer, size_t size, int nonce, int processId, const DiscordRichPresence* presence);
// {"nonce":"N","cmd":"SUBSCRIBE","evt":eventName}
size_t JsonWriteSubscribeCommand(char* buffer, size_t size, int nonce, const char* eventName);
// {"nonce":"N","cmd":"UNSUBSCRIBE","evt":eventName}
size_t JsonWriteUnsubscribeCommand(char* buffer, size_t size, int nonce, const char* eventName);
// {"cmd":"SEND_ACTIVITY_JOIN_INVITE" (reply 1) or "CLOSE_ACTIVITY_JOIN_REQUEST",
//  "args":{"user_id":userId},"nonce":"N"}
size_t JsonWriteJoinReply(char* buffer, size_t size, const char* userId, int reply, int nonce);
