#pragma once
// The view for a control of a button layout.

#include <memory>

#include "controls/alignment_guides.h"
#include "platform/input_adapter.h"

// A DPadView, uncoloured, for the D-pad (12); a GamepadButtonView in mode
// normal for any other value. Either is laid out by constraints (not placed
// by frame), carries the control as its tag and has no delegate yet.
std::shared_ptr<AlignableView> makeControlView(GamepadControl control);
