#include "controls/keyboard_views.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "views/drawing_context.h"
#include "views/painter.h"
#include "views/window.h"

using namespace keyboard_look;

namespace
{

// The rectangle a view's bounds cover in another view's coordinates (null:
// the window's).
Rect BoundsIn(const View& view, const View* other)
{
	const Rect& area = view.bounds();
	const Point a = view.convertTo(area.origin, other);
	const Point b = view.convertTo(Point{area.maxX(), area.maxY()}, other);
	return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}

// A horizontal row of fixed-size items, left to right; an item without a
// width (the slider) takes what the others leave.
class EmulatorKeyboardView::RowView final : public View
{
public:
	void add(std::shared_ptr<View> item, std::optional<Size> size)
	{
		items.push_back({item, size});
		addSubview(std::move(item));
	}
	double contentHeight() const
	{
		double height = 0;
		for (const Item& item : items)
			height = std::max(height, item.size ? item.size->height : keyHeight);
		return height;
	}
	void layoutSubviews() override
	{
		double fixed = 0;
		for (const Item& item : items)
			fixed += item.size ? item.size->width : 0;
		fixed += keySpacing * double(items.empty() ? 0 : items.size() - 1);
		const double flexible = std::max(0.0, bounds().width() - fixed);
		double x = 0;
		for (const Item& item : items)
		{
			const Size size = item.size.value_or(Size{flexible, bounds().height()});
			item.view->setFrame(Rect(x, 0, size.width, size.height));
			x += size.width + keySpacing;
		}
	}

private:
	struct Item
	{
		std::shared_ptr<View> view;
		std::optional<Size> size;
	};
	std::vector<Item> items;
};

// One layer: its rows top to bottom, each as wide as the layer.
class EmulatorKeyboardView::StackView final : public View
{
public:
	void addRow(std::shared_ptr<RowView> row)
	{
		rows.push_back(row);
		addSubview(std::move(row));
	}
	double contentHeight() const
	{
		double height = 0;
		for (const std::shared_ptr<RowView>& row : rows)
			height += row->contentHeight();
		return height + rowSpacing * double(rows.empty() ? 0 : rows.size() - 1);
	}
	void layoutSubviews() override
	{
		double y = 0;
		for (const std::shared_ptr<RowView>& row : rows)
		{
			const double height = row->contentHeight();
			row->setFrame(Rect(0, y, bounds().width(), height));
			y += height + rowSpacing;
		}
	}

private:
	std::vector<std::shared_ptr<RowView>> rows;
};

KeyboardButton::KeyboardButton(std::shared_ptr<KeyboardKey> key) : boundKey(std::move(key))
{
}

void KeyboardButton::updateColors()
{
	const Color& color = isHighlighted() ? keyHighlighted : isSelected() ? keySelected : keyNormal;
	setBackgroundColor(color);
	border = color;
	setTitleColor(labelColor);
}

void KeyboardButton::setSelected(bool value)
{
	Button::setSelected(value);
	updateColors();
}

std::optional<Image> KeyboardButton::shownImage() const
{
	if ((isHighlighted() || isSelected()) && highlightedImage)
		return highlightedImage;
	return image();
}

bool KeyboardButton::pointInside(Point point, const Event*) const
{
	const Rect& area = bounds();
	return Rect(area.origin.x - 10, area.origin.y - 10, area.width() + 30, area.height() + 30).contains(point);
}

void KeyboardButton::run(const KeyAction& action)
{
	if (!action)
		return;
	// The action may take the button out of the tree.
	std::shared_ptr<View> self = shared_from_this();
	action(*this);
}

void KeyboardButton::touchesBegan(const TouchSet& touches, const Event* event)
{
	Button::touchesBegan(touches, event);
	updateColors();
	run(onPressed);
}

void KeyboardButton::touchesMoved(const TouchSet& touches, const Event* event)
{
	Button::touchesMoved(touches, event);
	updateColors();
}

void KeyboardButton::touchesEnded(const TouchSet& touches, const Event* event)
{
	Button::touchesEnded(touches, event);
	updateColors();
	run(onReleased);
}

void KeyboardButton::touchesCancelled(const TouchSet& touches, const Event* event)
{
	Button::touchesCancelled(touches, event);
	updateColors();
	run(onCancelled);
}

void KeyboardButton::draw(DrawingContext& context) const
{
	const Rect& area = bounds();
	const StrokeStyle style{border, 1, {}, 0};
	const Point corners[] = {{area.minX(), area.minY()}, {area.maxX(), area.minY()}, {area.maxX(), area.maxY()},
		{area.minX(), area.maxY()}};
	for (size_t i = 0; i < 4; i++)
		context.strokeLine(corners[i], corners[(i + 1) % 4], style);
	if (const std::optional<Image> shown = shownImage())
		context.drawImage(*shown, area, tintColor());
	else if (!title().empty())
		context.drawText(title(), titleFont(), titleColor(), area, TextAlignment::center);
}

EmulatorKeyboardView::EmulatorKeyboardView()
{
	setUp();
}

EmulatorKeyboardView::EmulatorKeyboardView(const Rect& frame) : View(frame)
{
	setUp();
}

void EmulatorKeyboardView::setUp()
{
	setUserInteractionEnabled(true);
	setBackgroundColor(panelBackground);

	rows = std::make_shared<StackView>();
	rows->setPlacedByFrame(false);
	addSubview(rows);
	alternateRows = std::make_shared<StackView>();
	alternateRows->setPlacedByFrame(false);
	alternateRows->setHidden(true);
	addSubview(alternateRows);

	dragMe = std::make_shared<View>(Rect(0, 0, 100, 20));
	dragMe->setPlacedByFrame(false);
	dragMe->setBackgroundColor(Color::clear());
	auto bar = std::make_shared<View>(Rect(10, 9, 80, 2));
	bar->setBackgroundColor(Color::white());
	dragMe->addSubview(bar);
	addSubview(dragMe);
}

void EmulatorKeyboardView::layoutSubviews()
{
	// Layout margins of 16 above and below and 4 at the sides; the layers
	// sit 4 further in.
	const Rect& area = bounds();
	const double x = area.minX() + 4 + 4;
	const double width = std::max(0.0, area.width() - 16);
	for (const std::shared_ptr<View>& layer : {rows, alternateRows})
	{
		const double height = static_cast<const StackView&>(*layer).contentHeight();
		layer->setFrame(Rect(x, area.minY() + 16, width, height));
	}
	dragMe->setFrame(Rect(area.midX() - 50, area.maxY() - 20, 100, 20));
}

void EmulatorKeyboardView::buildRows()
{
	auto& normal = static_cast<StackView&>(*rows);
	for (const KeyboardRow& row : viewModel->keys)
		normal.addRow(std::static_pointer_cast<RowView>(makeRow(row)));
	if (viewModel->alternateKeys)
	{
		auto& alternate = static_cast<StackView&>(*alternateRows);
		for (const KeyboardRow& row : *viewModel->alternateKeys)
			alternate.addRow(std::static_pointer_cast<RowView>(makeRow(row)));
	}
	if (!viewModel->isDraggable)
		dragMe->setHidden(true);
	setNeedsLayout();
}

std::shared_ptr<View> EmulatorKeyboardView::makeRow(const KeyboardRow& keys)
{
	auto row = std::make_shared<RowView>();
	for (const std::shared_ptr<KeyboardKey>& key : keys)
	{
		if (key == nullptr)
			continue;
		const double units = RawValue(key->keySize());
		if (dynamic_cast<const SpacerKey*>(key.get()) != nullptr)
		{
			row->add(std::make_shared<View>(), Size{spacerWidth * units, spacerHeight});
			continue;
		}
		if (auto* sliderKey = dynamic_cast<SliderKey*>(key.get()))
		{
			sliderKey->keyboardView = std::static_pointer_cast<EmulatorKeyboardView>(shared_from_this());
			auto slider = std::make_shared<Slider>();
			slider->setRange(0.1f, 1.0f);
			slider->setValue(1.0f);
			slider->setThumb(labelColor, keyFont().pointSize);
			std::weak_ptr<KeyboardKey> weakKey = key;
			slider->addValueChangedAction([weakKey](Slider& sender) {
				if (auto held = weakKey.lock())
					static_cast<const SliderKey&>(*held).adjustKeyboardAlpha(sender);
			});
			row->add(std::move(slider), std::nullopt);
			continue;
		}
		row->add(makeKeyButton(key), Size{keyWidth * units, keyHeight});
	}
	return row;
}

std::shared_ptr<KeyboardButton> EmulatorKeyboardView::makeKeyButton(const std::shared_ptr<KeyboardKey>& key)
{
	auto button = std::make_shared<KeyboardButton>(key);
	button->updateColors();
	if (const std::optional<std::string>& image = key->keyImageName())
	{
		button->setTintColor(labelColor);
		button->setImage(Image::systemSymbol(*image));
		if (const std::optional<std::string>& highlighted = key->keyImageNameHighlighted())
			button->setHighlightedImage(Image::systemSymbol(*highlighted));
	}
	else
	{
		button->setTitle(key->label());
		button->setTitleFont(keyFont());
		button->setTitleColor(labelColor);
	}
	button->setPlacedByFrame(false);
	// The half lives as long as its rows; its buttons call it back weakly all
	// the same, as a button may outlive a half that is being taken down.
	std::weak_ptr<View> weakSelf = weak_from_this();
	auto forward = [weakSelf](void (EmulatorKeyboardView::*step)(KeyboardButton&)) {
		return [weakSelf, step](KeyboardButton& sender) {
			if (auto self = weakSelf.lock())
				(static_cast<EmulatorKeyboardView&>(*self).*step)(sender);
		};
	};
	button->onPressed = forward(&EmulatorKeyboardView::keyPressed);
	button->onReleased = forward(&EmulatorKeyboardView::keyReleased);
	button->onCancelled = forward(&EmulatorKeyboardView::keyCancelled);
	if (key->isModifier())
		modifiers.insert(button);
	return button;
}

void EmulatorKeyboardView::keyPressed(KeyboardButton& button)
{
	const KeyboardKey& key = button.key();
	// The layer key acts on release.
	if (key.keyCode == AlternateLayerKeyCode)
		return;
	if (!key.isModifier())
	{
		removePopUp(button);
		auto backing = std::make_shared<View>(BoundsIn(button, this));
		backing->setBackgroundColor(keyHighlighted);
		addSubview(backing);

		const double width = button.bounds().width();
		const double height = button.bounds().height();
		double dx = 0;
		if (const Window* screen = window())
		{
			const Rect onScreen = BoundsIn(button, nullptr);
			const double screenWidth = screen->bounds().width();
			if (onScreen.maxX() > 0.9 * screenWidth)
				dx = -0.2 * width;
			// Near both edges at once (a key as wide as the screen), the left
			// edge wins.
			if (onScreen.minX() < 0.1 * screenWidth)
				dx = 0.2 * width;
		}
		if (View* row = button.superview())
			row->bringSubviewToFront(button);
		button.setTransform(Transform{1.5, 1.5, dx, -1.2 * height});
		pressed[&button] = std::move(backing);
	}
	viewModel->pressKey(key);
}

void EmulatorKeyboardView::removePopUp(const KeyboardButton& button)
{
	const auto found = pressed.find(&button);
	if (found == pressed.end())
		return;
	const std::shared_ptr<View> backing = std::move(found->second);
	pressed.erase(found);
	backing->removeFromSuperview();
}

void EmulatorKeyboardView::keyReleased(KeyboardButton& button)
{
	button.setTransform(Transform());
	if (button.key().keyCode == AlternateLayerKeyCode)
	{
		if (const std::shared_ptr<EmulatorKeyboardViewDelegate> target = delegate())
			target->toggleAlternateKeys();
		return;
	}
	removePopUp(button);
	finishRelease(button);
}

void EmulatorKeyboardView::keyCancelled(KeyboardButton& button)
{
	button.setTransform(Transform());
	removePopUp(button);
	// A cancelled touch still lets the key go in the engine; a cancelled
	// layer key switches nothing.
	if (button.key().keyCode != AlternateLayerKeyCode)
		finishRelease(button);
}

void EmulatorKeyboardView::finishRelease(KeyboardButton& button)
{
	const KeyboardKey& key = button.key();
	const std::shared_ptr<EmulatorKeyboardModifierPressedDelegate> latches = viewModel->modifierDelegate();
	button.setSelected(key.isModifier() && latches != nullptr && latches->isModifierEnabled(key));
	if (!key.isModifier())
	{
		if (const std::shared_ptr<EmulatorKeyboardKeyPressedDelegate> listener = viewModel->delegate())
			listener->keyUp(key);
	}
	if (const std::shared_ptr<EmulatorKeyboardViewDelegate> target = delegate())
		target->refreshModifierButtons();
}

void EmulatorKeyboardView::updateModifierButtons()
{
	const std::shared_ptr<EmulatorKeyboardModifierPressedDelegate> latches = viewModel->modifierDelegate();
	for (const std::shared_ptr<KeyboardButton>& button : modifiers)
	{
		const KeyboardKey& key = button->key();
		button->setSelected(key.isModifier() && latches != nullptr && latches->isModifierEnabled(key));
	}
}

void EmulatorKeyboardView::toggleKeyRows()
{
	if (!viewModel->alternateKeys)
		return;
	rows->setHidden(!rows->isHidden());
	alternateRows->setHidden(!alternateRows->isHidden());
	updateModifierButtons();
}

DraggableView::DraggableView(const Rect& frame) : View(frame)
{
	setBackgroundColor(Color{0, 0, 1, 1});
	setUserInteractionEnabled(true);
	// The recogniser belongs to the view, so it may call it back directly.
	addGestureRecognizer(std::make_shared<PanGestureRecognizer>([this](PanGestureRecognizer& g) { handlePan(g); }));
}

void DraggableView::handlePan(PanGestureRecognizer& recognizer)
{
	View* parent = superview();
	if (parent == nullptr)
		return;
	const Point translation = recognizer.translationIn(parent);
	const PanGestureRecognizer::State state = recognizer.state();
	const auto removeGuides = [this] {
		for (const std::shared_ptr<View>& guide : {horizontalGuide, verticalGuide})
			if (guide != nullptr)
				guide->removeFromSuperview();
	};
	if (state == PanGestureRecognizer::State::began)
	{
		initialCenter = center();
		const Size area = parent->bounds().size;
		horizontalGuide = std::make_shared<View>(Rect(0, initialCenter.y - 1, area.width, 2));
		horizontalGuide->setBackgroundColor(Color::gray());
		verticalGuide = std::make_shared<View>(Rect(initialCenter.x - 1, 0, 2, area.height));
		verticalGuide->setBackgroundColor(Color::gray());
		parent->addSubview(horizontalGuide);
		parent->addSubview(verticalGuide);
	}
	if (state == PanGestureRecognizer::State::cancelled)
	{
		setCenter(initialCenter);
		removeGuides();
		return;
	}
	setCenter(initialCenter + translation);
	updateGuides(*parent);
	if (state == PanGestureRecognizer::State::ended)
	{
		snap(*parent);
		removeGuides();
	}
}

void DraggableView::updateGuides(View& parent)
{
	if (horizontalGuide == nullptr || verticalGuide == nullptr)
		return;
	bool horizontalShown = false;
	bool verticalShown = false;
	const Point here = center();
	const std::vector<std::shared_ptr<View>> siblings = parent.subviews();
	for (const std::shared_ptr<View>& sibling : siblings)
	{
		if (sibling.get() == this)
			continue;
		const Point there = sibling->center();
		if (std::abs(here.y - there.y) < alignmentThreshold)
		{
			Rect frame = horizontalGuide->frame();
			frame.origin.y = there.y - 1;
			horizontalGuide->setFrame(frame);
			horizontalShown = true;
		}
		if (std::abs(here.x - there.x) < alignmentThreshold)
		{
			Rect frame = verticalGuide->frame();
			frame.origin.x = there.x - 1;
			verticalGuide->setFrame(frame);
			verticalShown = true;
		}
	}
	horizontalGuide->setHidden(!horizontalShown);
	verticalGuide->setHidden(!verticalShown);
}

void DraggableView::snap(View& parent)
{
	const std::vector<std::shared_ptr<View>> siblings = parent.subviews();
	for (const std::shared_ptr<View>& sibling : siblings)
	{
		if (sibling.get() == this)
			continue;
		Point here = center();
		const Point there = sibling->center();
		if (std::abs(here.y - there.y) < alignmentThreshold)
			here.y = there.y;
		if (std::abs(here.x - there.x) < alignmentThreshold)
			here.x = there.x;
		setCenter(here);
	}
}
