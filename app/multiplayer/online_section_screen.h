#pragma once
// What the online section shows, for the drawing: the header with its
// connection status, and either the one "not available" text or the VPN
// explanation, the privacy link, the two buttons, the download's error, and
// the list area with one card per registry game row.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/online_section.h"
#include "multiplayer/registry_game_row.h"
#include "shared/screen_text.h"

// A button of the section: a system symbol and a text, white on its colour.
struct SectionButton
{
	Image symbol;
	ScreenText text;
	Color background;
	// Of the main screen's width.
	double maximumWidthFraction = 0.65;
};

struct OnlineSectionContent
{
	static constexpr const char* privacyLinkText = "View Privacy Policy";
	static constexpr const char* appStoreText = "Get WireGuard";
	static constexpr const char* downloadText = "Download WireGuard Configuration";
	static constexpr const char* gamesHeadingText = "Available Games";

	SectionHeader header;
	// The status dot's colour, the same as the status text's.
	Color statusColor;
	bool available = false;
	// While online play is not offered: the one text of the section.
	std::optional<ScreenText> unavailableText;

	// While it is offered, top to bottom.
	ScreenText explanation;
	ScreenText privacyLink;
	SectionButton appStoreButton;
	SectionButton downloadButton;
	// Red caption text under the download button.
	std::optional<ScreenText> error;
	// The configuration just saved, offered to the user.
	std::optional<std::string> savedConfiguration;
	ScreenText gamesHeading;
	// The connect prompt or "No VPN games found"; none while games show.
	std::optional<ScreenText> listText;
	std::vector<RegistryGameRow::Content> games;
};

OnlineSectionContent DescribeOnlineSection(const OnlineMultiplayerSection& section,
	const std::vector<std::unique_ptr<RegistryGameRow>>& rows);
