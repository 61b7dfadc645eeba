#include "multiplayer/mod_file_checker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shared/lowercase.h"
#include "utility/user_paths.h"

namespace
{

std::optional<std::vector<std::string>> ListFolder(const std::string& folder, std::string& error)
{
	DIR* directory = opendir(folder.c_str());
	if (directory == nullptr)
	{
		error = "The folder " + folder + " could not be read: " + strerror(errno);
		return std::nullopt;
	}
	std::vector<std::string> names;
	while (const dirent* entry = readdir(directory))
	{
		const std::string_view name = entry->d_name;
		if (name != "." && name != "..")
			names.emplace_back(name);
	}
	closedir(directory);
	return names;
}

bool FileExists(const std::string& path)
{
	struct stat info = {};
	return stat(path.c_str(), &info) == 0;
}

std::string DocumentsFolder()
{
	std::string folder = M_GetDocumentsPath().GetChars();
	while (folder.size() > 1 && folder.back() == '/')
		folder.pop_back();
	return folder;
}

std::string StatusText(const std::optional<bool>& status)
{
	return status ? FlagText(*status) : "nil";
}

// The set's textual form: ["a.pk3", "b.wad"].
std::string DescribeNames(const std::set<std::string>& names)
{
	std::string text = "[";
	for (const std::string& name : names)
	{
		if (text.size() > 1)
			text += ", ";
		text += "\"" + name + "\"";
	}
	return text + "]";
}

}

const char* FlagText(bool flag)
{
	return flag ? "true" : "false";
}

bool IsCheckableFileName(std::string_view name)
{
	// NAME_MAX of the file systems the folder may sit on.
	if (name.empty() || name.size() > 255 || name == "." || name == "..")
		return false;
	for (const char character : name)
	{
		const auto byte = static_cast<unsigned char>(character);
		if (byte == '/' || byte < 0x20 || byte == 0x7F)
			return false;
	}
	return true;
}

std::optional<std::string> MatchingEntry(const std::vector<std::string>& entries, std::string_view name)
{
	const std::string wanted = Lowercased(name);
	for (const std::string& entry : entries)
	{
		if (Lowercased(entry) == wanted)
			return entry;
	}
	return std::nullopt;
}

ModFileChecker& ModFileChecker::shared()
{
	// Kept for the process's life: checks still running when the launcher
	// hands over must find it.
	static ModFileChecker* checker = [] {
		Environment environment;
		environment.documents = DocumentsFolder();
		environment.loop = &RunLoop::main();
		return new ModFileChecker(std::move(environment));
	}();
	return *checker;
}

ModFileChecker::ModFileChecker(Environment environment) : environment(std::move(environment))
{
	if (!this->environment.listFolder)
		this->environment.listFolder = ListFolder;
	if (!this->environment.fileExists)
		this->environment.fileExists = FileExists;
	worker = std::thread([this] { work(); });
}

ModFileChecker::~ModFileChecker()
{
	{
		std::lock_guard<std::mutex> guard(workLock);
		stopping = true;
	}
	workReady.notify_all();
	worker.join();
	*alive = false;
}

void ModFileChecker::log(const std::string& text) const
{
	// Names come from other devices: none may break the line in two.
	std::string line = text;
	for (char& character : line)
	{
		if (static_cast<unsigned char>(character) < 0x20 || character == 0x7F)
			character = '?';
	}
	std::lock_guard<std::mutex> guard(logLock);
	if (environment.log)
	{
		environment.log(line);
		return;
	}
	std::fputs((line + "\n").c_str(), stdout);
	std::fflush(stdout);
}

void ModFileChecker::postToMain(std::function<void()> task)
{
	std::shared_ptr<bool> living = alive;
	environment.loop->post([living, task = std::move(task)]() {
		if (*living)
			task();
	});
}

void ModFileChecker::checkGameFiles(const std::string& gameId, const std::string& iwadFilename,
	const std::vector<std::string>& mods)
{
	{
		std::lock_guard<std::mutex> guard(mapsLock);
		gameModsMap[gameId] = std::set<std::string>(mods.begin(), mods.end());
	}
	log("ModFileChecker: init states to nil");
	checkModExists(iwadFilename, gameId, true);
	updateGameStatus(gameId);
}

void ModFileChecker::checkModExists(const std::string& name, const std::optional<std::string>& gameId,
	bool isIWAD, Completion completion)
{
	enqueue(Check{name, gameId, isIWAD, std::move(completion)});
}

void ModFileChecker::enqueue(Check check)
{
	{
		std::lock_guard<std::mutex> guard(workLock);
		unanswered++;
	}
	collecting.push_back(std::move(check));
	if (handOverPosted)
		return;
	handOverPosted = true;
	// Every row of a rebuilt list asks in the same pass; the worker gets
	// them as one batch, which lists the folder once.
	postToMain([this] { handOver(); });
}

void ModFileChecker::handOver()
{
	handOverPosted = false;
	{
		std::lock_guard<std::mutex> guard(workLock);
		for (Check& check : collecting)
			queued.push_back(std::move(check));
	}
	collecting.clear();
	workReady.notify_one();
}

size_t ModFileChecker::pendingChecks() const
{
	std::lock_guard<std::mutex> guard(workLock);
	return unanswered;
}

void ModFileChecker::work()
{
	for (;;)
	{
		std::vector<Check> batch;
		{
			std::unique_lock<std::mutex> guard(workLock);
			workReady.wait(guard, [this] { return stopping || !queued.empty(); });
			if (stopping)
				return;
			batch.swap(queued);
		}
		runBatch(batch);
		std::lock_guard<std::mutex> guard(workLock);
		unanswered -= batch.size();
	}
}

void ModFileChecker::runBatch(std::vector<Check>& batch)
{
	std::optional<std::vector<std::string>> listing;
	std::string listingError;
	bool listed = false;
	for (Check& check : batch)
	{
		log(std::string("checkModExists: checking mod: ") + check.name + " isIWAD: " + FlagText(check.isIWAD));
		bool exists = false;
		if (check.isIWAD && check.gameId)
		{
			if (!listed)
			{
				listing = environment.listFolder(environment.documents, listingError);
				listed = true;
			}
			findBaseGame(check, listing, listingError);
		}
		else
			exists = checkAddOn(check);
		if (check.completion)
			postToMain([completion = std::move(check.completion), exists] { completion(exists); });
	}
}

void ModFileChecker::findBaseGame(const Check& check, const std::optional<std::vector<std::string>>& listing,
	const std::string& listingError)
{
	std::optional<std::string> path;
	if (!listing)
		log("Error searching directory: " + listingError);
	else if (IsCheckableFileName(check.name))
	{
		if (auto entry = MatchingEntry(*listing, check.name))
			path = environment.documents + "/" + *entry;
	}
	if (path)
		log("Found iWAD at " + *path);
	else
		log("Did not find iWAD and setting gameIWADStatus to nil");
	{
		std::lock_guard<std::mutex> guard(mapsLock);
		if (path)
			gameIWADStatusMap[*check.gameId] = *path;
		else
			gameIWADStatusMap.erase(*check.gameId);
		searchedGames.insert(*check.gameId);
	}
	// A game without add-ons has no later check to bring its state up to
	// date once its base game is known.
	updateGameStatus(*check.gameId);
}

bool ModFileChecker::checkAddOn(const Check& check)
{
	const bool exists =
		IsCheckableFileName(check.name) && environment.fileExists(environment.documents + "/" + check.name);
	log("checkModExists: " + check.name + " -> " + FlagText(exists));
	{
		std::lock_guard<std::mutex> guard(mapsLock);
		modStatusMap[check.name] = exists;
	}
	if (check.gameId && !check.isIWAD)
	{
		if (exists)
			updateGameStatus(*check.gameId);
		else
		{
			const std::string gameId = *check.gameId;
			postToMain([this, gameId] { updateGameStatusAfterModCheck(gameId); });
		}
	}
	return exists;
}

std::optional<bool> ModFileChecker::availability(const std::string& gameId)
{
	bool allChecked = true;
	bool allAvailable = true;
	bool baseGameKnown = false;
	bool searched = false;
	std::set<std::string> mods;
	{
		std::lock_guard<std::mutex> guard(mapsLock);
		if (auto found = gameModsMap.find(gameId); found != gameModsMap.end())
			mods = found->second;
		for (const std::string& mod : mods)
		{
			const auto status = modStatusMap.find(mod);
			if (status == modStatusMap.end())
				allChecked = false;
			else if (!status->second)
				allAvailable = false;
		}
		baseGameKnown = gameIWADStatusMap.count(gameId) != 0;
		searched = searchedGames.count(gameId) != 0;
	}
	if (mods.size() > LargestModCount)
		allAvailable = false;
	if (!baseGameKnown)
	{
		log("updateGameStatus: gameIWADStatus is nil and allAvailable is set to false, gameId=" + gameId);
		// Unknown until the first search for it has ended.
		if (searched)
			allAvailable = false;
		else
			allChecked = false;
	}
	log("updateGameStatus: gameId=" + gameId + ", allChecked=" + FlagText(allChecked) + ", allAvailable=" +
		FlagText(allAvailable) + ", mods=" + DescribeNames(mods));
	if (!allAvailable)
		return false;
	if (!allChecked)
		return std::nullopt;
	return true;
}

void ModFileChecker::updateGameStatus(const std::string& gameId)
{
	const std::optional<bool> available = availability(gameId);
	postToMain([this, gameId, available] {
		log("updateGameStatus: Setting gameStatus to " + StatusText(available) + " for " + gameId);
		{
			std::lock_guard<std::mutex> guard(mapsLock);
			gameStatusMap[gameId] = available;
		}
		gameStatusPublisher.send(GameStatusChange{gameId, available});
	});
}

void ModFileChecker::updateGameStatusAfterModCheck(const std::string& gameId)
{
	{
		std::lock_guard<std::mutex> guard(mapsLock);
		auto& status = gameStatusMap[gameId];
		if (status == false)
			return;
		status = false;
	}
	log("updateGameStatusAfterModCheck: Setting gameStatus to false for " + gameId);
	gameStatusPublisher.send(GameStatusChange{gameId, false});
}

std::optional<bool> ModFileChecker::gameStatus(const std::string& gameId) const
{
	std::lock_guard<std::mutex> guard(mapsLock);
	const auto found = gameStatusMap.find(gameId);
	return found == gameStatusMap.end() ? std::nullopt : found->second;
}

std::optional<std::string> ModFileChecker::gameIWADStatus(const std::string& gameId) const
{
	std::lock_guard<std::mutex> guard(mapsLock);
	const auto found = gameIWADStatusMap.find(gameId);
	if (found == gameIWADStatusMap.end())
		return std::nullopt;
	return found->second;
}

std::optional<bool> ModFileChecker::modStatus(const std::string& name) const
{
	std::lock_guard<std::mutex> guard(mapsLock);
	const auto found = modStatusMap.find(name);
	if (found == modStatusMap.end())
		return std::nullopt;
	return found->second;
}
