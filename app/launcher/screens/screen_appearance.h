#pragma once
// The application-wide look that a screen sets for every control of a kind
// when it is built: the title font of the navigation bars and the title
// font of the segmented controls. The drawing reads it; later settings
// replace earlier ones.

#include <optional>
#include <string>

#include "views/appearance.h"

struct ScreenAppearance
{
	std::optional<Font> navigationBarTitleFont;
	std::optional<Font> segmentedControlTitleFont;

	// The process's one appearance, made on first use.
	static ScreenAppearance& shared();
};

// The file the launcher's font "PerfectDOSVGA437" is drawn from: Debian's
// unifont, else DejaVu Sans Mono; nothing when neither is installed, and
// the drawing then keeps its own built-in font.
std::optional<std::string> LauncherFontFile();
