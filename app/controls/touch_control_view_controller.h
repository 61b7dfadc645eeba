#pragma once
// The on-screen gamepad over the running game. Its view fills the screen and
// holds, from bottom to top, the one-time guide ("MOVE" on the left half,
// "AIM" on the right), the virtual stick over the left half, the aim area
// over the right half, and the buttons and the D-pad of the current layout
// profile, or of the factory layout, which is then stored as "Default".
//
// It is the delegate of every control on it: presses go through the
// held-key ledger to the engine's adapter, D-pad cells and the stick's
// release straight to the adapter, aiming into MouseInputHolder. It gives
// the haptic taps, shows and hides its controls for its host and applies the
// profile's opacity. Make it with std::make_shared (the controls hold it
// weakly); main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls/aim_controls_view.h"
#include "controls/button_layout_profiles.h"
#include "controls/dpad_view.h"
#include "controls/gamepad_button_view.h"
#include "controls/haptics.h"
#include "controls/joystick_view.h"
#include "runloop/run_loop.h"
#include "views/label.h"

class ArrangeGamepadControlViewController;
class DialogPresenter;
class UserDefaults;

class TouchControlGuideOverlayView final : public View
{
public:
	TouchControlGuideOverlayView();

	const std::shared_ptr<View>& moveOverlay() const { return move; }
	const std::shared_ptr<View>& aimOverlay() const { return aim; }

	void layoutSubviews() override;

	// A translucent zone with its word, 60 points below its centre.
	class Zone final : public View
	{
	public:
		Zone(const char* text, double red, double borderWidth);
		const std::shared_ptr<Label>& label() const { return word; }
		double borderWidth() const { return border; }
		void layoutSubviews() override;
		void draw(DrawingContext& context) const override;

	private:
		std::shared_ptr<Label> word = std::make_shared<Label>();
		double border;
	};

private:
	std::shared_ptr<View> move;
	std::shared_ptr<View> aim;
};

class TouchControlViewController final : public GamepadButtonDelegate,
										 public DPadDelegate,
										 public JoystickDelegate,
										 public AimControlsDelegate,
										 public std::enable_shared_from_this<TouchControlViewController>
{
public:
	// Controls show at their stored sizes within these bounds; a size that
	// is no positive number shows at the default.
	static constexpr double defaultButtonSize = 80;
	static constexpr double smallestButtonSize = 20;
	static constexpr double largestButtonSize = 300;
	static constexpr double dPadSize = 150;
	static constexpr TimeInterval guideInterval = 3.0;

	// The profiles come from the store, the guide's timer and the aim area's
	// waits run on the loop, the taps go to the generator (the device's
	// light tap unless given), the layout editor goes through the presenter
	// (the application's unless given).
	explicit TouchControlViewController(RunLoop& loop = RunLoop::main(), UserDefaults* store = nullptr,
		std::unique_ptr<ImpactFeedbackGenerator> generator = nullptr, DialogPresenter* presenter = nullptr);
	~TouchControlViewController() override;

	// The root view, built (and the guide timer started) on first use.
	const std::shared_ptr<View>& view();

	// The host's lifecycle calls, in this order: the view appears (the
	// controls are rebuilt), is laid out (the factory layout is recorded),
	// has appeared (the guide's idle time starts), disappears (the guide
	// stops for good, the overlay's keys are let go).
	void viewWillAppear();
	void viewDidLayoutSubviews();
	void viewDidAppear();
	void viewDidDisappear();

	void loadControls();
	// Hiding lets go of the keys the overlay's buttons hold; unless silently,
	// the host hears of it.
	void setControlsHidden(bool hidden, bool silently);
	// Flips each control's hidden flag on its own; tells nobody.
	void toggleControlsVisibility();
	void applyControlsOpacity(float alpha);

	// Opens the layout editor full screen; when it saves or is left, the
	// controls are rebuilt from the store.
	void presentArrangeController();
	// The arrange button's action.
	void arrangeButtonTapped() { presentArrangeController(); }

	// Called every 3 s by the guide's timer.
	void guideTimerFired();

	// Buttons and the D-pad on the root view, in subview order.
	std::vector<std::shared_ptr<View>> controls() const;

	// Told true when the controls were hidden, false when shown.
	std::function<void(bool hidden)> onControlsVisibilityChange;

	const std::shared_ptr<TouchControlGuideOverlayView>& guideOverlayView() const { return guideOverlay; }
	const std::shared_ptr<AimControlsView>& aimControlsView() const { return aimControls; }
	const std::shared_ptr<JoystickView>& joystickView() const { return joystick; }
	const std::shared_ptr<Timer>& guideTimer() const { return timer; }
	std::optional<double> lastTouchTime() const { return lastTouch; }
	int guideNumberOfTimesShown() const { return guideShown; }
	bool needsSavingOfDefaultControls() const { return needsSavingDefaults; }

	// The delegates' answers.
	void gamepadButtonTouchesBegan(GamepadButtonView& button, const TouchSet& touches, const Event* event) override;
	void gamepadButtonTouchesMoved(GamepadButtonView& button, const TouchSet& touches, const Event* event) override;
	void gamepadButtonPressed(GamepadButtonView& button, bool isMoving) override;
	void gamepadButtonReleased(GamepadButtonView& button, const TouchSet& touches, const Event* event) override;
	void gamepadButtonColorCustomizeTapped(GamepadButtonView&) override {}
	void dPadDirectionChanged(DPadView& dPad, DPadDirection direction) override;
	void dPadReleased(DPadView& dPad) override;
	void dPadColorCustomizeTapped(DPadView&) override {}
	void joystickDidBegin() override;
	void joystickDidEnd() override;
	void aimControlsDidBeginTouch() override;
	void aimControlsDidMove(float dx, float dy) override;
	void aimControlsDidTapOnce() override {}
	void aimControlsDidEndTouch() override;
	void aimControlsDidStopMoving() override;

private:
	class RootView;

	void viewDidLoad();
	void layoutRoot();
	void addProfileControl(const GamepadButtonLayoutProfile& profile, size_t index);
	void removeControls();
	// The last input was now; the guide hides.
	void stamp();
	// Stores the root's size as the one the stored positions were laid out
	// in.
	void rememberLayoutSize();
	void forwardToAim(GamepadButtonView& button, const TouchSet& touches, const Event* event, bool began);
	double now() const;

	RunLoop& loop;
	UserDefaults& store;

public:
	// The size of the overlay the stored positions were laid out in, kept
	// beside the profiles: a window of another size (a desktop window is
	// not the same size on every run) keeps each control as far from the
	// bottom edge and from the nearer side edge as it was.
	static constexpr const char* layoutWidthKey = "controlProfilesLayoutWidth";
	static constexpr const char* layoutHeightKey = "controlProfilesLayoutHeight";

private:
	DialogPresenter& presenter;
	bool needsSavingDefaults = false;
	std::unique_ptr<ImpactFeedbackGenerator> generator;
	std::optional<double> lastTouch;
	double guideOverlayTimeIntervalThreshold = 4.0;
	std::shared_ptr<TouchControlGuideOverlayView> guideOverlay = std::make_shared<TouchControlGuideOverlayView>();
	std::shared_ptr<Timer> timer;
	int guideShown = 0;
	std::shared_ptr<JoystickView> joystick;
	std::shared_ptr<AimControlsView> aimControls;
	std::shared_ptr<View> root;
	// The factory layout's controls while they are laid out by its rule.
	std::vector<std::shared_ptr<View>> defaultControls;
};
