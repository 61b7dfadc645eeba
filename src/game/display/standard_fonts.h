#pragma once
// The game's standard fonts, chosen from what its data provides.

// Fills SmallFont ... IntermissionFont; ends the start-up when not even a
// console font can be had.
void InitDoomFonts();
