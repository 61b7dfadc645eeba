#pragma once
// The launcher's texts on Dear ImGui: the fonts at the five sizes the
// screens name, the record of what each frame drew (texts with their
// colours and places, read by the on-screen tests), plain texts, coloured
// mark-up wrapped word by word, and the bordered buttons.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "launcher/screens/screen_parts.h"
#include "shared/colored_text.h"
#include "views/appearance.h"

// The launcher's font ("PerfectDOSVGA437") drawn from the file the screens
// name, at 16, 20, 24, 28 and 34 pixels; ImGui's own font stands in when
// there is no file.
class LauncherFonts
{
public:
	static constexpr float sizes[] = {16, 20, 24, 28, 34};

	// Adds the fonts to the atlas of the current context.
	void load();
	// The font made for the size nearest above (or the largest).
	ImFont* at(float pixelSize) const;
	// The face of a screen font, at its size.
	ImFont* of(const Font& font) const { return at(float(font.pointSize)); }

private:
	ImFont* fonts[5] = {};
};

ImU32 ToImColor(const Color& color, float opacity = 1);
Color FromImColor(ImU32 color);

// What one frame drew, kept for whoever looks at the screen without pixels.
struct DrawnText
{
	std::string text;
	ImU32 color = 0;
	ImVec2 min;
	ImVec2 max;
	// A link's address, for the runs of one.
	std::string link;

	ImVec2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
};

struct FrameRecord
{
	std::vector<DrawnText> texts;

	// The text drawn exactly so that lies on top; nothing when none was.
	const DrawnText* find(std::string_view text) const;
	void clear() { texts.clear(); }
};

// The record the drawing writes to; one per window.
FrameRecord*& CurrentFrameRecord();

// Draws the text at the place in the font, records it and returns its size.
ImVec2 DrawTextAt(ImDrawList* list, ImFont* font, float size, ImVec2 place, ImU32 color, std::string_view text);

// A text as the next item of the current window, in its colour (the style's
// text colour without one) and font (fallback without one).
void ScreenTextItem(const ScreenText& text, ImFont* fallback, const LauncherFonts& fonts);
// The size the text takes.
ImVec2 MeasureText(ImFont* font, float size, std::string_view text);

// A bordered button: its content in the colour on a faint fill of the same
// colour with rounded corners; true when pressed. An empty label with a
// symbol draws the symbol alone.
bool BorderedButton(const char* id, const std::string& label, ImFont* font, ImU32 color,
	const char* symbol = nullptr, ImVec2 minimumSize = {0, 0});

// Coloured mark-up laid out at the available width: runs wrapped word by
// word, explicit line breaks kept, each run in its colour (uncoloured runs
// in the default colour, links in the link colour, underlined and
// clickable). Lines are centred when asked. Returns the link tapped.
struct ColoredTextStyle
{
	ImFont* font = nullptr;
	float size = 20;
	ImU32 defaultColor = IM_COL32(255, 255, 255, 255);
	float lineSpacing = 0;
	bool centred = false;
	float opacity = 1;
};
std::optional<std::string> ColoredTextItem(const ColoredText& text, const ColoredTextStyle& style, float width);
