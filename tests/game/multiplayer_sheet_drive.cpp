// The launcher's multiplayer sheet without its window, filled in as a
// player fills it, for the network test scripts: it writes the engine's
// command line that the launcher hands over, one word a line, after the
// launcher's own check of every word.
//   multiplayer_sheet_drive host <players> <map> <words file>
//       turns "Start as Host" on, types the player count and the map and
//       presses "Start Hosting"
//   multiplayer_sheet_drive join <service name> <words file>
//       browses the local network as the sheet does on screen, waits (at
//       most 60 s) until its list shows the named game as one that can be
//       chosen, chooses it and presses "Done". The game is seen once per
//       network protocol, and each sighting's resolution replaces its row:
//       the drive waits 3 s more, and every address the row held must be
//       one the engine can reach (IPv4), whichever sighting came last.
// The base game is freedoom2.wad in the player's Documents folder (under
// VELMOR_HOME). Status 1, with what the sheet showed, when the game never
// appears or the sheet gives no command line the launcher would start.

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/multiplayer_sheet.h"
#include "runloop/cancellable.h"
#include "runloop/run_loop.h"
#include "shared/launch_check.h"
#include "shared/launcher_view_model.h"
#include "support/linked_hooks.h"
#include "utility/user_paths.h"

namespace
{

constexpr int WaitingPasses = 600;
constexpr int SettlingPasses = 30;
constexpr double PassSeconds = 0.1;

int Fail(const std::string& reason)
{
	fprintf(stderr, "multiplayer sheet drive: %s\n", reason.c_str());
	return 1;
}

std::string RowsShown(const MultiplayerSheetView& sheet)
{
	std::string text;
	const MultiplayerSheetView::Content shown = sheet.content();
	if (const auto& local = shown.local)
	{
		for (const MultiplayerSheetView::LocalServiceRow& row : local->services)
			text += "\n  \"" + row.name.text + "\" at " + row.hostName.text + (row.choosable ? "" : " (not choosable)");
	}
	return text.empty() ? " none" : text;
}

}

int main(int argc, char** argv)
{
	InstallLinkedHooks();
	const bool host = argc == 5 && strcmp(argv[1], "host") == 0;
	const bool join = argc == 4 && strcmp(argv[1], "join") == 0;
	if (!host && !join)
	{
		fprintf(stderr, "usage: %s host <players> <map> <words file> | join <service name> <words file>\n", argv[0]);
		return 2;
	}
	const std::string wordsFile = argv[argc - 1];

	LauncherPaths paths;
	paths.documents = M_GetDocumentsPath().GetChars();
	while (paths.documents.size() > 1 && paths.documents.back() == '/')
		paths.documents.pop_back();
	LauncherViewModel model(paths);
	model.selectedIWAD.set(VelmorFile::decoded(paths.inDocuments("freedoom2.wad")));
	std::optional<std::vector<std::string>> launched;
	model.launchActionClosure = [&](const std::vector<std::string>& words) { launched = words; };

	MultiplayerSheetView sheet(model, [] {});
	sheet.appear();
	if (host)
	{
		sheet.setIsHost(true);
		sheet.editNumPlayers(argv[2]);
		sheet.editStartMap(argv[3]);
		sheet.pressStartHosting();
		if (!launched)
			return Fail("\"Start Hosting\" launched nothing");
	}
	else
	{
		const std::string name = argv[2];
		std::vector<std::string> addresses;
		const Cancellable watch = sheet.browser().discoveredServices.sink([&](const std::vector<DiscoveredService>& now) {
			for (const DiscoveredService& service : now)
			{
				if (service.name == name && !service.address.empty() &&
					std::find(addresses.begin(), addresses.end(), service.address) == addresses.end())
					addresses.push_back(service.address);
			}
		});
		const auto choosable = [&]() -> std::optional<std::string> {
			const MultiplayerSheetView::Content shown = sheet.content();
			for (const MultiplayerSheetView::LocalServiceRow& row : shown.local->services)
			{
				if (row.name.text == name && row.choosable)
					return row.id;
			}
			return std::nullopt;
		};
		for (int pass = 0; pass < WaitingPasses && !choosable(); pass++)
			RunLoop::main().runOnce(PassSeconds);
		for (int pass = 0; pass < SettlingPasses; pass++)
			RunLoop::main().runOnce(PassSeconds);
		const std::optional<std::string> chosen = choosable();
		if (!chosen)
			return Fail("the game \"" + name + "\" never became choosable; the local list showed:" + RowsShown(sheet));
		for (const std::string& address : addresses)
		{
			in_addr parsed;
			if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
				return Fail("the game \"" + name + "\" resolved to " + address + ", which the engine cannot reach");
		}
		sheet.chooseService(*chosen);
		printf("multiplayer sheet drive: chose \"%s\", hostname %s\n", name.c_str(), sheet.hostname.c_str());
		sheet.pressDone();
		if (!model.multiplayerConfig.get())
			return Fail("\"Done\" stored no network game for hostname \"" + sheet.hostname + "\"");
		launched = model.arguments();
	}
	sheet.disappear();

	const std::optional<MultiplayerConfig>& network = model.multiplayerConfig.get();
	if (auto refused = CheckLaunch(paths, *model.selectedIWAD.get(), model.selectedExternalFiles.get(), network))
		return Fail("the launch check refuses the selection: " + *refused);
	if (auto refused = CheckLaunchWords(paths, *launched))
		return Fail("the launch check refuses the words: " + *refused);
	std::ofstream out(wordsFile);
	for (const std::string& word : *launched)
		out << word << '\n';
	out.close();
	if (!out)
		return Fail("cannot write " + wordsFile);
	return 0;
}
