// The last error of each thread, the engine's callbacks and the messages
// waiting for a call to end.

#include <string>
#include <vector>

#include "tonary/src/internal.h"

namespace
{
// A message and how many times it came since the last delivery.
struct QueuedMessage
{
	int severity;
	std::string text;
	size_t count;
};

// A synthesizer in trouble reports the same text for every event it cannot
// take (tens of thousands in a block of one hostile song): repeats are
// counted, not kept, and past this many different texts the rest are only
// counted.
constexpr size_t MaxQueuedMessages = 64;

struct MessageQueue
{
	std::vector<QueuedMessage> messages;
	size_t dropped = 0;

	void Add(int severity, const std::string& text, size_t count)
	{
		for (QueuedMessage& queued : messages)
		{
			if (queued.severity == severity && queued.text == text)
			{
				queued.count += count;
				return;
			}
		}
		if (messages.size() >= MaxQueuedMessages)
		{
			dropped += count;
			return;
		}
		messages.push_back({severity, text, count});
	}

	void TakeFrom(MessageQueue& other)
	{
		for (const QueuedMessage& queued : other.messages)
		{
			Add(queued.severity, queued.text, queued.count);
		}
		dropped += other.dropped;
		other.Clear();
	}

	void Clear()
	{
		messages.clear();
		dropped = 0;
	}

	bool Empty() const { return messages.empty() && dropped == 0; }
};

thread_local std::string LastError;
thread_local MessageQueue Pending;
thread_local int OpenScopes = 0;

// Messages of the stream thread wait here for the next call on another
// thread: the engine's console belongs to its main thread.
std::mutex DeferredLock;
MessageQueue Deferred;

std::mutex CallbackLock;
TonaryCallbacks EngineCallbacks {};
}

namespace tonary
{

void SetError(const std::string& text)
{
	LastError = text;
}

void ClearError()
{
	LastError.clear();
}

void QueueMessage(int severity, const std::string& text)
{
	Pending.Add(severity, text, 1);
}

CallScope::CallScope(bool streamThread) : streamThread(streamThread)
{
	OpenScopes++;
}

CallScope::~CallScope()
{
	if (--OpenScopes > 0)
	{
		return;
	}
	MessageQueue messages;
	{
		std::lock_guard<std::mutex> guard(DeferredLock);
		if (streamThread)
		{
			Deferred.TakeFrom(Pending);
			return;
		}
		messages.TakeFrom(Deferred);
	}
	messages.TakeFrom(Pending);
	if (messages.Empty())
	{
		return;
	}
	void (*message)(int, const char*) = Callbacks().Message;
	if (message == nullptr)
	{
		return;
	}
	for (const QueuedMessage& queued : messages.messages)
	{
		if (queued.count == 1)
		{
			message(queued.severity, queued.text.c_str());
			continue;
		}
		message(queued.severity, (queued.text + " (" + std::to_string(queued.count) + " times)").c_str());
	}
	if (messages.dropped > 0)
	{
		message(SeverityWarning, (std::to_string(messages.dropped) + " more messages of the music library left out").c_str());
	}
}

const TonaryCallbacks& Callbacks()
{
	std::lock_guard<std::mutex> guard(CallbackLock);
	return EngineCallbacks;
}

}

extern "C" void Tonary_SetCallbacks(const TonaryCallbacks* callbacks)
{
	std::lock_guard<std::mutex> guard(CallbackLock);
	EngineCallbacks = callbacks != nullptr ? *callbacks : TonaryCallbacks {};
}

extern "C" const char* Tonary_GetLastError(void)
{
	return LastError.c_str();
}
