#pragma once
// The two halves of the on-screen keyboard, each with a normal and an
// alternate layer, fixed in the program. Every call builds a new model with
// new keys, draggable and without listeners.

#include <memory>

#include "controls/keyboard_keys.h"

std::shared_ptr<EmulatorKeyboardViewModel> leftKeyboardModel();
std::shared_ptr<EmulatorKeyboardViewModel> rightKeyboardModel();
