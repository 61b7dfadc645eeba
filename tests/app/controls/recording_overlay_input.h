#pragma once
// The engine's adapter as the overlay's tests see it: every call recorded,
// installed for the life of the object.

#include <string>
#include <vector>

#include "controls/overlay_input.h"

class RecordingOverlayInput final : public OverlayInput
{
public:
	RecordingOverlayInput() { SetOverlayInput(this); }
	~RecordingOverlayInput() override { SetOverlayInput(nullptr); }

	// Buttons post key 1000 + control; the D-pad and unknown values none.
	int keyForControl(int64_t control) const override
	{
		return control >= 0 && control <= GamepadControlLastKnown && control != GamepadControlDPad ? int(1000 + control)
																									: 0;
	}
	void handleGameControl(int64_t control, bool pressed) override
	{
		calls.push_back((pressed ? "down " : "up ") + std::to_string(control));
	}
	void handleOverlayDPad(DPadDirection direction) override { calls.push_back("dpad " + std::to_string(direction)); }
	void handleLeftThumbstickDirectionalInput(int direction, bool pressed) override
	{
		calls.push_back((pressed ? "stick down " : "stick up ") + std::to_string(direction));
	}
	void handleOverlayButtonName(const char* name, bool pressed) override
	{
		calls.push_back(std::string(pressed ? "button down " : "button up ") + name);
	}

	std::vector<std::string> calls;
};
