#include "controls/arrange_gamepad_control_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/control_views.h"
#include "controls/default_control_layout.h"
#include "controls/select_profile_view.h"
#include "defaults/user_defaults.h"
#include "views/drawing_context.h"

namespace
{

const char* const ScaleKey = "transform.scale";

bool IsControl(const View& view)
{
	return dynamic_cast<const GamepadButtonView*>(&view) != nullptr || dynamic_cast<const DPadView*>(&view) != nullptr;
}

// Only the sizes a button can take; anything else shows at the medium one.
double LoadedButtonSize(double stored)
{
	return GamepadButtonSizeFromRawValue(stored) ? stored : GamepadButtonSizeRawValue(GamepadButtonSize::medium);
}

// A stored origin that is no number is 0, and a control is kept on the
// screen, as a drag keeps it.
double LoadedOrigin(float stored, double size, double span)
{
	const double origin = std::isfinite(stored) ? double(stored) : 0;
	return span > 0 ? std::clamp(origin, 0.0, std::max(0.0, span - size)) : origin;
}

Color ColorOf(const GamepadButtonColor& stored)
{
	return Color{stored.red, stored.green, stored.blue, stored.alpha};
}

}

void BlurEffectView::draw(DrawingContext& context) const
{
	context.fillRect(bounds(), Color{1, 1, 1, 0.3});
}

// The editor's root view: lays the screen out and hands the touches no
// control took to the editor.
class ArrangeGamepadControlViewController::RootView final : public View
{
public:
	explicit RootView(ArrangeGamepadControlViewController& owner) : owner(owner) {}
	void layoutSubviews() override { owner.layoutRoot(); }

private:
	ArrangeGamepadControlViewController& owner;
};

ArrangeGamepadControlViewController::ArrangeGamepadControlViewController(
	DialogPresenter& presenter, UserDefaults* store, RunLoop& loop)
	: presenter(presenter), store(store), loop(loop)
{
}

ArrangeGamepadControlViewController::~ArrangeGamepadControlViewController()
{
	if (root != nullptr)
		root->setNextResponder(nullptr);
}

GamepadButtonProfileManager ArrangeGamepadControlViewController::manager() const
{
	return store != nullptr ? GamepadButtonProfileManager(*store) : GamepadButtonProfileManager();
}

const std::shared_ptr<View>& ArrangeGamepadControlViewController::view()
{
	if (root == nullptr)
		viewDidLoad();
	return root;
}

void ArrangeGamepadControlViewController::viewDidLoad()
{
	const Size screen = presenter.screenSize();
	root = std::make_shared<RootView>(*this);
	root->setFrame(Rect(0, 0, screen.width, screen.height));
	root->setBackgroundColor(Color::black());
	root->setNextResponder(this);

	const Font font = Font::named(ScreenFontName, 24);
	addButton = MakeFilledButton("+", font, Color::white(), DarkGrayColor, {8, 12, 8, 12});
	addButton->addTouchUpInsideAction([this](Button&) { addControlButtonPressed(); });
	root->addSubview(addButton);

	sliderIcon = std::make_shared<ImageView>(Rect(0, 0, 20, 20));
	sliderIcon->setImage(Image::systemSymbol("circle.righthalf.filled"));
	sliderIcon->setTintColor(SystemRedColor);
	slider = std::make_shared<Slider>(Rect(0, 0, 100, 31));
	slider->setTintColor(SystemRedColor);
	slider->setRange(0.1f, 1.0f);
	slider->addValueChangedAction([this](Slider&) { opacitySliderChanged(); });
	root->addSubview(sliderIcon);
	root->addSubview(slider);

	alignHorizontal =
		MakeFilledSymbolButton("align.vertical.center.fill", SystemRedColor, Color::gray(), {8, 8, 8, 8}, 10);
	alignVertical = MakeFilledSymbolButton("align.horizontal.center.fill", SystemRedColor, Color::gray(), {8, 8, 8, 8});
	for (const auto& align : {alignHorizontal, alignVertical})
	{
		align->setSelected(true);
		align->addTouchUpInsideAction([this](Button& button) { alignButtonPressed(button); });
		root->addSubview(align);
	}

	cancel = MakeFilledButton("Cancel", font, SystemRedColor, DarkGrayColor, {4, 16, 4, 16});
	cancel->addTouchUpInsideAction([this](Button&) { cancelButtonPressed(); });
	root->addSubview(cancel);

	// Placed once, by the width the screen has now.
	trash = std::make_shared<ImageView>(Rect((screen.width - 50) / 2, 54, trashSide, trashSide));
	trash->setImage(Image::systemSymbol(trashSymbol));
	trash->setTintColor(SystemRedColor);
	root->addSubview(trash);

	profiles = MakeFilledButton("Profiles", font, Color::white(), DarkGrayColor, {4, 24, 4, 24});
	profiles->addTouchUpInsideAction([this](Button& button) { profilesButtonPressed(button); });
	root->addSubview(profiles);
	save = MakeFilledButton("Save", font, SystemGreenColor, DarkGrayColor, {4, 24, 4, 24});
	save->addTouchUpInsideAction([this](Button&) { saveButtonPressed(); });
	root->addSubview(save);

	const Font small = Font::named(ScreenFontName, 18);
	instructions = MakeTextBlock(
		"Tap and drag to move controls.\nTap to show customization options.\nDrag to the trash icon to remove.", small,
		TextAlignment::center);
	instructions->setTextColor(Color::white());
	instructions->setAlpha(0.5);
	root->addSubview(instructions);
	profileLabel = MakeTextBlock("", small, TextAlignment::center);
	profileLabel->setTextColor(SystemGreenColor);
	profileLabel->setAlpha(0.6);
	root->addSubview(profileLabel);

	overlay = std::make_shared<View>();
	blur = std::make_shared<BlurEffectView>(BlurEffectView::Style::light);
	overlay->addSubview(blur);
	root->addSubview(overlay);

	addPicker = std::make_shared<AddGamepadControlViewController>();
	const std::shared_ptr<View>& panel = addPicker->view();
	panel->setBackgroundColor(Color::black().withAlpha(0.8));
	panel->setClipsToBounds(true);
	panel->setHidden(true);
	overlay->addSubview(panel);
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	addPicker->didSelectControlClosure = [weak](GamepadControl control) {
		if (auto editor = weak.lock())
			editor->placeNewControl(control);
	};
	addPicker->didCloseClosure = [weak] {
		if (auto editor = weak.lock())
		{
			editor->mode = ViewMode::arrange;
			editor->updateViewMode();
		}
	};

	root->bringSubviewToFront(*overlay);
	updateViewMode();
	root->layoutIfNeeded();
}

void ArrangeGamepadControlViewController::layoutRoot()
{
	const Rect area = root->bounds();
	auto sized = [](const std::shared_ptr<View>& view, double x, double y) {
		const Size size = view->bounds().size;
		view->setFrame(Rect(x, y, size.width, size.height));
	};
	sized(addButton, area.minX() + 16, area.minY() + 8);
	const double rowMiddle = addButton->frame().midY();
	const double rowX = addButton->frame().maxX() + 16;
	sized(sliderIcon, rowX, rowMiddle - sliderIcon->bounds().height() / 2);
	sized(slider, sliderIcon->frame().maxX() + 4, rowMiddle - slider->bounds().height() / 2);
	sized(alignHorizontal, slider->frame().maxX() + 8, rowMiddle - alignHorizontal->bounds().height() / 2);
	sized(alignVertical, alignHorizontal->frame().maxX() + 8, rowMiddle - alignVertical->bounds().height() / 2);
	const double top = addButton->frame().minY();
	sized(cancel, area.maxX() - 16 - cancel->bounds().width(), top);
	sized(profiles, cancel->frame().minX() - 8 - profiles->bounds().width(), top);
	sized(save, profiles->frame().minX() - 8 - save->bounds().width(), top);

	const Size text = instructions->bounds().size;
	sized(instructions, area.midX() - text.width / 2, area.midY() - text.height / 2);
	const Size label = TextSize(profileLabel->text(), profileLabel->font());
	profileLabel->setFrame(
		Rect(area.midX() - label.width / 2, instructions->frame().minY() - 20 - label.height, label.width, label.height));

	overlay->setFrame(area);
	blur->setFrame(Rect(0, 0, area.width(), area.height()));
	addControlView()->setFrame(Rect(area.midX() - addPanelSize.width / 2, area.midY() - addPanelSize.height / 2,
		addPanelSize.width, addPanelSize.height));
}

void ArrangeGamepadControlViewController::viewWillAppear()
{
	view();
	loadLayout();
}

std::vector<std::shared_ptr<View>> ArrangeGamepadControlViewController::controls() const
{
	std::vector<std::shared_ptr<View>> found;
	if (root == nullptr)
		return found;
	for (const std::shared_ptr<View>& subview : root->subviews())
		if (IsControl(*subview))
			found.push_back(subview);
	return found;
}

void ArrangeGamepadControlViewController::removeControls()
{
	for (const std::shared_ptr<View>& control : controls())
		control->removeFromSuperview();
}

GamepadButtonLayoutProfile ArrangeGamepadControlViewController::buildDefaultProfile(const std::string& name)
{
	createDefaultControls(*root);
	root->setNeedsLayout();
	root->layoutIfNeeded();
	GamepadButtonLayoutProfile built;
	built.name = name;
	for (const std::shared_ptr<View>& control : controls())
	{
		const Rect frame = control->frame();
		built.positions.push_back({control->tag(), float(frame.origin.x), float(frame.origin.y)});
	}
	built.opacity = slider->value();
	built.lastUpdatedAt = Date::now();
	return built;
}

void ArrangeGamepadControlViewController::loadLayout()
{
	view();
	if (!profile)
	{
		// The store's current profile falls back on its "Default" when the
		// last-used one is gone, so the factory layout is built only when
		// there is no "Default" to edit.
		profile = manager().loadCurrentProfile();
		if (profile)
			rememberLastUsedProfile();
		else
		{
			// The slider has held no profile's value yet: the factory layout
			// gets the overlay's own opacity, not the slider's least.
			slider->setValue(initialOpacity);
			removeControls();
			profile = buildDefaultProfile("Default");
			rememberLastUsedProfile();
			manager().saveProfile(*profile, true);
			// Rebuilt below at once, so that they can be arranged now.
		}
	}
	if (!profile)
		return;
	removeControls();
	for (size_t i = 0; i < profile->positions.size(); i++)
		placeProfileControl(i);
	root->bringSubviewToFront(*overlay);
	setControlsAlpha(profile->opacity);
	slider->setValue(profile->opacity);
}

void ArrangeGamepadControlViewController::addArrangeableControl(const std::shared_ptr<AlignableView>& control)
{
	if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()))
	{
		button->setOperationMode(GamepadButtonTypeOperationMode::arranging);
		button->setDelegate(weak_from_this());
	}
	else if (auto* dPad = dynamic_cast<DPadView*>(control.get()))
	{
		dPad->setAnimated(false);
		dPad->setDelegate(weak_from_this());
	}
	root->addSubview(control);
	root->bringSubviewToFront(*overlay);
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	control->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([weak](PanGestureRecognizer& pan) {
		if (auto editor = weak.lock())
			editor->handlePan(pan);
	}));
}

void ArrangeGamepadControlViewController::placeProfileControl(size_t index)
{
	if (!profile || index >= profile->positions.size())
		return;
	const GamepadButtonPosition& position = profile->positions[index];
	std::optional<Color> color;
	if (index < profile->colors.size())
		color = ColorOf(profile->colors[index]);
	const double stored = index < profile->sizes.size() ? profile->sizes[index] : 80;
	double size = LoadedButtonSize(stored);

	std::shared_ptr<AlignableView> control = makeControlView(GamepadControl(position.button));
	control->setPlacedByFrame(true);
	control->setTag(intptr_t(position.button));
	if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()))
	{
		button->deactivateSizeConstraints();
		// The size button goes on from the size shown.
		if (const auto loaded = GamepadButtonSizeFromRawValue(size))
			button->setButtonSize(*loaded);
	}
	else
		size = DPadView::idlePictureSize;
	const Size area = root->bounds().size;
	control->setFrame(Rect(LoadedOrigin(position.originX, size, area.width),
		LoadedOrigin(position.originY, size, area.height), size, size));
	if (auto* colored = dynamic_cast<CustomizableColor*>(control.get()))
		colored->setCustomizedColor(color);
	addArrangeableControl(control);
}

void ArrangeGamepadControlViewController::placeNewControl(GamepadControl value)
{
	std::shared_ptr<AlignableView> control = makeControlView(value);
	control->setPlacedByFrame(true);
	control->setTag(intptr_t(value));
	double size = GamepadButtonSizeRawValue(GamepadButtonSize::medium);
	if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()))
		button->deactivateSizeConstraints();
	else
		size = DPadView::idlePictureSize;
	const Rect area = root->frame();
	control->setFrame(
		Rect(double(float((area.width() - 50) / 2)), double(float((area.height() - 50) / 2)), size, size));
	// New controls start uncoloured, which shows gray.
	if (auto* colored = dynamic_cast<CustomizableColor*>(control.get()))
		colored->setCustomizedColor(std::nullopt);
	addArrangeableControl(control);
	mode = ViewMode::arrange;
	updateViewMode();
}

void ArrangeGamepadControlViewController::setControlsAlpha(float alpha)
{
	for (const std::shared_ptr<View>& control : controls())
		control->setAlpha(alpha);
}

void ArrangeGamepadControlViewController::updateViewMode()
{
	const bool hidden = mode != ViewMode::addControl;
	overlay->setHidden(hidden);
	addControlView()->setHidden(hidden);
}

void ArrangeGamepadControlViewController::touchesEnded(const TouchSet& touches, const Event* event)
{
	if (touches.empty() || root == nullptr)
		return;
	const Point at = touches.front()->locationIn(overlay.get());
	const View* hit = root->hitTest(root->convertFrom(at, overlay.get()), event);
	// Anywhere on the panel, its own background views included, is no tap
	// on the cover.
	const std::shared_ptr<View> panel = addControlView();
	if (hit == panel.get() || (hit != nullptr && panel != nullptr && hit->isDescendantOf(*panel)))
		return;
	if (mode == ViewMode::addControl)
	{
		mode = ViewMode::arrange;
		updateViewMode();
	}
}

void ArrangeGamepadControlViewController::addControlButtonPressed()
{
	mode = ViewMode::addControl;
	updateViewMode();
}

void ArrangeGamepadControlViewController::alignButtonPressed(Button& button)
{
	button.setSelected(!button.isSelected());
	button.setTintColor(button.isSelected() ? SystemRedColor : Color::white());
	button.setBackgroundColor(button.isSelected() ? Color::white() : Color::gray());
}

void ArrangeGamepadControlViewController::opacitySliderChanged()
{
	setControlsAlpha(slider->value());
}

void ArrangeGamepadControlViewController::animateTrash(double scale)
{
	const double shown = trash->transform().scaleX;
	if (shown == scale)
		return;
	// From where the drawing is now, so that a turn midway does not jump.
	const Clock::TimePoint now = loop.clock().now();
	BasicAnimation grow;
	grow.keyPath = ScaleKey;
	grow.fromValue = trash->animatedValue(ScaleKey, now).value_or(shown);
	grow.toValue = scale;
	grow.duration = trashAnimationDuration;
	grow.beginTime = now;
	trash->setTransform(Transform::scale(scale, scale));
	trash->addAnimation(ScaleKey, grow);
}

void ArrangeGamepadControlViewController::handlePan(PanGestureRecognizer& recognizer)
{
	View* dragged = recognizer.view();
	if (dragged == nullptr || root == nullptr || dragged->superview() != root.get())
		return;
	const PanGestureRecognizer::State state = recognizer.state();
	const Point moved = recognizer.translationIn(root.get());
	const double halfWidth = dragged->bounds().width() / 2;
	const double halfHeight = dragged->bounds().height() / 2;
	const Size area = root->bounds().size;
	const Point was = dragged->center();
	dragged->setCenter({std::max(halfWidth, std::min(was.x + moved.x, area.width - halfWidth)),
		std::max(halfHeight, std::min(was.y + moved.y, area.height - halfHeight))});
	recognizer.setTranslation({}, root.get());

	const bool dragging = state == PanGestureRecognizer::State::began || state == PanGestureRecognizer::State::changed;
	auto tint = [&](const std::optional<Color>& own) { return dragging ? SystemBlueColor : own.value_or(Color::gray()); };
	if (auto* button = dynamic_cast<GamepadButtonView*>(dragged))
		button->imageView()->setTintColor(tint(button->customizedColor()));
	else if (auto* dPad = dynamic_cast<DPadView*>(dragged))
		dPad->imageView()->setTintColor(tint(dPad->customizedColor()));

	if (auto* alignable = dynamic_cast<AlignableView*>(dragged))
	{
		auto neighbours = [&] {
			std::vector<View*> list;
			for (const std::shared_ptr<View>& subview : root->subviews())
				if (dynamic_cast<AlignableView*>(subview.get()) != nullptr)
					list.push_back(subview.get());
			return list;
		};
		const bool horizontal = alignHorizontal->isSelected();
		const bool vertical = alignVertical->isSelected();
		if (state == PanGestureRecognizer::State::began)
			alignable->setupGuides();
		if (state != PanGestureRecognizer::State::cancelled)
			alignable->showGuides(neighbours(), horizontal, vertical);
		if (state == PanGestureRecognizer::State::ended)
			alignable->snapToGuides(neighbours(), horizontal, vertical);
		// A drag the system took away leaves no guides behind either.
		if (state == PanGestureRecognizer::State::ended || state == PanGestureRecognizer::State::cancelled)
		{
			alignable->horizontalGuide()->removeFromSuperview();
			alignable->verticalGuide()->removeFromSuperview();
		}
	}

	const bool over = trash->frame().contains(dragged->center());
	animateTrash(over ? trashHoverScale : 1);
	if (state == PanGestureRecognizer::State::ended && over)
	{
		// Held while it leaves: the recogniser running this belongs to it.
		const std::shared_ptr<View> keep = dragged->shared_from_this();
		dragged->removeFromSuperview();
		animateTrash(1);
	}
}

void ArrangeGamepadControlViewController::openColorPicker(const std::shared_ptr<View>& control, const std::string& title)
{
	auto picker = std::make_shared<ColorPickerController>();
	picker->title = title;
	picker->supportsAlpha = false;
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	picker->didSelectColor = [weak](const Color& color, bool continuously) {
		if (auto editor = weak.lock())
			editor->colorPickerDidSelectColor(color, continuously);
	};
	colorTarget = control;
	presenter.present(picker, true);
}

void ArrangeGamepadControlViewController::gamepadButtonColorCustomizeTapped(GamepadButtonView& button)
{
	openColorPicker(button.shared_from_this(), "Button " + button.buttonName());
}

void ArrangeGamepadControlViewController::dPadColorCustomizeTapped(DPadView& dPad)
{
	openColorPicker(dPad.shared_from_this(), "D-Pad");
}

CustomizableColor* ArrangeGamepadControlViewController::buttonSelectedForCustomizingColor() const
{
	return dynamic_cast<CustomizableColor*>(colorTarget.lock().get());
}

void ArrangeGamepadControlViewController::colorPickerDidSelectColor(const Color& color, bool)
{
	printf("Picked color: sRGB %g %g %g %g\n", color.red, color.green, color.blue, color.alpha);
	CustomizableColor* target = buttonSelectedForCustomizingColor();
	if (target == nullptr)
		return;
	// Too dark to see on the black screen.
	const bool dark = color.red < 0.2 && color.green < 0.2 && color.blue < 0.2;
	target->setCustomizedColor(dark ? Color::gray() : color);
}

void ArrangeGamepadControlViewController::saveLayout(const std::string& name)
{
	positions.clear();
	colors.clear();
	sizes.clear();
	for (const std::shared_ptr<View>& subview : root->subviews())
	{
		if (IsControl(*subview))
		{
			const Rect frame = subview->frame();
			positions.push_back({subview->tag(), float(frame.origin.x), float(frame.origin.y)});
			sizes.push_back(frame.width());
		}
		if (const auto* colored = dynamic_cast<const CustomizableColor*>(subview.get()))
		{
			const Color color = colored->customizedColor().value_or(Color::gray());
			colors.push_back({color.red, color.green, color.blue, 1.0});
		}
	}
	GamepadButtonLayoutProfile saved{name, positions, colors, sizes, slider->value(), Date::now()};
	profile = saved;
	rememberLastUsedProfile();
	manager().saveProfile(saved, true);
	if (onSaveClosure)
		onSaveClosure();
}

void ArrangeGamepadControlViewController::rememberLastUsedProfile()
{
	if (!profile)
		return;
	UserDefaults& defaults = store != nullptr ? *store : UserDefaults::standard();
	defaults.set(GamepadButtonProfileManager::userDefaultsLastUsedKey, profile->name);
	profileLabel->setText("Current Profile: " + profile->name);
	root->setNeedsLayout();
}

void ArrangeGamepadControlViewController::saveButtonPressed()
{
	if (!profile)
	{
		printf("%s", missingProfileMessage);
		return;
	}
	saveLayout(profile->name);
	// Held: dismissing lets the presenter go of the editor.
	const std::shared_ptr<ArrangeGamepadControlViewController> self = shared_from_this();
	presenter.dismiss(static_cast<const void*>(static_cast<PresentableScreen*>(this)), true);
}

void ArrangeGamepadControlViewController::cancelButtonPressed()
{
	if (onSaveClosure)
		onSaveClosure();
	const std::shared_ptr<ArrangeGamepadControlViewController> self = shared_from_this();
	presenter.dismiss(static_cast<const void*>(static_cast<PresentableScreen*>(this)), true);
}
