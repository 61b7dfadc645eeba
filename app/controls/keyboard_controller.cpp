#include "controls/keyboard_controller.h"

#include <algorithm>

#include "controls/input_holders.h"
#include "controls/overlay_input.h"
#include "controls/screen_orientation.h"
#include "views/finger_adapter.h"

namespace
{

ControlOptionsPresenter* InstalledControlOptionsPresenter = nullptr;

// An option button: a white system symbol, 50 points square, dimmed.
std::shared_ptr<Button> OptionButton(const char* symbol)
{
	auto button = std::make_shared<Button>(Rect(0, 0, 50, 50));
	button->setPlacedByFrame(false);
	button->setImage(Image::systemSymbol(symbol));
	button->setTintColor(Color::white());
	button->setAlpha(0.4);
	return button;
}

constexpr double optionSpacing = 8;
constexpr double optionSize = 50;

}

ControlOptionsPresenter* SharedControlOptionsPresenter()
{
	return InstalledControlOptionsPresenter;
}

void SetControlOptionsPresenter(ControlOptionsPresenter* presenter)
{
	InstalledControlOptionsPresenter = presenter;
}

// The root view: it takes no touch itself, so one that none of its subviews
// takes reaches the view behind it (the game's). It lays out the halves at
// the bottom corners, the overlay over everything and the option row at the
// top.
class EmulatorKeyboardController::PassthroughView final : public View
{
public:
	// The window holds the view, and may outlive the controller.
	explicit PassthroughView(std::weak_ptr<EmulatorKeyboardController> owner) : owner(std::move(owner)) {}
	View* hitTest(Point point, const Event* event) override
	{
		View* hit = View::hitTest(point, event);
		return hit == this ? nullptr : hit;
	}
	void layoutSubviews() override
	{
		if (auto controller = owner.lock())
			controller->layoutRoot();
	}

private:
	std::weak_ptr<EmulatorKeyboardController> owner;
};

// The option row: its shown buttons left to right, a hidden one taking no
// room, as a stack view's arranged views do.
class EmulatorKeyboardController::OptionsRow final : public View
{
public:
	double contentWidth() const
	{
		double width = 0;
		size_t shown = 0;
		for (const std::shared_ptr<View>& button : subviews())
		{
			if (button->isHidden())
				continue;
			width += optionSize;
			shown++;
		}
		return width + optionSpacing * double(shown == 0 ? 0 : shown - 1);
	}
	void layoutSubviews() override
	{
		double x = 0;
		for (const std::shared_ptr<View>& button : subviews())
		{
			if (button->isHidden())
				continue;
			button->setFrame(Rect(x, 0, optionSize, optionSize));
			x += optionSize + optionSpacing;
		}
	}
};

EmulatorKeyboardController::EmulatorKeyboardController(std::shared_ptr<EmulatorKeyboardViewModel> leftKeyboardModel,
	std::shared_ptr<EmulatorKeyboardViewModel> rightKeyboardModel)
	: EmulatorKeyboardController(std::move(leftKeyboardModel), std::move(rightKeyboardModel), Environment())
{
}

EmulatorKeyboardController::EmulatorKeyboardController(std::shared_ptr<EmulatorKeyboardViewModel> leftKeyboardModel,
	std::shared_ptr<EmulatorKeyboardViewModel> rightKeyboardModel, Environment environment)
	: leftModel(std::move(leftKeyboardModel)),
	  rightModel(std::move(rightKeyboardModel)),
	  loop(environment.loop != nullptr ? *environment.loop : RunLoop::main()),
	  center(environment.center != nullptr ? *environment.center : NotificationCenter::defaultCenter()),
	  controllers(environment.controllers != nullptr ? *environment.controllers : GameControllerHandler::shared()),
	  ownGyroSource(environment.gyroSource != nullptr ? nullptr : std::make_unique<ControllerGyroSource>()),
	  presenter(environment.presenter),
	  store(environment.store),
	  dialogs(environment.dialogs),
	  haptics(std::move(environment.haptics)),
	  touchesAvailable(environment.touchesAvailable ? std::move(environment.touchesAvailable)
													 : std::function<bool()>(&FingerAdapter::touchesAvailable)),
	  gearButton(OptionButton("gear")),
	  keyboardButton(OptionButton("keyboard.fill")),
	  controllerButton(OptionButton("gamecontroller.fill")),
	  escapeButton(OptionButton("escape")),
	  customizeButton(OptionButton("arrow.up.left.and.down.right.and.arrow.up.right.and.down.left")),
	  foldButton(OptionButton("chevron.left.circle")),
	  gyro(GyroscopeHandler::make(environment.gyroSource != nullptr ? *environment.gyroSource : *ownGyroSource,
		  environment.options != nullptr ? *environment.options : ControlOptionsViewModel::shared(), center))
{
}

EmulatorKeyboardController::~EmulatorKeyboardController() = default;

const std::shared_ptr<EmulatorKeyboardView>& EmulatorKeyboardController::leftKeyboardView()
{
	if (leftView == nullptr)
	{
		leftView = std::make_shared<EmulatorKeyboardView>();
		leftView->viewModel = leftModel;
		leftView->buildRows();
		leftView->setDelegate(weak_from_this());
	}
	return leftView;
}

const std::shared_ptr<EmulatorKeyboardView>& EmulatorKeyboardController::rightKeyboardView()
{
	if (rightView == nullptr)
	{
		rightView = std::make_shared<EmulatorKeyboardView>();
		rightView->viewModel = rightModel;
		rightView->buildRows();
		rightView->setDelegate(weak_from_this());
	}
	return rightView;
}

const std::shared_ptr<View>& EmulatorKeyboardController::view()
{
	if (root == nullptr)
		viewDidLoad();
	return root;
}

void EmulatorKeyboardController::viewDidLoad()
{
	root = std::make_shared<PassthroughView>(weak_from_this());
	setUpViews();
	std::weak_ptr<EmulatorKeyboardController> weak = weak_from_this();
	for (const std::shared_ptr<EmulatorKeyboardView>& half : {leftKeyboardView(), rightKeyboardView()})
	{
		auto pan = std::make_shared<PanGestureRecognizer>([weak](PanGestureRecognizer& recognizer) {
			if (auto self = weak.lock())
				self->draggedView(recognizer);
		});
		half->dragMeView()->setUserInteractionEnabled(true);
		half->dragMeView()->addGestureRecognizer(std::move(pan));
	}
	controllers.setDelegate(weak);
	gyro->startIfEnabled();
	inputObserver = center.addObserver(VLMNotificationName::gameControllerDidInput, nullptr,
		[weak](const Notification& notification) {
			if (auto self = weak.lock())
				self->gameControllerNotification(notification);
		});
}

void EmulatorKeyboardController::setUpViews()
{
	for (const std::shared_ptr<EmulatorKeyboardView>& half : {leftKeyboardView(), rightKeyboardView()})
	{
		half->setPlacedByFrame(false);
		root->addSubview(half);
	}

	std::weak_ptr<EmulatorKeyboardController> weak = weak_from_this();
	overlay = std::make_shared<TouchControlViewController>(loop, store, std::move(haptics), dialogs);
	overlay->onControlsVisibilityChange = [weak](bool hidden) {
		if (auto self = weak.lock())
		{
			self->options->setHidden(hidden);
			self->hideHalves(true);
		}
	};
	overlayView = overlay->view();
	overlayView->setPlacedByFrame(false);
	root->addSubview(overlayView);
	overlayView->setHidden(true);

	const auto action = [weak](void (EmulatorKeyboardController::*step)(Button&)) {
		return [weak, step](Button& sender) {
			if (auto self = weak.lock())
				((*self).*step)(sender);
		};
	};
	for (const std::shared_ptr<Button>& button : {gearButton, keyboardButton, controllerButton, customizeButton})
		button->addTouchUpInsideAction([weak](Button& sender) {
			if (auto self = weak.lock())
				self->changeInputMode(sender);
		});
	escapeButton->addTouchUpInsideAction([weak](Button&) {
		if (auto self = weak.lock())
			self->escButtonPressed();
	});
	foldButton->addTouchUpInsideAction(action(&EmulatorKeyboardController::hideRevealButtonPressed));

	options = std::make_shared<OptionsRow>();
	options->setPlacedByFrame(false);
	for (const std::shared_ptr<Button>& button :
		{escapeButton, gearButton, keyboardButton, controllerButton, customizeButton, foldButton})
		options->addSubview(button);
	root->addSubview(options);

	hideHalves(true);
	overlayView->setHidden(false);
	customizeButton->setHidden(false);
}

void EmulatorKeyboardController::layoutRoot()
{
	// The desktop window has no safe area: its corners are the bounds'.
	const Rect& area = root->bounds();
	leftView->setFrame(Rect(area.minX() + leftOffset.x, area.maxY() - halfSize.height + leftOffset.y,
		halfSize.width, halfSize.height));
	rightView->setFrame(Rect(area.maxX() - halfSize.width + rightOffset.x,
		area.maxY() - halfSize.height + rightOffset.y, halfSize.width, halfSize.height));
	overlayView->setFrame(area);
	const double rowWidth = static_cast<const OptionsRow&>(*options).contentWidth();
	options->setFrame(Rect(area.midX() - rowWidth / 2, area.minY() + 4, rowWidth, optionSize));
	options->setNeedsLayout();
}

void EmulatorKeyboardController::attachTo(const std::shared_ptr<View>& rootView)
{
	if (rootView == nullptr)
		return;
	const std::shared_ptr<View>& own = view();
	if (own->superview() != rootView.get())
		rootView->addSubview(own);
	own->setFrame(rootView->bounds());
	viewWillAppear();
	rootView->layoutIfNeeded();
	viewDidAppear();
}

void EmulatorKeyboardController::viewWillAppear()
{
	view();
	overlay->viewWillAppear();
	if (controllers.controller() != nullptr)
	{
		hideEverythingForController();
		return;
	}
	// Without a touch screen the controls would only lie over the game: they
	// hide as for a key press, and the first touch (on the stick's or the aim
	// area, which stay) brings them back. The listener hides the halves.
	if (!touchesAvailable())
	{
		overlay->setControlsHidden(true, false);
		return;
	}
	overlay->setControlsHidden(false, false);
	options->setHidden(false);
}

void EmulatorKeyboardController::viewDidAppear()
{
	overlay->viewDidAppear();
	gyro->orientation = int(currentLandscapeOrientation());
}

void EmulatorKeyboardController::viewWillTransitionToSize(Size)
{
	gyro->orientation = int(currentLandscapeOrientation());
}

void EmulatorKeyboardController::pressesBegan(size_t pressCount)
{
	if (pressCount > 0 && overlay != nullptr)
		overlay->setControlsHidden(true, false);
}

void EmulatorKeyboardController::hideHalves(bool hidden)
{
	leftKeyboardView()->setHidden(hidden);
	rightKeyboardView()->setHidden(hidden);
}

void EmulatorKeyboardController::hideEverythingForController()
{
	if (overlay != nullptr)
		overlay->setControlsHidden(true, false);
	options->setHidden(true);
	hideHalves(true);
}

void EmulatorKeyboardController::changeInputMode(const Button& sender)
{
	if (&sender == gearButton.get())
	{
		ControlOptionsPresenter* screens = presenter != nullptr ? presenter : SharedControlOptionsPresenter();
		if (screens == nullptr)
			return;
		std::weak_ptr<EmulatorKeyboardController> weak = weak_from_this();
		screens->presentControlOptions(
			[weak, screens] {
				screens->dismissControlOptions(true);
				// A gyroscope switched on in the screen aims at once.
				if (auto self = weak.lock())
					self->gyro->startIfEnabled();
			},
			true);
		return;
	}
	if (&sender == keyboardButton.get())
	{
		hideHalves(false);
		if (overlay != nullptr)
			overlay->setControlsHidden(true, true);
		customizeButton->setHidden(true);
		root->bringSubviewToFront(*leftView);
		root->bringSubviewToFront(*rightView);
		root->setNeedsLayout();
		return;
	}
	if (&sender == controllerButton.get())
	{
		hideHalves(true);
		if (overlay != nullptr)
			overlay->toggleControlsVisibility();
		customizeButton->setHidden(false);
		root->setNeedsLayout();
		return;
	}
	if (&sender == customizeButton.get() && overlay != nullptr)
		overlay->presentArrangeController();
}

void EmulatorKeyboardController::escButtonPressed()
{
	OverlayInput* input = SharedOverlayInput();
	if (input == nullptr)
		return;
	input->handleOverlayButtonName(escButtonName, true);
	// However long the finger stays, the engine sees a short tap.
	loop.postAfter(escapeReleaseDelay, [] {
		if (OverlayInput* later = SharedOverlayInput())
			later->handleOverlayButtonName(escButtonName, false);
	});
}

void EmulatorKeyboardController::hideRevealButtonPressed(Button& button)
{
	button.setSelected(!button.isSelected());
	const bool folded = button.isSelected();
	for (const std::shared_ptr<Button>& other : {escapeButton, gearButton, keyboardButton, controllerButton, customizeButton})
		other->setHidden(folded);
	button.setAlpha(folded ? 0.2 : 0.4);
	button.setImage(Image::systemSymbol(folded ? "chevron.right.circle" : "chevron.left.circle"));
	root->setNeedsLayout();
	root->layoutIfNeeded();
}

void EmulatorKeyboardController::draggedView(PanGestureRecognizer& recognizer)
{
	View* handle = recognizer.view();
	View* half = handle != nullptr ? handle->superview() : nullptr;
	if (half == nullptr)
		return;
	const Point moved = recognizer.translationIn(root.get());
	half->setCenter(half->center() + moved);
	if (half == leftView.get())
		leftOffset = leftOffset + moved;
	else if (half == rightView.get())
		rightOffset = rightOffset + moved;
	recognizer.setTranslation(Point{}, root.get());
}

void EmulatorKeyboardController::gameControllerNotification(const Notification&)
{
	hideEverythingForController();
}

void EmulatorKeyboardController::toggleAlternateKeys()
{
	leftKeyboardView()->toggleKeyRows();
	rightKeyboardView()->toggleKeyRows();
}

void EmulatorKeyboardController::refreshModifierButtons()
{
	leftKeyboardView()->updateModifierButtons();
	rightKeyboardView()->updateModifierButtons();
}

void EmulatorKeyboardController::setKeyboardAlpha(double alpha)
{
	leftKeyboardView()->setAlpha(alpha);
	rightKeyboardView()->setAlpha(alpha);
}

void EmulatorKeyboardController::controllerDidConnect()
{
	hideEverythingForController();
}

void EmulatorKeyboardController::controllerDidDisconnect()
{
	if (!touchesAvailable())
		return;
	if (overlay != nullptr)
		overlay->setControlsHidden(false, false);
	options->setHidden(false);
}

EmulatorKeyboardController& KeyboardControllerHost::windowCreated(const std::shared_ptr<View>& rootView)
{
	if (made == nullptr)
		made = make();
	made->attachTo(rootView);
	return *made;
}
