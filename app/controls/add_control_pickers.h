#pragma once
// The panels from which the layout editor adds a control: the gamepad set
// (the D-pad, face buttons, shoulders and triggers, select and start, the
// two mouse buttons) laid out like a gamepad, and, behind a toggle in its
// corner, the keyboard set in six rows that scroll sideways. Each reports
// the chosen control through one callback of the gamepad panel; what
// follows is the editor's business.
//
// Make both with std::make_shared (their buttons hold them weakly); main
// thread only.

#include <functional>
#include <memory>
#include <vector>

#include "controls/dpad_view.h"
#include "controls/filled_button.h"
#include "controls/gamepad_button_view.h"
#include "views/pan_gesture_recognizer.h"

// A view whose content is wider than itself and moves sideways under a
// finger; a drag on a key moves the content and does not choose the key.
class SidewaysScrollView final : public View
{
public:
	SidewaysScrollView();

	// The content's width; its height is the view's own.
	double contentWidth() const { return width; }
	void setContentWidth(double value);
	// How far the content is moved left: 0 to contentWidth − width.
	double contentOffset() const { return bounds().origin.x; }
	void setContentOffset(double offset);

private:
	void scroll(PanGestureRecognizer& pan);

	double width = 0;
};

class AddKeyboardButtonViewController final : public GamepadButtonDelegate,
											  public std::enable_shared_from_this<AddKeyboardButtonViewController>
{
public:
	static constexpr double rowSpacing = 2;

	// The keys of each row, left to right.
	static const std::vector<std::vector<int64_t>>& keyRows();

	std::function<void(GamepadControl)> didSelectControlClosure;

	// Built on first use.
	const std::shared_ptr<View>& view();
	const std::shared_ptr<SidewaysScrollView>& scrollView() const { return scroller; }
	// The key of the control, none when the view is not built.
	std::shared_ptr<GamepadButtonView> key(int64_t control) const;

	// A key released with the finger on it chooses it; one the system took
	// away (the content scrolled under it) does not.
	void gamepadButtonTouchesBegan(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void gamepadButtonTouchesMoved(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void gamepadButtonPressed(GamepadButtonView&, bool) override {}
	void gamepadButtonReleased(GamepadButtonView& button, const TouchSet& touches, const Event* event) override;
	void gamepadButtonColorCustomizeTapped(GamepadButtonView&) override {}

private:
	class RootView;

	void viewDidLoad();
	void layout();

	std::shared_ptr<View> root;
	std::shared_ptr<SidewaysScrollView> scroller;
	std::vector<std::vector<std::shared_ptr<GamepadButtonView>>> rows;
};

class AddGamepadControlViewController final : public GamepadButtonDelegate,
											  public DPadDelegate,
											  public std::enable_shared_from_this<AddGamepadControlViewController>
{
public:
	static constexpr const char* instructionsText = "Tap a button or D-Pad\nto add it to your touch controls.";
	static constexpr const char* keyboardSymbol = "keyboard.fill";
	static constexpr const char* gamepadSymbol = "gamecontroller.fill";
	// The controls of the gamepad set, in the order they are added.
	static constexpr int64_t gamepadControls[] = {12, 0, 1, 2, 3, 4, 6, 5, 7, 10, 11, 13, 14};

	std::function<void(GamepadControl)> didSelectControlClosure;
	std::function<void()> didCloseClosure;
	// The edges of the root view that the device's own furniture covers;
	// none on the desktop.
	ContentInsets safeAreaInsets;

	// Built on first use.
	const std::shared_ptr<View>& view();
	const std::shared_ptr<View>& controlsView() const { return controls; }
	// The keyboard set's view.
	std::shared_ptr<View> keyboardView() const { return keyboard != nullptr ? keyboard->view() : nullptr; }
	const std::shared_ptr<AddKeyboardButtonViewController>& keyboardPicker() const { return keyboard; }
	const std::shared_ptr<Label>& instructionsLabel() const { return instructions; }
	const std::shared_ptr<Button>& closeButton() const { return close; }
	const std::shared_ptr<Button>& keyboardButton() const { return toggle; }
	// The button or D-pad of the control in the gamepad set.
	std::shared_ptr<View> control(int64_t value) const;

	// The actions of "Close" and of the keyboard button.
	void closeButtonPressed();
	void keyboardButtonPressed();

	void gamepadButtonTouchesBegan(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void gamepadButtonTouchesMoved(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void gamepadButtonPressed(GamepadButtonView&, bool) override {}
	void gamepadButtonReleased(GamepadButtonView& button, const TouchSet& touches, const Event* event) override;
	void gamepadButtonColorCustomizeTapped(GamepadButtonView&) override {}
	void dPadDirectionChanged(DPadView&, DPadDirection) override {}
	// The D-pad as a whole, whatever cell the finger was on.
	void dPadReleased(DPadView& dPad) override;
	void dPadColorCustomizeTapped(DPadView&) override {}

private:
	class RootView;

	void viewDidLoad();
	void layout();
	void choose(GamepadControl control);

	std::shared_ptr<View> root;
	std::shared_ptr<View> controls;
	std::shared_ptr<Label> instructions;
	std::shared_ptr<Button> close;
	std::shared_ptr<Button> toggle;
	std::shared_ptr<AddKeyboardButtonViewController> keyboard;
};
