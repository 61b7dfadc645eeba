#include "controls/touch_control_view_controller.h"

#include <algorithm>
#include <cmath>

#include "controls/arrange_gamepad_control_view_controller.h"
#include "controls/control_options.h"
#include "controls/control_views.h"
#include "controls/debug_log.h"
#include "controls/default_control_layout.h"
#include "controls/held_key_ledger.h"
#include "controls/input_holders.h"
#include "controls/overlay_input.h"
#include "defaults/user_defaults.h"
#include "views/drawing_context.h"

namespace
{

bool IsControl(const View& view)
{
	return dynamic_cast<const GamepadButtonView*>(&view) != nullptr || dynamic_cast<const DPadView*>(&view) != nullptr;
}

// A stored size as the overlay shows it: a size that is no positive number
// is the default, any other is kept within the bounds.
double ShownSize(double stored)
{
	if (!std::isfinite(stored) || stored <= 0)
		return TouchControlViewController::defaultButtonSize;
	return std::clamp(
		stored, TouchControlViewController::smallestButtonSize, TouchControlViewController::largestButtonSize);
}

// A stored origin inside a span of the given length (when the span is
// known); an origin that is no number is 0.
double ShownOrigin(float stored, double size, double span)
{
	double origin = std::isfinite(stored) ? double(stored) : 0;
	if (span > 0)
		origin = std::clamp(origin, 0.0, std::max(0.0, span - size));
	return origin;
}

HeldKeyLedger::Holder HolderOf(const void* overlay, const GamepadButtonView& button)
{
	return {overlay, reinterpret_cast<uintptr_t>(&button)};
}

}

// The overlay's root view: it places the guide, the stick and the aim area,
// keeps the factory layout to its rule, and tells the overlay after every
// layout pass.
class TouchControlViewController::RootView final : public View
{
public:
	explicit RootView(TouchControlViewController& owner) : owner(owner) {}
	void layoutSubviews() override
	{
		owner.layoutRoot();
		owner.viewDidLayoutSubviews();
	}

private:
	TouchControlViewController& owner;
};

TouchControlGuideOverlayView::Zone::Zone(const char* text, double red, double borderWidth) : border(borderWidth)
{
	setBackgroundColor(Color{red, 0, 0, 0.4});
	word->setText(text);
	word->setFont(Font::named("PerfectDOSVGA437", 24));
	word->setTextAlignment(TextAlignment::center);
	addSubview(word);
}

void TouchControlGuideOverlayView::Zone::layoutSubviews()
{
	// Wide enough for the word, centred, 60 points below the zone's centre.
	const Rect& area = bounds();
	const double height = 30;
	word->setFrame(Rect(0, area.midY() + 60 - height / 2, area.size.width, height));
}

void TouchControlGuideOverlayView::Zone::draw(DrawingContext& context) const
{
	const Rect& area = bounds();
	const StrokeStyle style{Color::black(), border, {}, 0};
	const Point corners[] = {{area.minX(), area.minY()}, {area.maxX(), area.minY()}, {area.maxX(), area.maxY()},
		{area.minX(), area.maxY()}};
	for (size_t i = 0; i < 4; i++)
		context.strokeLine(corners[i], corners[(i + 1) % 4], style);
}

TouchControlGuideOverlayView::TouchControlGuideOverlayView()
	: move(std::make_shared<Zone>("MOVE", 0, 1)), aim(std::make_shared<Zone>("AIM", 1, 2))
{
	addSubview(move);
	addSubview(aim);
}

void TouchControlGuideOverlayView::layoutSubviews()
{
	const Rect& area = bounds();
	const double middle = area.midX();
	move->setFrame(Rect(area.minX() + 2, area.minY() + 2, std::max(0.0, middle - 4 - (area.minX() + 2)),
		std::max(0.0, area.size.height - 4)));
	aim->setFrame(Rect(middle + 4, area.minY() + 2, std::max(0.0, area.maxX() - 2 - (middle + 4)),
		std::max(0.0, area.size.height - 4)));
}

TouchControlViewController::TouchControlViewController(
	RunLoop& loop, UserDefaults* store, std::unique_ptr<ImpactFeedbackGenerator> generator, DialogPresenter* presenter)
	: loop(loop),
	  store(store != nullptr ? *store : UserDefaults::standard()),
	  presenter(presenter != nullptr ? *presenter : DialogPresenter::shared()),
	  generator(generator != nullptr ? std::move(generator) : MakeLightImpactFeedbackGenerator()),
	  aimControls(std::make_shared<AimControlsView>(Rect(), loop))
{
}

TouchControlViewController::~TouchControlViewController()
{
	if (timer != nullptr)
		timer->invalidate();
	HeldKeyLedger::shared().releaseAll(this);
}

const std::shared_ptr<View>& TouchControlViewController::view()
{
	if (root == nullptr)
		viewDidLoad();
	return root;
}

double TouchControlViewController::now() const
{
	return ToSeconds(loop.clock().now().time_since_epoch());
}

void TouchControlViewController::viewDidLoad()
{
	root = std::make_shared<RootView>(*this);
	root->setNextResponder(nullptr);

	guideOverlay->setHidden(true);
	root->addSubview(guideOverlay);

	joystick = std::make_shared<JoystickView>();
	joystick->setBackgroundColor(Color::clear());
	joystick->setDelegate(weak_from_this());
	root->addSubview(joystick);

	// A second aim area replaces the one made with the overlay.
	aimControls = std::make_shared<AimControlsView>(Rect(), loop);
	aimControls->setBackgroundColor(Color::clear());
	aimControls->setDelegate(weak_from_this());
	root->addSubview(aimControls);

	std::weak_ptr<TouchControlViewController> weak = weak_from_this();
	timer = loop.scheduleTimer(guideInterval, true, [weak](Timer&) {
		if (auto overlay = weak.lock())
			overlay->guideTimerFired();
	});
}

void TouchControlViewController::layoutRoot()
{
	const Rect& area = root->bounds();
	const double half = area.size.width / 2;
	guideOverlay->setFrame(area);
	joystick->setFrame(Rect(area.minX(), area.minY(), half, area.size.height));
	aimControls->setFrame(Rect(area.minX() + half, area.minY(), area.size.width - half, area.size.height));
	// The factory layout follows its rule while its controls are still on
	// the root view and laid out by it.
	const bool followsRule = defaultControls.size() == std::size(DefaultControlValues) &&
		std::all_of(defaultControls.begin(), defaultControls.end(),
			[&](const std::shared_ptr<View>& control) { return control->superview() == root.get() && !control->placedByFrame(); });
	if (followsRule)
		placeDefaultControls(area.size, defaultControls);
}

void TouchControlViewController::viewWillAppear()
{
	view();
	loadControls();
}

void TouchControlViewController::viewDidLayoutSubviews()
{
	if (!needsSavingDefaults)
		return;
	std::vector<GamepadButtonPosition> positions;
	for (const std::shared_ptr<View>& control : controls())
	{
		const Rect frame = control->frame();
		positions.push_back({control->tag(), float(frame.origin.x), float(frame.origin.y)});
	}
	if (!positions.empty())
	{
		GamepadButtonProfileManager(store).saveProfile(
			GamepadButtonLayoutProfile{"Default", std::move(positions), {}, {}, 0.8f, Date::now()}, true);
		rememberLayoutSize();
	}
	needsSavingDefaults = false;
}

void TouchControlViewController::rememberLayoutSize()
{
	const Size area = root->bounds().size;
	store.set(layoutWidthKey, area.width);
	store.set(layoutHeightKey, area.height);
}

void TouchControlViewController::viewDidAppear()
{
	lastTouch = now();
	guideOverlay->setHidden(true);
}

void TouchControlViewController::viewDidDisappear()
{
	if (timer != nullptr)
		timer->invalidate();
	// Fingers on a gone overlay lift nowhere the engine would hear of.
	HeldKeyLedger::shared().releaseAll(this);
}

std::vector<std::shared_ptr<View>> TouchControlViewController::controls() const
{
	std::vector<std::shared_ptr<View>> found;
	if (root == nullptr)
		return found;
	for (const std::shared_ptr<View>& subview : root->subviews())
		if (IsControl(*subview))
			found.push_back(subview);
	return found;
}

void TouchControlViewController::removeControls()
{
	for (const std::shared_ptr<View>& control : controls())
	{
		if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()))
			HeldKeyLedger::shared().release(HolderOf(this, *button));
		control->removeFromSuperview();
	}
	defaultControls.clear();
}

void TouchControlViewController::loadControls()
{
	view();
	const std::optional<GamepadButtonLayoutProfile> profile = GamepadButtonProfileManager(store).loadCurrentProfile();
	if (!profile)
	{
		needsSavingDefaults = true;
		defaultControls = createDefaultControls(*root, weak_from_this(), weak_from_this());
		return;
	}
	removeControls();
	for (size_t i = 0; i < profile->positions.size(); i++)
		addProfileControl(*profile, i);
	applyControlsOpacity(profile->opacity);
}

void TouchControlViewController::addProfileControl(const GamepadButtonLayoutProfile& profile, size_t index)
{
	const GamepadButtonPosition& position = profile.positions[index];
	std::shared_ptr<AlignableView> control = makeControlView(GamepadControl(position.button));
	control->setPlacedByFrame(true);
	control->setTag(intptr_t(position.button));
	root->addSubview(control);

	std::optional<Color> color;
	if (index < profile.colors.size())
	{
		const GamepadButtonColor& stored = profile.colors[index];
		color = Color{stored.red, stored.green, stored.blue, stored.alpha};
	}
	double size = dPadSize;
	if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()))
	{
		button->setDelegate(weak_from_this());
		size = ShownSize(index < profile.sizes.size() ? profile.sizes[index] : defaultButtonSize);
		button->deactivateSizeConstraints();
	}
	else if (auto* dPad = dynamic_cast<DPadView*>(control.get()))
		dPad->setDelegate(weak_from_this());

	const Size area = root->bounds().size;
	float originX = position.originX, originY = position.originY;
	const std::optional<double> laidWidth = store.real(layoutWidthKey), laidHeight = store.real(layoutHeightKey);
	if (laidWidth && laidHeight && *laidWidth > 0 && *laidHeight > 0 && area.width > 0 && area.height > 0)
	{
		// As the factory layout's constraints place them: every control
		// keeps its distance to the bottom edge (the thumbs' edge), and one
		// of the right half its distance to the right edge.
		if (std::isfinite(originX) && originX + size / 2 > *laidWidth / 2)
			originX += float(area.width - *laidWidth);
		if (std::isfinite(originY))
			originY += float(area.height - *laidHeight);
	}
	control->setFrame(Rect(ShownOrigin(originX, size, area.width), ShownOrigin(originY, size, area.height), size, size));
	if (auto* colored = dynamic_cast<CustomizableColor*>(control.get()))
		colored->setCustomizedColor(color);
}

void TouchControlViewController::presentArrangeController()
{
	auto editor = std::make_shared<ArrangeGamepadControlViewController>(presenter, &store, loop);
	std::weak_ptr<TouchControlViewController> weak = weak_from_this();
	editor->onSaveClosure = [weak] {
		if (auto overlay = weak.lock())
		{
			// The editor lays the controls out over the whole window.
			overlay->rememberLayoutSize();
			overlay->loadControls();
		}
	};
	presenter.present(std::static_pointer_cast<PresentableScreen>(editor), ModalPresentationStyle::fullScreen, true);
}

void TouchControlViewController::setControlsHidden(bool hidden, bool silently)
{
	view();
	if (hidden)
	{
		guideOverlay->setHidden(true);
		HeldKeyLedger::shared().releaseAll(this);
	}
	for (const std::shared_ptr<View>& control : controls())
		control->setHidden(hidden);
	if (!silently && onControlsVisibilityChange)
		onControlsVisibilityChange(hidden);
}

void TouchControlViewController::toggleControlsVisibility()
{
	for (const std::shared_ptr<View>& control : controls())
	{
		control->setHidden(!control->isHidden());
		if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()); button != nullptr && control->isHidden())
			HeldKeyLedger::shared().release(HolderOf(this, *button));
	}
}

void TouchControlViewController::applyControlsOpacity(float alpha)
{
	for (const std::shared_ptr<View>& control : controls())
		control->setAlpha(alpha);
}

void TouchControlViewController::stamp()
{
	lastTouch = now();
	guideOverlay->setHidden(true);
}

void TouchControlViewController::guideTimerFired()
{
	CONTROLS_DEBUG_LOG("guideTimerFired!\n");
	const bool enabled = ControlOptionsViewModel::shared().enableTouchControlsGuideOverlay.get();
	// The hint is about the controls: while they are hidden (someone plays
	// with keys or a pad, who stays "idle" here for good) it would only lie
	// over the game.
	const std::vector<std::shared_ptr<View>> shown = controls();
	const bool controlsShown =
		std::any_of(shown.begin(), shown.end(), [](const std::shared_ptr<View>& control) { return !control->isHidden(); });
	if (enabled && controlsShown && guideOverlay->isHidden() && guideShown < 1 && lastTouch &&
		now() - *lastTouch > guideOverlayTimeIntervalThreshold)
	{
		guideOverlay->setAlpha(0);
		guideOverlay->setHidden(false);
		guideOverlay->setAlpha(1);
		BasicAnimation fadeIn;
		fadeIn.keyPath = "opacity";
		fadeIn.fromValue = 0;
		fadeIn.toValue = 1;
		fadeIn.duration = 0.5;
		guideOverlay->addAnimation("opacity", fadeIn);
		guideShown++;
	}
	if (!(guideShown < 1 && enabled) && timer != nullptr)
		timer->invalidate();
}

void TouchControlViewController::forwardToAim(
	GamepadButtonView& button, const TouchSet& touches, const Event* event, bool began)
{
	const Touch* finger = FirstFinger(touches);
	if (finger == nullptr || root == nullptr)
		return;
	const Point point = button.convertTo(finger->locationIn(&button), root.get());
	if (!ControlOptionsViewModel::shared().touchButtonDraggingToAim.get() || !aimControls->frame().contains(point))
		return;
	if (began)
		aimControls->touchesBegan(touches, event);
	else
		aimControls->touchesMoved(touches, event);
}

void TouchControlViewController::gamepadButtonTouchesBegan(
	GamepadButtonView& button, const TouchSet& touches, const Event* event)
{
	forwardToAim(button, touches, event, true);
}

void TouchControlViewController::gamepadButtonTouchesMoved(
	GamepadButtonView& button, const TouchSet& touches, const Event* event)
{
	forwardToAim(button, touches, event, false);
}

void TouchControlViewController::gamepadButtonPressed(GamepadButtonView& button, bool isMoving)
{
	OverlayInput* input = SharedOverlayInput();
	if (input == nullptr)
		return;
	// A move of the finger is no new press: the key went down at the
	// touch-down and stays down until the lift.
	if (!isMoving)
	{
		const int64_t control = button.tag();
		const int key = input->keyForControl(control);
		if (key != 0)
		{
			HeldKeyLedger::shared().press(HolderOf(this, button), key, [control](bool pressed) {
				if (OverlayInput* adapter = SharedOverlayInput())
					adapter->handleGameControl(control, pressed);
			});
		}
		if (ControlOptionsViewModel::shared().touchControlHapticFeedback.get())
			generator->impactOccurred();
	}
	stamp();
}

void TouchControlViewController::gamepadButtonReleased(
	GamepadButtonView& button, const TouchSet& touches, const Event* event)
{
	if (SharedOverlayInput() == nullptr)
		return;
	HeldKeyLedger::shared().release(HolderOf(this, button));
	if (ControlOptionsViewModel::shared().touchButtonDraggingToAim.get() && aimControls->frame().contains(button.center()))
		aimControls->touchesEnded(touches, event);
	stamp();
}

void TouchControlViewController::dPadDirectionChanged(DPadView& dPad, DPadDirection)
{
	OverlayInput* input = SharedOverlayInput();
	if (input == nullptr)
		return;
	input->handleOverlayDPad(dPad.currentDirection());
	if (ControlOptionsViewModel::shared().touchControlHapticFeedback.get())
		generator->impactOccurred();
	stamp();
}

void TouchControlViewController::dPadReleased(DPadView&)
{
	OverlayInput* input = SharedOverlayInput();
	if (input == nullptr)
		return;
	input->handleOverlayDPad(DPadCentre);
	stamp();
}

void TouchControlViewController::joystickDidBegin()
{
	setControlsHidden(false, false);
}

void TouchControlViewController::joystickDidEnd()
{
	OverlayInput* input = SharedOverlayInput();
	if (input == nullptr)
		return;
	for (int direction : {0, 1, 3, 2})
		input->handleLeftThumbstickDirectionalInput(direction, false);
	stamp();
}

void TouchControlViewController::aimControlsDidBeginTouch()
{
	setControlsHidden(false, false);
}

void TouchControlViewController::aimControlsDidMove(float dx, float dy)
{
	MouseInputHolder::shared().setTouchAimDeltas(dx, dy, ControlOptionsViewModel::shared().aimSensitivity.get());
	stamp();
}

void TouchControlViewController::aimControlsDidEndTouch()
{
	MouseInputHolder::shared().clearTouchAimDeltas();
	stamp();
}

void TouchControlViewController::aimControlsDidStopMoving()
{
	MouseInputHolder::shared().clearTouchAimDeltas();
	stamp();
}
