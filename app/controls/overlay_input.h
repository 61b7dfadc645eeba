#pragma once
// The engine's input adapter as the touch overlay reaches it. The controls
// sit below the engine, so the engine's side installs its adapter here at
// start-up (src/main/application.cpp); until it does, and in programs
// without the engine, there is none and the overlay's responses that would
// post input do nothing at all.

#include <cstdint>

#include "platform/input_adapter.h"

class OverlayInput
{
public:
	virtual ~OverlayInput() = default;

	// The engine key a control posts; 0 when it posts none (the D-pad, an
	// unknown value).
	virtual int keyForControl(int64_t control) const = 0;
	virtual void handleGameControl(int64_t control, bool pressed) = 0;
	virtual void handleOverlayDPad(DPadDirection direction) = 0;
	// Directions 0 to 3: up, down, left, right.
	virtual void handleLeftThumbstickDirectionalInput(int direction, bool pressed) = 0;
	// A named button over the game; "MENU" is Escape, other names post
	// nothing.
	virtual void handleOverlayButtonName(const char* name, bool pressed) = 0;
};

OverlayInput* SharedOverlayInput();
void SetOverlayInput(OverlayInput* input);
