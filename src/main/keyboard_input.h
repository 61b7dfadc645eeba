#pragma once
// The on-screen keyboard's presses and modifier latches, into the engine's
// adapter, which keeps the latches by key code: the key listener and the
// modifier listener of both keyboard halves.

#include <memory>

#include "controls/keyboard_keys.h"

class FKeyboardInput final : public EmulatorKeyboardKeyPressedDelegate, public EmulatorKeyboardModifierPressedDelegate
{
public:
	void keyDown(const KeyCoded& key) override;
	void keyUp(const KeyCoded& key) override;
	void modifierPressed(const KeyCoded& key, bool enable) override;
	bool isModifierEnabled(const KeyCoded& key) const override;
};

// The process's one; the models hold it weakly, so it is never destroyed.
const std::shared_ptr<FKeyboardInput>& KeyboardInput();
