// The last error of each thread, the engine's callbacks and the messages
// waiting for a call to end.

#include <utility>

#include "tonary/src/internal.h"

namespace
{
thread_local std::string LastError;
thread_local std::vector<std::pair<int, std::string>> Pending;
thread_local int OpenScopes = 0;

// Messages of the stream thread wait here for the next call on another
// thread: the engine's console belongs to its main thread.
std::mutex DeferredLock;
std::vector<std::pair<int, std::string>> Deferred;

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
	Pending.emplace_back(severity, text);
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
	std::vector<std::pair<int, std::string>> messages;
	{
		std::lock_guard<std::mutex> guard(DeferredLock);
		if (streamThread)
		{
			Deferred.insert(Deferred.end(), Pending.begin(), Pending.end());
			Pending.clear();
			return;
		}
		messages = std::move(Deferred);
		Deferred.clear();
	}
	messages.insert(messages.end(), Pending.begin(), Pending.end());
	Pending.clear();
	if (messages.empty())
	{
		return;
	}
	void (*message)(int, const char*) = Callbacks().Message;
	if (message == nullptr)
	{
		return;
	}
	for (const auto& [severity, text] : messages)
	{
		message(severity, text.c_str());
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
