#include "controls/keyboard_keys.h"

#include <cstdio>

#include "controls/keyboard_views.h"
#include "views/slider.h"

std::optional<KeySize> KeySizeFromRawValue(int rawValue)
{
	if (rawValue < 1 || rawValue > 3)
		return std::nullopt;
	return KeySize(rawValue);
}

KeyboardKey::KeyboardKey(std::string label, int code, KeySize size, bool modifier)
	: labelText(std::move(label)), size(size), modifier(modifier)
{
	keyCode = code;
	keyLabel = labelText.c_str();
}

const std::optional<std::string>& KeyboardKey::keyImageName() const
{
	static const std::optional<std::string> none;
	return none;
}

const std::optional<std::string>& KeyboardKey::keyImageNameHighlighted() const
{
	return keyImageName();
}

EmulatorKeyboardKey::EmulatorKeyboardKey(std::string label, int code, KeySize size, bool isModifier,
	std::optional<std::string> imageName, std::optional<std::string> imageNameHighlighted)
	: KeyboardKey(std::move(label), code, size, isModifier),
	  imageName(std::move(imageName)),
	  imageNameHighlighted(std::move(imageNameHighlighted))
{
}

std::string EmulatorKeyboardKey::description() const
{
	char code[24];
	snprintf(code, sizeof code, " (%02X)", unsigned(keyCode));
	return label() + code;
}

void SliderKey::adjustKeyboardAlpha(const Slider& sender) const
{
	const std::shared_ptr<EmulatorKeyboardView> view = keyboardView.lock();
	if (view == nullptr)
		return;
	if (const std::shared_ptr<EmulatorKeyboardViewDelegate> owner = view->delegate())
		owner->setKeyboardAlpha(double(sender.value()));
}

EmulatorKeyboardViewModel::EmulatorKeyboardViewModel(KeyboardRows keys, std::optional<KeyboardRows> alternateKeys)
	: keys(std::move(keys)), alternateKeys(std::move(alternateKeys))
{
}

void EmulatorKeyboardViewModel::pressKey(const KeyboardKey& key) const
{
	if (key.isModifier())
	{
		const std::shared_ptr<EmulatorKeyboardModifierPressedDelegate> latches = modifierDelegate();
		if (latches == nullptr)
			return;
		const bool enabled = latches->isModifierEnabled(key);
		latches->modifierPressed(key, !enabled);
		return;
	}
	if (const std::shared_ptr<EmulatorKeyboardKeyPressedDelegate> listener = delegate())
		listener->keyDown(key);
}
