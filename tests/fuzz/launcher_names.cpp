// Names from outside that the launcher turns into engine words, on any
// bytes. The first byte picks the way in (its value modulo 4), the rest is:
//  0 a registry reply, each of its games made into the online section's row
//    (its add-on lists) and its host into the join words;
//  1 words cut at zero bytes, given to the launch check one by one and as a
//    command line;
//  2 file names cut at zero bytes, made as files of a scratch Documents
//    folder that the launcher's folder scan then lists and places;
//  3 the services file, kept private (mode 0600) when the first byte is
//    below 128, else readable by all.
// A word the launcher makes from what it accepted must pass the check that
// the hand-off to the engine runs.

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/file_manager.h"
#include "settings/service_settings.h"
#include "shared/file_placement.h"
#include "shared/launch_check.h"
#include "shared/launcher_paths.h"
#include "shared/multiplayer_config.h"
#include "shared/velmor_file.h"
#include "multiplayer/registered_game.h"
#include "multiplayer/registry_game_row.h"
#include "fuzz/fuzz_support.h"

namespace
{
void LauncherNamesCheck(bool held)
{
	if (!held) abort();
}

std::vector<std::string> LauncherNamesPieces(std::string_view text)
{
	std::vector<std::string> pieces;
	size_t start = 0;
	while (start <= text.size())
	{
		size_t end = text.find('\0', start);
		if (end == std::string_view::npos) end = text.size();
		pieces.emplace_back(text.substr(start, end - start));
		start = end + 1;
	}
	return pieces;
}

const LauncherPaths& LauncherNamesPaths()
{
	static const LauncherPaths paths = [] {
		LauncherPaths made{(fuzzsupport::ScratchFolder() / "Documents").string(),
			(fuzzsupport::ScratchFolder() / "Bundle").string()};
		std::filesystem::create_directories(made.bundle);
		return made;
	}();
	return paths;
}

// The engine words of a launch as the view model makes them.
std::vector<std::string> LauncherNamesWords(const VelmorFile& base, const std::vector<VelmorFile>& addOns,
	const std::optional<MultiplayerConfig>& multiplayer)
{
	std::vector<std::string> words = {"-iwad", PathWord(base.fullPath())};
	if (!addOns.empty())
	{
		words.push_back("-file");
		for (const VelmorFile& addOn : addOns)
			words.push_back(PathWord(addOn.fullPath()));
	}
	if (multiplayer)
	{
		const auto network = multiplayer->engineArguments();
		words.insert(words.end(), network.begin(), network.end());
	}
	words.insert(words.end(),
		{"+use_joystick", "1", "+logfile", PathWord(LauncherNamesPaths().inDocuments("logfile.txt"))});
	return words;
}

// A launch the first check lets through passes the hand-off's check too.
void LauncherNamesLaunch(const VelmorFile& base, const std::vector<VelmorFile>& addOns,
	const std::optional<MultiplayerConfig>& multiplayer)
{
	if (CheckLaunch(LauncherNamesPaths(), base, addOns, multiplayer)) return;
	LauncherNamesCheck(!CheckLaunchWords(LauncherNamesPaths(), LauncherNamesWords(base, addOns, multiplayer)));
}

void LauncherNamesHost(std::string_view host)
{
	const auto word = JoinWordForHost(host);
	if (!word) return;
	LauncherNamesCheck(!word->empty() && word->front() != '-' && word->front() != '+' && word->front() != '@');
	LauncherNamesCheck(!CheckJoinAddress(*word));
	LauncherNamesLaunch(VelmorFile::decoded(LauncherNamesPaths().inDocuments("base.wad")), {},
		MultiplayerConfig::player(*word));
}

void RegistryRows(std::string_view body)
{
	const DiscoverReply reply = DecodeDiscoverReply(body);
	for (const RegisteredGame& game : reply.games)
	{
		game.description();
		if (!RegistryGameRow::isShown(game)) continue;
		RegistryGameRow row(game, [](const RegisteredGame&, const std::vector<std::string>&) {});
		const RegistryGameRow::Content content = row.content();
		for (const std::string& mod : row.mods())
			LauncherNamesCheck(!mod.empty() && mod.find(',') == std::string::npos);
		LauncherNamesCheck(content.mods.empty() == row.mods().empty());
		LauncherNamesHost(game.ip_address);
	}
	DescribeGames(reply.games);
}

void LaunchWords(std::string_view text)
{
	const std::vector<std::string> words = LauncherNamesPieces(text);
	CheckLaunchWords(LauncherNamesPaths(), words);
	for (const std::string& word : words)
	{
		CheckJoinAddress(word);
		CheckMapName(word);
		CheckSkillLevel(word);
		parseModList(word);
		ShownModList(word);
		const std::string path = PathWord(word);
		LauncherNamesCheck(path.empty() || (path.front() != '-' && path.front() != '+' && path.front() != '@'));
		LauncherNamesHost(word);
	}
	if (words.size() >= 3)
	{
		MultiplayerConfig::Host host;
		host.numPlayers = int64_t(words[0].size());
		host.isDeathmatch = words[0].size() % 2 == 1;
		host.mapName = words[1];
		host.skillLevel = words[2];
		const MultiplayerConfig config{host};
		LauncherNamesLaunch(VelmorFile::decoded(LauncherNamesPaths().inDocuments("base.wad")), {}, config);
	}
}

void FolderScan(std::string_view text)
{
	const LauncherPaths& paths = LauncherNamesPaths();
	std::error_code ignored;
	std::filesystem::remove_all(paths.documents, ignored);
	std::filesystem::create_directories(paths.documents);
	size_t made = 0;
	for (const std::string& name : LauncherNamesPieces(text))
	{
		// Names the file system can hold, a few a run.
		if (!IsPlainFileName(name) || name.size() > 200 || made == 8) continue;
		if (FILE* file = fopen(paths.inDocuments(name).c_str(), "wb"))
		{
			fclose(file);
			made++;
		}
	}
	const auto names = ContentsOfDirectory(paths.documents);
	if (!names) return;
	std::vector<VelmorFile> baseGames;
	std::vector<VelmorFile> addOns;
	for (const std::string& name : *names)
	{
		const Placement placement = PlaceDocumentsEntry(name);
		PlaceBundleEntry(name);
		if (!placement.placed()) continue;
		VelmorFile file(paths.inDocuments(name));
		file.displayName();
		LauncherNamesCheck(file.fileName() == name);
		if (placement.baseGame) baseGames.push_back(file);
		if (placement.addOn) addOns.push_back(file);
	}
	for (const VelmorFile& base : baseGames)
		LauncherNamesLaunch(base, addOns, std::nullopt);
}
void ServicesFile(std::string_view text, bool privateFile)
{
	const std::string path = fuzzsupport::WriteScratch("mirel-services.ini", text.data(), text.size());
	chmod(path.c_str(), privateFile ? 0600 : 0644);
	const ServiceSettings settings = ServiceSettings::load(path);
	// The credentials count only in a file no one else may read.
	LauncherNamesCheck(privateFile || (settings.vpnConfigUsername.empty() && settings.vpnConfigPassword.empty()));
	for (const std::string* value : {&settings.registryBaseURL, &settings.vpnConfigURL, &settings.statusURL,
			 &settings.deviceName, &settings.vpnConfigPassword})
		LauncherNamesCheck(value->find('\n') == std::string::npos);
	for (const std::string& pattern : settings.vpnInterfacePatterns)
		LauncherNamesCheck(pattern.find(',') == std::string::npos);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool quiet = [] {
		fuzzsupport::QuietPrints();
#ifdef VELMOR_FUZZ_CAMPAIGN
		// The services file's reader reports on standard output.
		if (freopen("/dev/null", "w", stdout) == nullptr) abort();
#endif
		return true;
	}();
	(void)quiet;
	if (size < 1) return 0;
	const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
	switch (data[0] % 4)
	{
	case 0: RegistryRows(rest); break;
	case 1: LaunchWords(rest); break;
	case 2: FolderScan(rest); break;
	case 3: ServicesFile(rest, data[0] < 128); break;
	}
	return 0;
}
