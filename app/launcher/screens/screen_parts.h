#pragma once
// What the launcher's screens share in their descriptions: the standard
// colours they name, the launcher's font, the system alert with one "OK"
// button and a text with its colour and font.

#include <optional>
#include <string>

#include "shared/colored_text.h"
#include "shared/screen_text.h"
#include "views/appearance.h"

namespace screen
{

Color red();
Color orange();
Color yellow();
Color green();
Color cyan();
Color blue();
Color purple();
Color gray();
Color white();
// The dark grey of unselected tabs and chips.
Color darkChip();

// "PerfectDOSVGA437" at the size.
Font launcherFont(double pointSize = ColoredText::defaultFontSize);

}

// A system alert with a title, no message and one "OK" button in the cancel
// role that only closes it.
struct ScreenAlert
{
	std::string title;
	std::string buttonLabel = "OK";
	bool operator==(const ScreenAlert&) const = default;
};

inline constexpr const char* CannotLaunchTitle = "Cannot launch: Missing or Invalid Files in Launch Configuration";


struct CategoryColor;
Color ScreenColor(const CategoryColor& color);
