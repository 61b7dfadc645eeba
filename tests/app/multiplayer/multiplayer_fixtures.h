#pragma once
// What the discovery tests share: a launcher view model over a temporary
// store, fakes of the two discovery services that record what they are
// asked and report what the test tells them, and the lines said meanwhile.

#include <dirent.h>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

#include "app/shared/launcher_fixtures.h"
#include "multiplayer/service_discovery.h"
#include "shared/launcher_view_model.h"

namespace multiplayertest
{

class FakeAnnouncer final : public ServiceAnnouncer
{
public:
	struct Record
	{
		AnnouncementRequest request;
		bool live = true;
	};

	void announce(const AnnouncementRequest& request, Listener& newListener) override
	{
		records.push_back(Record{request, true});
		listener = &newListener;
	}
	void withdraw() override
	{
		if (!records.empty())
			records.back().live = false;
	}
	bool isAnnouncing() const override { return !records.empty() && records.back().live; }

	size_t liveCount() const
	{
		size_t count = 0;
		for (const Record& record : records)
			count += record.live ? 1 : 0;
		return count;
	}

	std::vector<Record> records;
	Listener* listener = nullptr;
};

class FakeBrowseSource final : public ServiceBrowseSource
{
public:
	void search(const std::string& type, const std::string& domain, Listener& newListener) override
	{
		searches.push_back(type + " in " + domain);
		listener = &newListener;
	}
	void stop() override
	{
		stops++;
		resolving.clear();
	}
	void resolve(const ServiceInstance& instance) override { resolving.push_back(instance); }
	void stopResolving(const ServiceInstance& instance) override { std::erase(resolving, instance); }

	std::vector<std::string> searches;
	std::vector<ServiceInstance> resolving;
	int stops = 0;
	Listener* listener = nullptr;
};

// A view model with a Documents folder and a selection made of names.
struct SelectionFixture : launchertest::StoreFixture
{
	LauncherPaths paths{(folder.path() / "Documents").string(), (folder.path() / "bundle").string()};
	LauncherViewModel model{paths, defaults, loop};

	void select(std::optional<std::string> base, const std::vector<std::string>& addOns)
	{
		model.selectedIWAD.set(base ? std::optional(VelmorFile::decoded(paths.inDocuments(*base))) : std::nullopt);
		std::vector<VelmorFile> files;
		for (const std::string& name : addOns)
			files.push_back(VelmorFile::decoded(paths.inDocuments(name)));
		model.selectedExternalFiles.set(files);
	}
};

// The sockets of this process that listen on TCP port 5029, from the
// kernel's tables and the process's descriptors.
inline size_t ListenersOn5029()
{
	std::set<std::string> ownSockets;
	if (DIR* descriptors = opendir("/proc/self/fd"))
	{
		while (dirent* entry = readdir(descriptors))
		{
			char target[64] = {};
			const std::string link = std::string("/proc/self/fd/") + entry->d_name;
			const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
			const std::string text(target, size > 0 ? size_t(size) : 0);
			if (text.starts_with("socket:["))
				ownSockets.insert(text.substr(8, text.size() - 9));
		}
		closedir(descriptors);
	}
	size_t count = 0;
	for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"})
	{
		std::ifstream lines(table);
		std::string line;
		std::getline(lines, line);
		while (std::getline(lines, line))
		{
			std::istringstream fields(line);
			std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
			fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
			// Port 5029 is 13A5; state 0A is LISTEN.
			if (local.ends_with(":13A5") && state == "0A" && ownSockets.count(inode) != 0)
				count++;
		}
	}
	return count;
}

inline std::string Text(const TXTRecordData& data)
{
	return std::string(data.begin(), data.end());
}

}
