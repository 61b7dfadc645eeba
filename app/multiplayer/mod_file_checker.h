#pragma once
// Whether the files a registry game needs are in the Documents folder: its
// base game, found by whole name without regard to case at the top of the
// folder, and its add-ons, each by its exact name. The answer per game is
// published on the main thread.
//
// A game counts as available only once its base game was found and every
// add-on has been checked and exists; while anything is unchecked its state
// is unknown, and one missing file makes it unavailable. Names come from
// other devices: a name that could leave the folder or is not a plain name
// (empty, "." or "..", with "/", NUL or a control character, over 255 bytes)
// is missing without any path being formed, and a game that announces more
// than 64 add-ons is unavailable.
//
// The maps sit behind one mutex, held only to read or write them. The file
// checks run on one background worker, which takes every request of one pass
// of the main run loop together and lists the folder at most once for them.
// Published states, the log and the completions of checks reach the main run
// loop through its queue.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runloop/observable.h"
#include "runloop/run_loop.h"

struct GameStatusChange
{
	std::string gameId;
	// None: a file is not checked yet.
	std::optional<bool> available;

	bool operator==(const GameStatusChange&) const = default;
};

// A name that stays a plain file name directly in the folder it is looked
// up in; see above.
bool IsCheckableFileName(std::string_view name);

// The entry of the listing whose name equals the name without regard to
// (ASCII) case, extension included; the first in listing order.
std::optional<std::string> MatchingEntry(const std::vector<std::string>& entries, std::string_view name);

class ModFileChecker
{
public:
	using Log = std::function<void(const std::string&)>;
	using Completion = std::function<void(bool exists)>;

	struct Environment
	{
		// Without a trailing slash.
		std::string documents;
		RunLoop* loop = nullptr;
		// The names directly in a folder, or nothing with the reason.
		std::function<std::optional<std::vector<std::string>>(const std::string& folder, std::string& error)>
			listFolder;
		// Whether anything exists at the path (the file system's own rule
		// for case).
		std::function<bool(const std::string& path)> fileExists;
		// One line, without its line break; standard output when empty.
		// Called from the worker and the main thread, never at once.
		Log log;
	};

	static constexpr size_t LargestModCount = 64;

	// Over the Documents folder, the main run loop and the file system;
	// made on first use and kept for the life of the process.
	static ModFileChecker& shared();

	explicit ModFileChecker(Environment environment);
	~ModFileChecker();
	ModFileChecker(const ModFileChecker&) = delete;
	ModFileChecker& operator=(const ModFileChecker&) = delete;

	// Records the game's add-ons, starts the search for its base game and
	// publishes its state at once. Main thread.
	void checkGameFiles(const std::string& gameId, const std::string& iwadFilename,
		const std::vector<std::string>& mods);
	// Checks one file on the worker: for an add-on whether it exists (and
	// the game's state follows); for a base game of a game, where it is. The
	// completion gets the answer on the main run loop (false for a base
	// game). Main thread.
	void checkModExists(const std::string& name, const std::optional<std::string>& gameId, bool isIWAD,
		Completion completion = {});
	// Works the game's state out of the maps and publishes it on the main
	// run loop. Any thread.
	void updateGameStatus(const std::string& gameId);
	// A missing add-on: the game is unavailable, said once. Main thread.
	void updateGameStatusAfterModCheck(const std::string& gameId);

	// The last state published for the game; none while nothing was or
	// while a file is unchecked.
	std::optional<bool> gameStatus(const std::string& gameId) const;
	// Where the game's base game was found; none when it was not.
	std::optional<std::string> gameIWADStatus(const std::string& gameId) const;
	std::optional<bool> modStatus(const std::string& name) const;
	// Every state stored in gameStatus, on the main thread.
	Subject<GameStatusChange> gameStatusPublisher;

	// Requests given to the worker and not answered yet.
	size_t pendingChecks() const;
	const std::string& documentsFolder() const { return environment.documents; }

private:
	struct Check
	{
		std::string name;
		std::optional<std::string> gameId;
		bool isIWAD = false;
		Completion completion;
	};

	void enqueue(Check check);
	void handOver();
	void work();
	void runBatch(std::vector<Check>& batch);
	bool checkAddOn(const Check& check);
	void findBaseGame(const Check& check, const std::optional<std::vector<std::string>>& listing,
		const std::string& listingError);
	std::optional<bool> availability(const std::string& gameId);
	void postToMain(std::function<void()> task);
	void log(const std::string& line) const;

	Environment environment;

	// The maps: the add-ons' last results, shared by every game; each game's
	// add-on names; the state last published; where each game's base game
	// was found; the games whose base-game search has ended at least once.
	mutable std::mutex mapsLock;
	std::map<std::string, bool> modStatusMap;
	std::map<std::string, std::set<std::string>> gameModsMap;
	std::map<std::string, std::optional<bool>> gameStatusMap;
	std::map<std::string, std::string> gameIWADStatusMap;
	std::set<std::string> searchedGames;

	// Requests of the current main-loop pass, handed to the worker together.
	std::vector<Check> collecting;
	bool handOverPosted = false;

	mutable std::mutex workLock;
	std::condition_variable workReady;
	std::vector<Check> queued;
	size_t unanswered = 0;
	bool stopping = false;

	mutable std::mutex logLock;
	// Tasks posted to the main loop do nothing once the checker is gone.
	std::shared_ptr<bool> alive = std::make_shared<bool>(true);
	std::thread worker;
};

// "true" or "false".
const char* FlagText(bool flag);
