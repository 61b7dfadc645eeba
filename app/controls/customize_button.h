#pragma once
// The small pulsing buttons a control shows in the layout editor: a palette
// to colour it and, on buttons, one to cycle its size.

#include <memory>

#include "views/button.h"

// A square button of the given side showing the image, hidden, with an
// endless pulse under the key "pulse": scale 0.8 to 1.3 and back, 0.5 s
// each way.
std::shared_ptr<Button> MakeCustomizeButton(const Image& image, double side);
