#pragma once
// What lies over the game while it runs: the two on-screen keyboard halves,
// the touch-control overlay, and a row of option buttons along the top
// (Escape, control options, keyboard, touch controls, layout editing, fold).
// It decides which of them show: the keyboard, the touch controls, or
// neither while a game controller is in use. Its root view takes no touch
// itself, so a touch that none of its parts takes reaches the game.
//
// It is the game-controller handler's delegate and listens for its
// "gameControllerDidInput"; it starts gyroscope aiming. The process has one
// (made on the first game window, moved to each later one), so input is
// never handled twice. Make it with std::make_shared; main thread only.

#include <functional>
#include <memory>
#include <string>

#include "controls/game_controller_handler.h"
#include "controls/gyroscope_handler.h"
#include "controls/keyboard_views.h"
#include "controls/touch_control_view_controller.h"
#include "notifications/notification_center.h"
#include "presenters/dialog_presenter.h"
#include "runloop/run_loop.h"

class UserDefaults;

// Where the gear button's control options go: the launcher's settings
// screen over the game. The program installs the launcher's presenter at
// start-up (src/main/application.cpp), as the controls sit below the
// launcher's screens; without one the button does nothing.
class ControlOptionsPresenter
{
public:
	virtual ~ControlOptionsPresenter() = default;
	// Shows the screen; it calls dismissClosure when the user closes it.
	virtual void presentControlOptions(std::function<void()> dismissClosure, bool animated) = 0;
	// Takes the screen away; safe from within its own dismissClosure.
	virtual void dismissControlOptions(bool animated) = 0;
};

ControlOptionsPresenter* SharedControlOptionsPresenter();
void SetControlOptionsPresenter(ControlOptionsPresenter* presenter);

class EmulatorKeyboardController final : public EmulatorKeyboardViewDelegate,
										 public GameControllerHandlerDelegate,
										 public std::enable_shared_from_this<EmulatorKeyboardController>
{
public:
	static constexpr const char* escButtonName = "MENU";
	static constexpr TimeInterval escapeReleaseDelay = 0.2;
	static constexpr Size halfSize{260, 310};

	// What the controller works with; the process's own for each one left
	// out.
	struct Environment
	{
		RunLoop* loop = nullptr;
		NotificationCenter* center = nullptr;
		GameControllerHandler* controllers = nullptr;
		// The gyroscope of the first pad that has one, unless given, and the
		// options that switch and scale it.
		GyroSource* gyroSource = nullptr;
		ControlOptionsViewModel* options = nullptr;
		// Where the control options go; the installed one unless given.
		ControlOptionsPresenter* presenter = nullptr;
		// The overlay's layout profiles and its layout editor's dialogs.
		UserDefaults* store = nullptr;
		DialogPresenter* dialogs = nullptr;
		std::unique_ptr<ImpactFeedbackGenerator> haptics;
		// Whether touches come on this machine; the finger adapter's answer
		// unless given.
		std::function<bool()> touchesAvailable;
	};

	EmulatorKeyboardController(std::shared_ptr<EmulatorKeyboardViewModel> leftKeyboardModel,
		std::shared_ptr<EmulatorKeyboardViewModel> rightKeyboardModel);
	EmulatorKeyboardController(std::shared_ptr<EmulatorKeyboardViewModel> leftKeyboardModel,
		std::shared_ptr<EmulatorKeyboardViewModel> rightKeyboardModel, Environment environment);
	~EmulatorKeyboardController() override;
	EmulatorKeyboardController(const EmulatorKeyboardController&) = delete;
	EmulatorKeyboardController& operator=(const EmulatorKeyboardController&) = delete;

	// Places the root view over the window's root view (taking it from an
	// earlier one), filling it, and runs the appearance calls.
	void attachTo(const std::shared_ptr<View>& rootView);

	// The root view, built on first use.
	const std::shared_ptr<View>& view();
	void viewWillAppear();
	void viewDidAppear();
	void viewWillTransitionToSize(Size size);
	// Keys of a hardware keyboard: the touch controls hide. They also stay
	// hidden from the start on a machine no touch has come from yet, until
	// the first touch.
	void pressesBegan(size_t pressCount);

	const std::shared_ptr<EmulatorKeyboardViewModel>& leftKeyboardModel() const { return leftModel; }
	const std::shared_ptr<EmulatorKeyboardViewModel>& rightKeyboardModel() const { return rightModel; }
	const std::shared_ptr<EmulatorKeyboardView>& leftKeyboardView();
	const std::shared_ptr<EmulatorKeyboardView>& rightKeyboardView();

	// The option buttons' actions.
	void changeInputMode(const Button& sender);
	void escButtonPressed();
	void hideRevealButtonPressed(Button& button);
	// A half's drag handle moved.
	void draggedView(PanGestureRecognizer& recognizer);
	void gameControllerNotification(const Notification& notification);

	void toggleAlternateKeys() override;
	void refreshModifierButtons() override;
	void setKeyboardAlpha(double alpha) override;
	void controllerDidConnect() override;
	void controllerDidDisconnect() override;

	const std::shared_ptr<Button>& controlOptionsButton() const { return gearButton; }
	const std::shared_ptr<Button>& toggleButton() const { return keyboardButton; }
	const std::shared_ptr<Button>& toggleVirtualControllerButton() const { return controllerButton; }
	const std::shared_ptr<Button>& escButton() const { return escapeButton; }
	const std::shared_ptr<Button>& customizeControlsButton() const { return customizeButton; }
	const std::shared_ptr<Button>& hideRevealControlsButton() const { return foldButton; }
	const std::shared_ptr<View>& optionsStack() const { return options; }
	const std::shared_ptr<View>& touchControlsView() const { return overlayView; }
	const std::shared_ptr<TouchControlViewController>& touchControlsVC() const { return overlay; }
	const std::shared_ptr<GyroscopeHandler>& gyroHandler() const { return gyro; }

private:
	class PassthroughView;
	class OptionsRow;

	void viewDidLoad();
	void setUpViews();
	void layoutRoot();
	void hideHalves(bool hidden);
	void hideEverythingForController();

	std::shared_ptr<EmulatorKeyboardViewModel> leftModel;
	std::shared_ptr<EmulatorKeyboardViewModel> rightModel;
	RunLoop& loop;
	NotificationCenter& center;
	GameControllerHandler& controllers;
	std::unique_ptr<GyroSource> ownGyroSource;
	ControlOptionsPresenter* presenter;
	UserDefaults* store;
	DialogPresenter* dialogs;
	std::unique_ptr<ImpactFeedbackGenerator> haptics;
	std::function<bool()> touchesAvailable;

	std::shared_ptr<EmulatorKeyboardView> leftView;
	std::shared_ptr<EmulatorKeyboardView> rightView;
	// Where the user dragged each half from its corner.
	Point leftOffset;
	Point rightOffset;
	std::shared_ptr<Button> gearButton;
	std::shared_ptr<Button> keyboardButton;
	std::shared_ptr<Button> controllerButton;
	std::shared_ptr<Button> escapeButton;
	std::shared_ptr<Button> customizeButton;
	std::shared_ptr<Button> foldButton;
	std::shared_ptr<View> options = std::make_shared<View>();
	std::shared_ptr<View> overlayView = std::make_shared<View>();
	std::shared_ptr<TouchControlViewController> overlay;
	std::shared_ptr<GyroscopeHandler> gyro;
	std::shared_ptr<View> root;
	Cancellable inputObserver;
};

// The window-creation hook's side: one controller for the process, made on
// the first game window and moved onto the root view of each later one (a
// renderer switch, a video restart), so no second overlay, gyroscope
// handler or notification observer ever handles the same input.
class KeyboardControllerHost
{
public:
	using Make = std::function<std::shared_ptr<EmulatorKeyboardController>()>;

	explicit KeyboardControllerHost(Make make) : make(std::move(make)) {}

	EmulatorKeyboardController& windowCreated(const std::shared_ptr<View>& rootView);
	const std::shared_ptr<EmulatorKeyboardController>& controller() const { return made; }

private:
	Make make;
	std::shared_ptr<EmulatorKeyboardController> made;
};
