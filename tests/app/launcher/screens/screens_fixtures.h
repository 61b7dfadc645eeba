#pragma once
// What the screens' tests share: a view model over temporary Documents and
// bundle folders, its own store and a run loop on a fake clock, and a way to
// put game files in place.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shared/launcher_fixtures.h"
#include "launcher/sheet_routing.h"
#include "shared/launcher_view_model.h"

namespace screenstest
{

using Names = std::vector<std::string>;

struct ScreenFixture : launchertest::StoreFixture
{
	std::filesystem::path documents = folder.path() / "Documents";
	std::filesystem::path bundle = folder.path() / "Bundle";
	LauncherPaths paths{documents.string(), bundle.string()};
	LauncherViewModel viewModel{paths, defaults, loop};

	ScreenFixture()
	{
		std::filesystem::create_directories(documents);
		std::filesystem::create_directories(bundle);
	}
	~ScreenFixture() { HighlightManager::shared().nameToHighlight.set(std::nullopt); }

	std::string inDocuments(const std::string& name) const { return (documents / name).string(); }
	// A file in Documents, made there.
	VelmorFile put(const std::string& name, std::string_view text = "x") const
	{
		folder.write("Documents/" + name, text);
		return VelmorFile(inDocuments(name));
	}
	// A Documents file that is not there.
	VelmorFile named(const std::string& name) const { return VelmorFile::decoded(inDocuments(name)); }

	static Names namesOf(const std::vector<VelmorFile>& files)
	{
		Names names;
		for (const VelmorFile& file : files)
			names.emplace_back(file.fileName());
		return names;
	}
	static Names namesOf(const std::vector<LauncherConfig>& configs)
	{
		Names names;
		for (const LauncherConfig& config : configs)
			names.push_back(config.name);
		return names;
	}
	// The saved configuration of that name.
	std::optional<LauncherConfig> saved(const std::string& name) const
	{
		for (const LauncherConfig& config : viewModel.savedConfigs.get())
		{
			if (config.name == name)
				return config;
		}
		return std::nullopt;
	}
};

// A presenter's sheet state, as the main screen keeps it.
struct Presenter
{
	Observable<std::optional<ActiveSheet>> sheet{ActiveSheet::addLauncherConfig};
	PresentationChain chain()
	{
		return PresentationKey::defaultValue().extended(PresentationChain::SheetBinding::to(sheet));
	}
};

}
