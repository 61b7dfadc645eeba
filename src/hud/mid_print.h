#pragma once
// Centred messages over the view.

class FFont;

// Shows text centred on the screen in font (null: the default font).
void C_MidPrint(FFont* font, const char* text, bool bold = false);
