#include "main/keyboard_input.h"

#include "platform/input_adapter.h"

void FKeyboardInput::keyDown(const KeyCoded& key)
{
	IOSUtils::shared().keyDown(key);
}

void FKeyboardInput::keyUp(const KeyCoded& key)
{
	IOSUtils::shared().keyUp(key);
}

void FKeyboardInput::modifierPressed(const KeyCoded& key, bool enable)
{
	IOSUtils::shared().modifierPressed(key, enable);
}

bool FKeyboardInput::isModifierEnabled(const KeyCoded& key) const
{
	return IOSUtils::shared().isModifierEnabled(key);
}

const std::shared_ptr<FKeyboardInput>& KeyboardInput()
{
	static auto* const input = new std::shared_ptr<FKeyboardInput>(std::make_shared<FKeyboardInput>());
	return *input;
}
