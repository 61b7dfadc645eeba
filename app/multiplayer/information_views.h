#pragma once
// The two read-only texts of the multiplayer sheet: what online play sends
// over the VPN, and how to host and join. Each is one form section with a
// title over its coloured text in the launcher's font, gray where no colour
// is named.

#include <string>

#include "shared/colored_text.h"
#include "shared/screen_text.h"

struct InformationScreenContent
{
	// The section's header.
	ScreenText title;
	ColoredText text;
	// Of every run without a colour of its own.
	Color foreground;
	double lineSpacing = 4;
};

struct OnlineMultiplayerPrivacyView
{
	static constexpr const char* title = "Online Multiplayer Privacy";
	static const std::string text;
	static InformationScreenContent content();
};

struct MultiplayerInstructionsView
{
	static constexpr const char* title = "Multiplayer Setup Instructions";
	static const std::string text;
	static InformationScreenContent content();
};
