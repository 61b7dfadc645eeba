#include "multiplayer/information_views.h"

#include <initializer_list>

namespace
{

std::string Paragraphs(std::initializer_list<const char*> paragraphs)
{
	std::string text;
	for (const char* paragraph : paragraphs)
	{
		if (!text.empty())
			text += "\n\n";
		text += paragraph;
	}
	return text;
}

InformationScreenContent Screen(const char* title, const std::string& text)
{
	InformationScreenContent shown{{title, std::nullopt, std::nullopt}, ColoredText::make(text),
		ColorFor(ColoredAttribute::Value::gray)};
	shown.text.font = Font::named(ColoredText::defaultFontName, 20);
	return shown;
}

}

const std::string OnlineMultiplayerPrivacyView::text = Paragraphs({
	"^[Privacy Policy for Online Multiplayer](colored: 'yellow')",
	"When playing in an online multiplayer session, you are joining a private network (VPN) using WireGuard.",
	"Only traffic for Mirel is sent to the private network. Your internet traffic is NOT sent to the private "
	"network.",
	"No personal information is sent to the private network.",
	"Information that only pertains to Mirel, such as local network IP address and game information, is sent to a "
	"server on the private network, and the information is used to coordinate and facilitate joining games hosted "
	"by others on the private WireGuard network.",
	"Information is NOT sent to a third party service, and is NOT stored remotely on a server.",
});

const std::string MultiplayerInstructionsView::text = Paragraphs({
	"^[You can either start a new game as a host, join an online multiplayer game using WireGuard, or join a game "
	"on local WiFi.](colored: 'orange')",
	"^[Hosting a New Game](colored: 'yellow')",
	"Enable ^[\"Start as Host\"](colored: 'white') and specify the number of players. You may optionally specify a "
	"map name and/or skill level as well. The game mode will be co-op unless Deathmatch is enabled.",
	"To host an online multiplayer, make sure you are connected to the WireGuard network (see below).",
	"Once a host starts the multiplayer game, the host will be discoverable by other devices running Mirel. ",
	"^[Join an Existing Game](colored: 'yellow')",
	"^[Online Multiplayer](colored: 'cyan')",
	"Online multiplayer games work by using a private VPN network using WireGuard.",
	"1. Install WireGuard's tools: the button \"Get WireGuard\" opens WireGuard's install page (on Debian and "
	"Ubuntu, the package \"wireguard-tools\").\n"
	"2. Download the WireGuard configuration using the \"Download WireGuard Configuration\" button.\n"
	"3. Copy the configuration file you just downloaded, \"Mirel-WireGuard-[YYYYMMDD].conf\", to a short name "
	"such as \"wg-mirel.conf\": WireGuard names the connection after the file, in at most 15 characters.\n"
	"4. Bring it up with \"sudo wg-quick up ./wg-mirel.conf\".\n"
	"5. Or import it in the desktop's network settings instead (\"nmcli connection import type wireguard file "
	"wg-mirel.conf\") and switch it on there. \n"
	"6. When you return to the Mirel Multiplayer section, you should see the connection status as \"Connected\" if "
	"you are successful.",
	"Hosted online multiplayer games will appear in the \"Online Multiplayer\" section. Click the \"Join\" button "
	"to join the multiplayer game.",
	"Note that if the host is using mod files, you must also have the same mod files to join the game. This is "
	"automatically checked for you.",
	"^[Local Network WiFi](colored: 'cyan')",
	"Wait for the host to start a multiplayer game, and the host's device name should appear in the \"Join\" "
	"section. Click the host to select it. The host information will also show the mods enabled, and you must "
	"^[select the same mods as the host or the game may not run correctly](colored: 'red').",
	"Press \"Done\" and select \"Launch Now without saving\"",
});

InformationScreenContent OnlineMultiplayerPrivacyView::content()
{
	return Screen(title, text);
}

InformationScreenContent MultiplayerInstructionsView::content()
{
	return Screen(title, text);
}
