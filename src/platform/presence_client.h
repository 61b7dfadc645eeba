#pragma once
// The rich-presence client: a process-wide object whose worker thread keeps
// the IPC connection to a local Discord client, reconnects with a growing
// random delay, sends the latest presence and the queued commands, and
// collects the events that arrive for PresenceRunCallbacks to deliver.
//
// Caller-side calls (PresenceSet, PresenceClear, PresenceReplyToJoin) write
// their message into a fixed buffer and wake the worker: they allocate
// nothing and do no I/O.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <random>

#include "platform/presence_messages.h"

// A Discord user as the client stores it; longer texts are cut to fit.
struct PresenceUser
{
	char userId[32];
	char username[344];
	char discriminator[8];
	char avatar[128];
};

// The engine's event handlers; any may be null. They run on the thread that
// calls PresenceRunCallbacks, under the handler lock, so a handler must not
// call PresenceSetHandlers.
struct PresenceHandlers
{
	void (*onReady)(const PresenceUser* user);
	void (*onDisconnected)(int code, const char* message);
	void (*onError)(int code, const char* message);
	void (*onJoin)(const char* secret);
	void (*onSpectate)(const char* secret);
	void (*onJoinRequest)(const PresenceUser* user);
};

// Delays between connection attempts: each failure grows the delay by a
// random factor between 1 and 3 up to the maximum; a ready connection resets
// it to the minimum.
class ReconnectDelay
{
public:
	ReconnectDelay(int64_t minimumMs, int64_t maximumMs, uint64_t seed);
	// Counts a failure and returns the delay in milliseconds.
	int64_t Next();
	void Reset();
	int64_t Current() const { return current; }

private:
	int64_t minimum;
	int64_t maximum;
	int64_t current;
	int failures = 0;
	std::mt19937_64 generator;
	std::uniform_real_distribution<double> distribution{0.0, 1.0};
};

// A ring of eight slots between one producer side and one consumer thread.
// A producer fills the slot NextAdd gives before CommitAdd publishes it; the
// consumer reads the slot NextSend gives before CommitSend frees it. A full
// ring gives no slot: the new item is dropped.
template <typename T>
class MessageRing
{
public:
	static constexpr uint32_t Size = 8;

	T* NextAdd()
	{
		if (pending.load() >= Size) return nullptr;
		return &slots[addIndex.load() & (Size - 1)];
	}
	void CommitAdd()
	{
		++addIndex;
		++pending;
	}
	T* NextSend()
	{
		if (pending.load() == 0) return nullptr;
		return &slots[sendIndex.load() & (Size - 1)];
	}
	void CommitSend()
	{
		++sendIndex;
		--pending;
	}
	void Clear()
	{
		addIndex = 0;
		sendIndex = 0;
		pending = 0;
	}

private:
	T slots[Size];
	std::atomic<uint32_t> addIndex{0};
	std::atomic<uint32_t> sendIndex{0};
	std::atomic<uint32_t> pending{0};
};

// Starts the client once; later calls do nothing until PresenceShutdown. The
// application id is a setting and is never printed. Registration with the
// Discord launcher (autoRegister, steamId) does nothing on this platform.
void PresenceStart(const char* applicationId, const PresenceHandlers* handlers, int autoRegister, const char* steamId);
// Stops and joins the worker, drops the queued presence and closes the
// connection. The client may be started again afterwards.
void PresenceShutdown();
// Whether PresenceStart ran since the last PresenceShutdown.
bool PresenceStarted();

// Queues the presence (null clears the activity); only the latest queued
// presence is sent.
void PresenceSet(const DiscordRichPresence* presence);
void PresenceClear();
// Answers a join request: reply 1 accepts, any other refuses. Dropped unless
// the client is connected and its send ring has room.
void PresenceReplyToJoin(const char* userId, int reply);
// Replaces the handlers in force (null: none), subscribing to the events that
// gain a handler and unsubscribing from those that lose theirs.
void PresenceSetHandlers(const PresenceHandlers* handlers);
// Delivers the events that arrived since the last call on the calling thread.
void PresenceRunCallbacks();
// One connection step; the worker thread runs it.
void PresencePump();

// The worker's waits: the longest sleep between two steps when nothing wakes
// it (a READY that arrives without a wake-up is read at the next step), and
// the bounds of the delay between connection attempts. A test against a
// local fake peer shortens them so that it does not wait in real time for
// what the client does the same way at any pace. Taken at the next
// PresenceStart.
struct PresenceTimings
{
	int idleWaitMs = 500;
	int reconnectMinimumMs = 500;
	int reconnectMaximumMs = 60 * 1000;
};
void PresenceSetTimings(const PresenceTimings& timings);
