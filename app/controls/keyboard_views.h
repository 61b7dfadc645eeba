#pragma once
// One half of the on-screen keyboard, drawn from its model: a translucent
// panel with the rows of the normal layer, the rows of the alternate layer
// (one of the two shown at a time) and a drag handle at its bottom edge.
// Keys become key buttons, spacer gaps or the transparency slider. Touches
// on key buttons go through the model's press logic and, on release,
// straight to the model's key listener; the held key pops up enlarged. What
// concerns both halves (switching layers, the modifier buttons' look, the
// opacity) the half asks of its owner, the keyboard controller.
//
// Also the draggable view of the stand-alone test screen, which snaps to
// its siblings' centre lines.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "controls/keyboard_keys.h"
#include "views/button.h"
#include "views/pan_gesture_recognizer.h"
#include "views/slider.h"

namespace keyboard_look
{
// The system's grays and label colour in the light appearance.
inline constexpr Color systemGray6{242.0 / 255, 242.0 / 255, 247.0 / 255, 1};
inline constexpr Color systemGray4{209.0 / 255, 209.0 / 255, 214.0 / 255, 1};
inline constexpr Color systemGray2{174.0 / 255, 174.0 / 255, 178.0 / 255, 1};
inline constexpr Color labelColor{0, 0, 0, 1};

inline constexpr Color panelBackground = systemGray6.withAlpha(0.5);
inline constexpr Color keyNormal = systemGray4.withAlpha(0.5);
inline constexpr Color keyHighlighted = systemGray2;
inline constexpr Color keySelected = systemGray2.withAlpha(0.8);
inline Font keyFont()
{
	return Font::system(16);
}

inline constexpr double keyWidth = 40;
inline constexpr double keyHeight = 45;
inline constexpr double spacerWidth = 25;
inline constexpr double spacerHeight = 25;
inline constexpr double keySpacing = 8;
inline constexpr double rowSpacing = 12;
inline constexpr double cornerRadius = 6;
}

// A key on the keyboard. Its touch target reaches 10 points beyond its left
// and top edges and 20 beyond its right and bottom ones, so a finger that
// lands a little beside a small key still gets it.
class KeyboardButton final : public Button
{
public:
	using KeyAction = std::function<void(KeyboardButton&)>;

	explicit KeyboardButton(std::shared_ptr<KeyboardKey> key);

	const KeyboardKey& key() const { return *boundKey; }
	const std::shared_ptr<KeyboardKey>& sharedKey() const { return boundKey; }

	// Background and border from the state: highlighted, else selected,
	// else normal.
	void updateColors();
	const Color& borderColor() const { return border; }
	void setSelected(bool value) override;

	// The symbol for the highlighted and selected states, when the key has
	// one, else the normal one; none for a key shown by its title.
	std::optional<Image> shownImage() const;
	void setHighlightedImage(std::optional<Image> image) { highlightedImage = std::move(image); }

	bool pointInside(Point point, const Event* event) const override;

	// Touch down; touch up inside or outside; the system cancelled the
	// touch.
	KeyAction onPressed;
	KeyAction onReleased;
	KeyAction onCancelled;

	void touchesBegan(const TouchSet& touches, const Event* event) override;
	void touchesMoved(const TouchSet& touches, const Event* event) override;
	void touchesEnded(const TouchSet& touches, const Event* event) override;
	void touchesCancelled(const TouchSet& touches, const Event* event) override;
	void draw(DrawingContext& context) const override;

private:
	void run(const KeyAction& action);

	std::shared_ptr<KeyboardKey> boundKey;
	Color border = keyboard_look::keyNormal;
	std::optional<Image> highlightedImage;
};

class EmulatorKeyboardViewDelegate
{
public:
	virtual ~EmulatorKeyboardViewDelegate() = default;
	// Both halves switch layers.
	virtual void toggleAlternateKeys() = 0;
	// The modifier buttons of both halves follow the latches.
	virtual void refreshModifierButtons() = 0;
	virtual void setKeyboardAlpha(double alpha) = 0;
};

class EmulatorKeyboardView final : public View
{
public:
	// Rows and a layer's stack lay their items out as the device's stack
	// views would: left to right (top to bottom) at their fixed sizes.
	class RowView;
	class StackView;

	// An empty model until the owner gives the real one and builds the rows.
	EmulatorKeyboardView();
	explicit EmulatorKeyboardView(const Rect& frame);

	std::shared_ptr<EmulatorKeyboardViewModel> viewModel =
		std::make_shared<EmulatorKeyboardViewModel>(KeyboardRows{}, std::nullopt);

	std::shared_ptr<EmulatorKeyboardViewDelegate> delegate() const { return owner.lock(); }
	void setDelegate(std::weak_ptr<EmulatorKeyboardViewDelegate> value) { owner = std::move(value); }

	// Once, right after the model is given.
	void buildRows();

	void keyPressed(KeyboardButton& button);
	void keyReleased(KeyboardButton& button);
	void keyCancelled(KeyboardButton& button);

	// Selected exactly while the key's latch is on.
	void updateModifierButtons();
	// Shows the other layer; a half without one stays on its normal layer.
	void toggleKeyRows();

	const std::shared_ptr<View>& keyRowsStackView() const { return rows; }
	const std::shared_ptr<View>& alternateKeyRowsStackView() const { return alternateRows; }
	const std::shared_ptr<View>& dragMeView() const { return dragMe; }
	const std::set<std::shared_ptr<KeyboardButton>>& modifierButtons() const { return modifiers; }
	// The pop-up backing views of the non-modifier keys that are down.
	const std::map<const KeyboardButton*, std::shared_ptr<View>>& pressedKeyViews() const { return pressed; }

	void layoutSubviews() override;

private:
	void setUp();
	std::shared_ptr<View> makeRow(const KeyboardRow& keys);
	std::shared_ptr<KeyboardButton> makeKeyButton(const std::shared_ptr<KeyboardKey>& key);
	void removePopUp(const KeyboardButton& button);
	// Steps shared by a release and a cancel, after the pop-up went.
	void finishRelease(KeyboardButton& button);

	std::weak_ptr<EmulatorKeyboardViewDelegate> owner;
	std::shared_ptr<View> rows;
	std::shared_ptr<View> alternateRows;
	std::shared_ptr<View> dragMe;
	std::set<std::shared_ptr<KeyboardButton>> modifiers;
	std::map<const KeyboardButton*, std::shared_ptr<View>> pressed;
};

// A view the user drags with one finger. While it moves, gray guides show
// the centre lines of siblings within alignmentThreshold of its own; on
// release it snaps onto them. The guides are its siblings too, so it also
// snaps to its superview's middle lines.
class DraggableView final : public View
{
public:
	explicit DraggableView(const Rect& frame);

	void handlePan(PanGestureRecognizer& recognizer);

	Point initialCenter;
	std::shared_ptr<View> horizontalGuide;
	std::shared_ptr<View> verticalGuide;
	double alignmentThreshold = 10;

private:
	void updateGuides(View& superview);
	void snap(View& superview);
};
