#pragma once
// The system symbols the screens name, drawn as small line glyphs: "plus",
// "gear", "trash", "pencil", "magnifyingglass", "ellipsis.circle",
// "checkmark", the arrows of the sort menu, the circles of the icon tiles
// and the toast, and the chevrons, figures and download arrows of the
// multiplayer sheet.

#include <string_view>

#include <imgui.h>

// Draws the symbol centred at the place, size pixels across; false for a
// name it does not know, which draws nothing.
bool DrawSymbol(ImDrawList* list, std::string_view name, ImVec2 centre, float size, ImU32 color);
