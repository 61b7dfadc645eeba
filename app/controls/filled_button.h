#pragma once
// The screens' filled buttons and text blocks, sized as the device sizes
// them to their content. The tree measures no text: the application's font
// is a fixed-pitch one whose glyphs advance 0.6 of the point size, and a
// line is 1.2 of it, which is what these sizes assume.

#include <memory>
#include <string>

#include "views/button.h"
#include "views/label.h"

struct ContentInsets
{
	double top = 0;
	double leading = 0;
	double bottom = 0;
	double trailing = 0;
};

inline constexpr const char* ScreenFontName = "PerfectDOSVGA437";

// Width and height of text in the font, the longest line and all lines.
Size TextSize(const std::string& text, const Font& font);

// A filled button with a title, its frame's size that of the title and the
// insets; the origin is the caller's.
std::shared_ptr<Button> MakeFilledButton(
	const std::string& title, const Font& font, const Color& foreground, const Color& background, ContentInsets insets);
// A filled button with a system symbol of 20 points and padding beside it.
std::shared_ptr<Button> MakeFilledSymbolButton(const std::string& symbol, const Color& foreground,
	const Color& background, ContentInsets insets, double imagePadding = 0);

// A label of one or more lines, its frame's size that of its text.
std::shared_ptr<Label> MakeTextBlock(const std::string& text, const Font& font, TextAlignment alignment);

inline constexpr Color DarkGrayColor{1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
inline constexpr Color SystemRedColor{1, 59.0 / 255, 48.0 / 255, 1};
inline constexpr Color SystemGreenColor{52.0 / 255, 199.0 / 255, 89.0 / 255, 1};
inline constexpr Color SystemBlueColor{0, 122.0 / 255, 1, 1};
inline constexpr Color SystemCyanColor{50.0 / 255, 173.0 / 255, 230.0 / 255, 1};
inline constexpr Color SystemOrangeColor{1, 149.0 / 255, 0, 1};
