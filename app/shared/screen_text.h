#pragma once
// A text as a screen description names it for the drawing: its words, and
// its colour and font where they differ from the surroundings'. Shared by
// the launcher's screens and the multiplayer sheet, which sit on either side
// of the multiplayer layer.

#include <optional>
#include <string>

#include "views/appearance.h"

struct ScreenText
{
	std::string text;
	std::optional<Color> color;
	std::optional<Font> font;
	bool operator==(const ScreenText&) const = default;
};
