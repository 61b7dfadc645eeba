#pragma once
// What the discovery tests share: a launcher view model over a temporary
// store, fakes of the two discovery services that record what they are
// asked and report what the test tells them, and the lines said meanwhile.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/launcher/launcher_fixtures.h"
#include "launcher/launcher_view_model.h"
#include "multiplayer/service_discovery.h"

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

inline std::string Text(const TXTRecordData& data)
{
	return std::string(data.begin(), data.end());
}

}
