#include "platform/presence_client.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

#include "platform/presence_connection.h"

namespace
{

using WallClock = std::chrono::system_clock;

constexpr size_t QueuedMessageSize = 16 * 1024;

struct QueuedMessage
{
	size_t length = 0;
	char buffer[QueuedMessageSize];
};

struct PresenceWorker
{
	std::atomic<bool> keepRunning{false};
	std::mutex mutex;
	std::condition_variable waitForIo;
	// Set by a notification and cleared by the worker as it wakes: one that
	// comes while the worker is busy is not lost, and callers that find it
	// still set skip the lock and the wake-up.
	std::atomic<bool> woken{false};
	std::thread thread;
};

const WallClock::time_point programStart = WallClock::now();

bool started = false;
RpcConnection* connection = nullptr;
PresenceWorker* worker = nullptr;
int processId = 0;
std::atomic<int> nonce{0};

// Guards the queued presence and the producer side of the send ring.
std::mutex presenceMutex;
QueuedMessage queuedPresence;
std::atomic<bool> updatePresence{false};

// Guards both handler tables; held while a handler runs.
std::mutex handlerMutex;
PresenceHandlers queuedHandlers{};
PresenceHandlers handlers{};

MessageRing<QueuedMessage> sendQueue;
MessageRing<PresenceUser> joinAskQueue;

// What the handlers are given: written by the worker and read by
// PresenceRunCallbacks, both under handlerMutex, so a record is never read
// while a newer event overwrites it.
PresenceUser connectedUser{};
std::atomic<bool> wasJustConnected{false};
std::atomic<bool> wasJustDisconnected{false};
std::atomic<bool> gotErrorMessage{false};
std::atomic<bool> wasJoinGame{false};
std::atomic<bool> wasSpectateGame{false};
int lastDisconnectErrorCode = 0;
char lastDisconnectErrorMessage[256] = {};
int lastErrorCode = 0;
char lastErrorMessage[256] = {};
char joinGameSecret[256] = {};
char spectateGameSecret[256] = {};

// The worker reads `timings` unguarded; a new setting waits in
// `requestedTimings` until the next start, before any worker runs.
PresenceTimings requestedTimings;
PresenceTimings timings;
ReconnectDelay reconnectDelay(timings.reconnectMinimumMs, timings.reconnectMaximumMs, static_cast<uint64_t>(time(nullptr)));
WallClock::time_point nextConnect = programStart;

void WakeWorker()
{
	if (worker == nullptr || worker->woken.exchange(true)) return;
	// Taking the mutex orders the flag against a worker about to wait.
	{
		std::lock_guard<std::mutex> lock(worker->mutex);
	}
	worker->waitForIo.notify_all();
}

// Only a connected worker has anything to send. One that is not connected
// takes whatever is queued when it connects (OnRpcConnected), and waking it
// early would not bring its next attempt forward, so the caller is spared the
// wake-up. The message is stored before the state is read: a worker that has
// connected meanwhile either finds it or is woken here.
void SignalIoActivity()
{
	if (connection != nullptr && connection->IsOpen()) WakeWorker();
}

void UpdateReconnectTime()
{
	nextConnect = WallClock::now() + std::chrono::milliseconds(reconnectDelay.Next());
}

// Under presenceMutex. An empty text (one that did not fit) is not queued.
template <typename WriteFunction>
bool QueueCommand(WriteFunction write)
{
	QueuedMessage* slot = sendQueue.NextAdd();
	if (slot == nullptr) return false;
	slot->length = write(slot->buffer, sizeof(slot->buffer));
	if (slot->length == 0) return false;
	sendQueue.CommitAdd();
	return true;
}

void QueueSubscription(bool subscribe, const char* eventName)
{
	const int commandNonce = nonce++;
	bool queued;
	{
		std::lock_guard<std::mutex> lock(presenceMutex);
		queued = QueueCommand([&](char* buffer, size_t size) {
			return subscribe ? JsonWriteSubscribeCommand(buffer, size, commandNonce, eventName)
							 : JsonWriteUnsubscribeCommand(buffer, size, commandNonce, eventName);
		});
	}
	if (queued) SignalIoActivity();
}

// Under handlerMutex. `subscribeAll` subscribes to every event the new table
// handles: a new connection knows nothing of the last one's subscriptions.
void ReplaceHandlers(const PresenceHandlers* newHandlers, bool subscribeAll)
{
	static const PresenceHandlers none{};
	const PresenceHandlers& next = newHandlers != nullptr ? *newHandlers : none;
	if (newHandlers != nullptr)
	{
		auto handleEvent = [&](bool inForce, bool given, const char* eventName) {
			if (inForce && !given) QueueSubscription(false, eventName);
			else if (given && (!inForce || subscribeAll)) QueueSubscription(true, eventName);
		};
		handleEvent(handlers.onJoin != nullptr, next.onJoin != nullptr, "ACTIVITY_JOIN");
		handleEvent(handlers.onSpectate != nullptr, next.onSpectate != nullptr, "ACTIVITY_SPECTATE");
		handleEvent(handlers.onJoinRequest != nullptr, next.onJoinRequest != nullptr, "ACTIVITY_JOIN_REQUEST");
	}
	handlers = next;
}

// Copies the four strings of a user object; false without an id or a name.
bool ReadUser(const rapidjson::Value& user, PresenceUser& record)
{
	const char* userId = JsonStringMember(user, "id");
	const char* username = JsonStringMember(user, "username");
	if (userId == nullptr || username == nullptr) return false;
	CopyPresenceText(record.userId, sizeof(record.userId), userId);
	CopyPresenceText(record.username, sizeof(record.username), username);
	if (const char* discriminator = JsonStringMember(user, "discriminator"))
	{
		CopyPresenceText(record.discriminator, sizeof(record.discriminator), discriminator);
	}
	if (const char* avatar = JsonStringMember(user, "avatar"))
	{
		CopyPresenceText(record.avatar, sizeof(record.avatar), avatar);
	}
	return true;
}

void OnRpcConnected(JsonDocument& readyMessage)
{
	{
		std::lock_guard<std::mutex> lock(handlerMutex);
		const PresenceHandlers given = queuedHandlers;
		ReplaceHandlers(&given, true);

		if (const rapidjson::Value* data = JsonObjectMember(readyMessage, "data"))
		{
			if (const rapidjson::Value* user = JsonObjectMember(*data, "user"))
			{
				PresenceUser record = connectedUser;
				if (ReadUser(*user, record)) connectedUser = record;
			}
		}
		wasJustConnected = true;
	}

	bool havePresence;
	{
		std::lock_guard<std::mutex> lock(presenceMutex);
		havePresence = queuedPresence.length != 0;
	}
	if (havePresence)
	{
		updatePresence = true;
		SignalIoActivity();
	}

	reconnectDelay.Reset();
}

void OnRpcDisconnected(int code, const char* message)
{
	{
		std::lock_guard<std::mutex> lock(handlerMutex);
		lastDisconnectErrorCode = code;
		if (message != nullptr) CopyPresenceText(lastDisconnectErrorMessage, sizeof(lastDisconnectErrorMessage), message);
		wasJustDisconnected = true;
	}
	UpdateReconnectTime();
}

void HandleMessage(const JsonDocument& message)
{
	const char* event = JsonStringMember(message, "evt");
	const char* messageNonce = JsonStringMember(message, "nonce");

	if (messageNonce != nullptr)
	{
		if (event == nullptr || strcmp(event, "ERROR") != 0) return;
		const rapidjson::Value* data = JsonObjectMember(message, "data");
		int code = 0;
		const char* text = nullptr;
		if (data != nullptr)
		{
			const auto codeMember = data->FindMember("code");
			if (codeMember != data->MemberEnd() && codeMember->value.IsInt()) code = codeMember->value.GetInt();
			text = JsonStringMember(*data, "message");
		}
		std::lock_guard<std::mutex> lock(handlerMutex);
		lastErrorCode = code;
		CopyPresenceText(lastErrorMessage, sizeof(lastErrorMessage), text);
		gotErrorMessage = true;
		return;
	}
	if (event == nullptr) return;

	const rapidjson::Value* data = JsonObjectMember(message, "data");
	if (data == nullptr) return;

	if (strcmp(event, "ACTIVITY_JOIN") == 0)
	{
		if (const char* secret = JsonStringMember(*data, "secret"))
		{
			std::lock_guard<std::mutex> lock(handlerMutex);
			CopyPresenceText(joinGameSecret, sizeof(joinGameSecret), secret);
			wasJoinGame = true;
		}
	}
	else if (strcmp(event, "ACTIVITY_SPECTATE") == 0)
	{
		if (const char* secret = JsonStringMember(*data, "secret"))
		{
			std::lock_guard<std::mutex> lock(handlerMutex);
			CopyPresenceText(spectateGameSecret, sizeof(spectateGameSecret), secret);
			wasSpectateGame = true;
		}
	}
	else if (strcmp(event, "ACTIVITY_JOIN_REQUEST") == 0)
	{
		const rapidjson::Value* user = JsonObjectMember(*data, "user");
		PresenceUser* slot = joinAskQueue.NextAdd();
		if (user == nullptr || slot == nullptr) return;
		PresenceUser record{};
		if (!ReadUser(*user, record)) return;
		*slot = record;
		joinAskQueue.CommitAdd();
	}
}

void WorkerThread()
{
	PresencePump();
	while (worker->keepRunning)
	{
		{
			std::unique_lock<std::mutex> lock(worker->mutex);
			worker->waitForIo.wait_for(lock, std::chrono::milliseconds(timings.idleWaitMs),
				[] { return worker->woken.load() || !worker->keepRunning; });
			worker->woken = false;
		}
		PresencePump();
	}
}

// Copy of the queued presence the worker sends; worker thread only.
QueuedMessage sendingPresence;

}

ReconnectDelay::ReconnectDelay(int64_t minimumMs, int64_t maximumMs, uint64_t seed)
	: minimum(minimumMs), maximum(maximumMs), current(minimumMs), generator(seed)
{
}

int64_t ReconnectDelay::Next()
{
	failures++;
	const int64_t grown = current + static_cast<int64_t>(static_cast<double>(current) * 2.0 * distribution(generator));
	current = grown < maximum ? grown : maximum;
	return current;
}

void ReconnectDelay::Reset()
{
	failures = 0;
	current = minimum;
}

void PresenceStart(const char* applicationId, const PresenceHandlers* givenHandlers, int autoRegister, const char* steamId)
{
	if (started) return;
	started = true;

	worker = new (std::nothrow) PresenceWorker;
	if (worker == nullptr) return;

	processId = GetProcessId();
	{
		std::lock_guard<std::mutex> lock(handlerMutex);
		queuedHandlers = givenHandlers != nullptr ? *givenHandlers : PresenceHandlers{};
		handlers = PresenceHandlers{};
	}

	if (timings.reconnectMinimumMs != requestedTimings.reconnectMinimumMs ||
		timings.reconnectMaximumMs != requestedTimings.reconnectMaximumMs)
	{
		reconnectDelay = ReconnectDelay(requestedTimings.reconnectMinimumMs, requestedTimings.reconnectMaximumMs,
			static_cast<uint64_t>(time(nullptr)));
	}
	timings = requestedTimings;

	// A new client starts without a waiting delay.
	reconnectDelay.Reset();
	nextConnect = WallClock::now();

	connection = RpcConnection::Create(applicationId);
	connection->onConnect = OnRpcConnected;
	connection->onDisconnect = OnRpcDisconnected;

	worker->keepRunning = true;
	worker->thread = std::thread(WorkerThread);
}

void PresenceSetTimings(const PresenceTimings& given)
{
	requestedTimings = given;
}

void PresenceShutdown()
{
	started = false;
	if (connection == nullptr)
	{
		delete worker;
		worker = nullptr;
		return;
	}

	// The worker goes first: it is the one that uses the connection.
	worker->keepRunning = false;
	worker->woken = false;
	WakeWorker();
	if (worker->thread.joinable()) worker->thread.join();
	delete worker;
	worker = nullptr;

	connection->onConnect = nullptr;
	connection->onDisconnect = nullptr;
	{
		std::lock_guard<std::mutex> lock(handlerMutex);
		handlers = PresenceHandlers{};
		queuedHandlers = PresenceHandlers{};
	}
	{
		std::lock_guard<std::mutex> lock(presenceMutex);
		queuedPresence.length = 0;
		sendQueue.Clear();
	}
	updatePresence = false;
	joinAskQueue.Clear();
	wasJustConnected = false;
	wasJustDisconnected = false;
	gotErrorMessage = false;
	wasJoinGame = false;
	wasSpectateGame = false;
	RpcConnection::Destroy(connection);
}

bool PresenceStarted()
{
	return started;
}

void PresenceSet(const DiscordRichPresence* presence)
{
	const int messageNonce = nonce++;
	char text[QueuedMessageSize];
	const size_t length = JsonWriteRichPresenceObj(text, sizeof(text), messageNonce, processId, presence);
	// A presence that does not fit leaves the one queued before it.
	if (length == 0) return;
	{
		std::lock_guard<std::mutex> lock(presenceMutex);
		memcpy(queuedPresence.buffer, text, length);
		queuedPresence.length = length;
	}
	updatePresence = true;
	SignalIoActivity();
}

void PresenceClear()
{
	PresenceSet(nullptr);
}

void PresenceReplyToJoin(const char* userId, int reply)
{
	if (connection == nullptr || !connection->IsOpen()) return;
	const int messageNonce = nonce++;
	bool queued;
	{
		std::lock_guard<std::mutex> lock(presenceMutex);
		queued = QueueCommand(
			[&](char* buffer, size_t size) { return JsonWriteJoinReply(buffer, size, userId, reply, messageNonce); });
	}
	if (queued) SignalIoActivity();
}

void PresenceSetHandlers(const PresenceHandlers* newHandlers)
{
	std::lock_guard<std::mutex> lock(handlerMutex);
	ReplaceHandlers(newHandlers, false);
}

void PresenceRunCallbacks()
{
	if (connection == nullptr) return;

	const bool wasDisconnected = wasJustDisconnected.exchange(false);
	const bool isConnected = connection->IsOpen();

	std::lock_guard<std::mutex> lock(handlerMutex);
	if (isConnected && wasDisconnected && handlers.onDisconnected != nullptr)
	{
		handlers.onDisconnected(lastDisconnectErrorCode, lastDisconnectErrorMessage);
	}
	if (wasJustConnected.exchange(false) && handlers.onReady != nullptr)
	{
		handlers.onReady(&connectedUser);
	}
	if (gotErrorMessage.exchange(false) && handlers.onError != nullptr)
	{
		handlers.onError(lastErrorCode, lastErrorMessage);
	}
	if (wasJoinGame.exchange(false) && handlers.onJoin != nullptr)
	{
		handlers.onJoin(joinGameSecret);
	}
	if (wasSpectateGame.exchange(false) && handlers.onSpectate != nullptr)
	{
		handlers.onSpectate(spectateGameSecret);
	}
	while (const PresenceUser* user = joinAskQueue.NextSend())
	{
		if (handlers.onJoinRequest != nullptr) handlers.onJoinRequest(user);
		joinAskQueue.CommitSend();
	}
	if (!isConnected && wasDisconnected && handlers.onDisconnected != nullptr)
	{
		handlers.onDisconnected(lastDisconnectErrorCode, lastDisconnectErrorMessage);
	}
}

void PresencePump()
{
	if (connection == nullptr) return;

	if (!connection->IsOpen())
	{
		if (WallClock::now() < nextConnect) return;
		UpdateReconnectTime();
		connection->Open();
		if (!connection->IsOpen()) return;
	}

	for (;;)
	{
		JsonDocument message;
		if (!connection->Read(message)) break;
		HandleMessage(message);
	}

	if (!connection->IsOpen()) return;

	if (updatePresence.exchange(false))
	{
		{
			std::lock_guard<std::mutex> lock(presenceMutex);
			sendingPresence.length = queuedPresence.length;
			memcpy(sendingPresence.buffer, queuedPresence.buffer, queuedPresence.length);
		}
		// The queued presence stays in place: a failed write leaves it for the
		// next connection, unless a newer one has replaced it by then.
		if (sendingPresence.length != 0 && !connection->Write(sendingPresence.buffer, sendingPresence.length))
		{
			updatePresence = true;
		}
	}

	while (QueuedMessage* command = sendQueue.NextSend())
	{
		connection->Write(command->buffer, command->length);
		sendQueue.CommitSend();
	}
}
