#pragma once
// The on-screen keyboard as data: keys, the rows of one keyboard half and
// the two listeners its presses leave through. A key is what the engine's
// adapter reads of it (its KeyCoded part: scan code and label) and what the
// keyboard draws of it (width class, modifier flag, symbol images). The
// keyboard never talks to the engine; its listeners do, and they keep the
// modifier latches (by key code, so a modifier's keys on both layers share
// one latch).
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_adapter.h"

class EmulatorKeyboardView;
class Slider;

enum class KeySize
{
	standard = 1,
	wide = 2,
	extraWide = 3,
};

// None for a raw value other than 1, 2 or 3.
std::optional<KeySize> KeySizeFromRawValue(int rawValue);
inline int RawValue(KeySize size)
{
	return int(size);
}

// The layer toggle ("Fn"): the keyboard handles it itself and reports it to
// neither listener.
constexpr int AlternateLayerKeyCode = 9000;

// A key as the rows hold it. The label lives in the key and KeyCoded's
// label points into it, so a key is neither copied nor moved: rows share
// keys by pointer.
class KeyboardKey : public KeyCoded
{
public:
	virtual ~KeyboardKey() = default;
	KeyboardKey(const KeyboardKey&) = delete;
	KeyboardKey& operator=(const KeyboardKey&) = delete;

	const std::string& label() const { return labelText; }
	KeySize keySize() const { return size; }
	bool isModifier() const { return modifier; }
	virtual const std::optional<std::string>& keyImageName() const;
	virtual const std::optional<std::string>& keyImageNameHighlighted() const;

protected:
	KeyboardKey(std::string label, int code, KeySize size, bool modifier);

private:
	const std::string labelText;
	const KeySize size;
	const bool modifier;
};

class EmulatorKeyboardKey final : public KeyboardKey
{
public:
	EmulatorKeyboardKey(std::string label, int code, KeySize size, bool isModifier,
		std::optional<std::string> imageName = std::nullopt, std::optional<std::string> imageNameHighlighted = std::nullopt);

	const std::optional<std::string>& keyImageName() const override { return imageName; }
	const std::optional<std::string>& keyImageNameHighlighted() const override { return imageNameHighlighted; }

	// For logs: the label, a blank and the code as two or more upper-case
	// hexadecimal digits in parentheses ("Space (39)").
	std::string description() const;

	std::optional<std::string> imageName;
	std::optional<std::string> imageNameHighlighted;
};

// An empty gap in a row.
class SpacerKey final : public KeyboardKey
{
public:
	explicit SpacerKey(KeySize size) : KeyboardKey({}, 0, size, false) {}
};

// The transparency slider of a keyboard half; the half that shows it fills
// in keyboardView when it builds the row.
class SliderKey final : public KeyboardKey
{
public:
	explicit SliderKey(KeySize size) : KeyboardKey({}, 0, size, false) {}

	// The slider moved: the half's owner sets the opacity of both halves to
	// its value; nothing once the half or its owner is gone.
	void adjustKeyboardAlpha(const Slider& sender) const;

	std::weak_ptr<EmulatorKeyboardView> keyboardView;
};

using KeyboardRow = std::vector<std::shared_ptr<KeyboardKey>>;
using KeyboardRows = std::vector<KeyboardRow>;

class EmulatorKeyboardKeyPressedDelegate
{
public:
	virtual ~EmulatorKeyboardKeyPressedDelegate() = default;
	virtual void keyDown(const KeyCoded& key) = 0;
	virtual void keyUp(const KeyCoded& key) = 0;
};

class EmulatorKeyboardModifierPressedDelegate
{
public:
	virtual ~EmulatorKeyboardModifierPressedDelegate() = default;
	// Latches (true) or releases the modifier of the key's code.
	virtual void modifierPressed(const KeyCoded& key, bool enable) = 0;
	virtual bool isModifierEnabled(const KeyCoded& key) const = 0;
};

// One keyboard half: its normal layer and, if it has one, its alternate
// layer, top row first. Both listeners are held weakly.
class EmulatorKeyboardViewModel
{
public:
	EmulatorKeyboardViewModel(KeyboardRows keys, std::optional<KeyboardRows> alternateKeys);
	EmulatorKeyboardViewModel(const EmulatorKeyboardViewModel&) = delete;
	EmulatorKeyboardViewModel& operator=(const EmulatorKeyboardViewModel&) = delete;

	// A key button went down: a modifier flips its latch, any other key goes
	// down in the engine. Releases do not come through here; the view tells
	// the delegate itself.
	void pressKey(const KeyboardKey& key) const;

	// Held for the length of a call, so a listener that goes meanwhile
	// goes after it.
	std::shared_ptr<EmulatorKeyboardKeyPressedDelegate> delegate() const { return delegateRef.lock(); }
	std::shared_ptr<EmulatorKeyboardModifierPressedDelegate> modifierDelegate() const { return modifierRef.lock(); }
	void setDelegate(std::weak_ptr<EmulatorKeyboardKeyPressedDelegate> value) { delegateRef = std::move(value); }
	void setModifierDelegate(std::weak_ptr<EmulatorKeyboardModifierPressedDelegate> value)
	{
		modifierRef = std::move(value);
	}

	const KeyboardRows keys;
	const std::optional<KeyboardRows> alternateKeys;
	bool isDraggable = true;

private:
	std::weak_ptr<EmulatorKeyboardKeyPressedDelegate> delegateRef;
	std::weak_ptr<EmulatorKeyboardModifierPressedDelegate> modifierRef;
};
