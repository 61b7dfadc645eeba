#include "controls/add_control_pickers.h"

#include <algorithm>

namespace
{

std::vector<int64_t> Span(int64_t first, int64_t last)
{
	std::vector<int64_t> values;
	for (int64_t value = first; value <= last; value++)
		values.push_back(value);
	return values;
}

std::vector<int64_t> Joined(std::initializer_list<std::vector<int64_t>> parts)
{
	std::vector<int64_t> values;
	for (const auto& part : parts)
		values.insert(values.end(), part.begin(), part.end());
	return values;
}

// A touch the system took away is no release by the user.
bool Lifted(const TouchSet& touches)
{
	return !touches.empty() && touches.front()->phase() != TouchPhase::cancelled;
}

}

SidewaysScrollView::SidewaysScrollView()
{
	setClipsToBounds(true);
	addGestureRecognizer(std::make_shared<PanGestureRecognizer>([this](PanGestureRecognizer& pan) { scroll(pan); }));
}

void SidewaysScrollView::setContentWidth(double value)
{
	width = std::max(0.0, value);
	setContentOffset(contentOffset());
}

void SidewaysScrollView::setContentOffset(double offset)
{
	const double furthest = std::max(0.0, width - bounds().width());
	const double clamped = std::clamp(offset, 0.0, furthest);
	setBounds(Rect(clamped, bounds().origin.y, bounds().width(), bounds().height()));
}

void SidewaysScrollView::scroll(PanGestureRecognizer& pan)
{
	const PanGestureRecognizer::State state = pan.state();
	if (state != PanGestureRecognizer::State::began && state != PanGestureRecognizer::State::changed)
		return;
	// Window points: the content follows the finger, whatever it is moved by.
	const Point moved = pan.translationIn(nullptr);
	setContentOffset(contentOffset() - moved.x);
	pan.setTranslation({}, nullptr);
}

class AddKeyboardButtonViewController::RootView final : public View
{
public:
	explicit RootView(AddKeyboardButtonViewController& owner) : owner(owner) {}
	void layoutSubviews() override { owner.layout(); }

private:
	AddKeyboardButtonViewController& owner;
};

const std::vector<std::vector<int64_t>>& AddKeyboardButtonViewController::keyRows()
{
	static const std::vector<std::vector<int64_t>> table = {
		Span(15, 27),
		Span(28, 41),
		Span(42, 55),
		Span(56, 67),
		Joined({{68}, Span(69, 75), {76, 77, 78, 86, 87, 88}}),
		{79, 80, 81, 82, 85, 83, 84, 91, 89, 90},
	};
	return table;
}

const std::shared_ptr<View>& AddKeyboardButtonViewController::view()
{
	if (root == nullptr)
		viewDidLoad();
	return root;
}

void AddKeyboardButtonViewController::viewDidLoad()
{
	root = std::make_shared<RootView>(*this);
	scroller = std::make_shared<SidewaysScrollView>();
	root->addSubview(scroller);
	for (const std::vector<int64_t>& values : keyRows())
	{
		std::vector<std::shared_ptr<GamepadButtonView>> row;
		for (int64_t value : values)
		{
			auto key = std::make_shared<GamepadButtonView>(
				GamepadControl(value), GamepadButtonTypeOperationMode::adding, weak_from_this());
			key->setPlacedByFrame(true);
			key->deactivateSizeConstraints();
			scroller->addSubview(key);
			row.push_back(std::move(key));
		}
		rows.push_back(std::move(row));
	}
}

void AddKeyboardButtonViewController::layout()
{
	const Rect area = root->bounds();
	scroller->setFrame(Rect(0, 0, area.width(), area.height()));
	// Rows of keys side by side, each centred on the widest row, one under
	// the other from the top.
	double widest = 0;
	for (const auto& row : rows)
	{
		double width = 0;
		for (const auto& key : row)
			width += key->bounds().width();
		widest = std::max(widest, width);
	}
	const double contentWidth = std::max(widest, area.width());
	double y = 0;
	for (const auto& row : rows)
	{
		double width = 0;
		double height = 0;
		for (const auto& key : row)
		{
			width += key->bounds().width();
			height = std::max(height, key->bounds().height());
		}
		double x = (contentWidth - width) / 2;
		for (const auto& key : row)
		{
			const Size size = key->bounds().size;
			key->setFrame(Rect(x, y + (height - size.height) / 2, size.width, size.height));
			x += size.width;
		}
		y += height + rowSpacing;
	}
	scroller->setContentWidth(contentWidth);
}

std::shared_ptr<GamepadButtonView> AddKeyboardButtonViewController::key(int64_t control) const
{
	for (const auto& row : rows)
		for (const auto& key : row)
			if (key->tag() == control)
				return key;
	return nullptr;
}

void AddKeyboardButtonViewController::gamepadButtonReleased(
	GamepadButtonView& button, const TouchSet& touches, const Event*)
{
	if (Lifted(touches) && didSelectControlClosure)
		didSelectControlClosure(GamepadControl(button.tag()));
}

class AddGamepadControlViewController::RootView final : public View
{
public:
	explicit RootView(AddGamepadControlViewController& owner) : owner(owner) {}
	void layoutSubviews() override { owner.layout(); }

private:
	AddGamepadControlViewController& owner;
};

const std::shared_ptr<View>& AddGamepadControlViewController::view()
{
	if (root == nullptr)
		viewDidLoad();
	return root;
}

void AddGamepadControlViewController::viewDidLoad()
{
	root = std::make_shared<RootView>(*this);
	controls = std::make_shared<View>();
	root->addSubview(controls);
	for (int64_t value : gamepadControls)
	{
		std::shared_ptr<View> control;
		if (value == GamepadControlDPad)
		{
			auto dPad = std::make_shared<DPadView>(std::nullopt);
			dPad->setTag(intptr_t(value));
			dPad->setDelegate(weak_from_this());
			control = dPad;
		}
		else
		{
			auto button = std::make_shared<GamepadButtonView>(
				GamepadControl(value), GamepadButtonTypeOperationMode::normal, weak_from_this());
			control = button;
		}
		controls->addSubview(control);
	}

	const Font font = Font::named(ScreenFontName, 24);
	instructions = MakeTextBlock(instructionsText, font, TextAlignment::center);
	instructions->setTextColor(Color::white());
	root->addSubview(instructions);

	close = MakeFilledButton("Close", font, Color::white(), DarkGrayColor, {8, 24, 8, 24});
	close->addTouchUpInsideAction([this](Button&) { closeButtonPressed(); });
	root->addSubview(close);

	keyboard = std::make_shared<AddKeyboardButtonViewController>();
	std::weak_ptr<AddGamepadControlViewController> weak = weak_from_this();
	keyboard->didSelectControlClosure = [weak](GamepadControl value) {
		if (auto picker = weak.lock())
			picker->choose(value);
	};
	const std::shared_ptr<View>& keys = keyboard->view();
	keys->setHidden(true);
	root->addSubview(keys);

	toggle = MakeFilledSymbolButton(keyboardSymbol, Color::white(), DarkGrayColor, {8, 8, 8, 8});
	toggle->addTouchUpInsideAction([this](Button&) { keyboardButtonPressed(); });
	root->addSubview(toggle);
}

void AddGamepadControlViewController::layout()
{
	const Rect area = root->bounds();
	controls->setFrame(area);
	keyboardView()->setFrame(area);

	const double left = area.minX() + safeAreaInsets.leading;
	const double right = area.maxX() - safeAreaInsets.trailing;
	const double bottom = area.maxY() - safeAreaInsets.bottom;
	auto frameOf = [&](int64_t value) { return control(value)->frame(); };
	// Places a control of its own size by one horizontal and one vertical
	// edge or centre.
	enum class Edge
	{
		leading,
		trailing,
		centre,
		top,
		bottom,
	};
	auto place = [&](int64_t value, Edge horizontal, double x, Edge vertical, double y) {
		const std::shared_ptr<View> view = control(value);
		const Size size = view->bounds().size;
		const double originX = horizontal == Edge::leading ? x
			: horizontal == Edge::trailing				   ? x - size.width
														   : x - size.width / 2;
		const double originY = vertical == Edge::top ? y : vertical == Edge::bottom ? y - size.height : y - size.height / 2;
		view->setFrame(Rect(originX, originY, size.width, size.height));
	};
	place(12, Edge::leading, left + 24, Edge::bottom, bottom - 48);
	const Rect dPad = frameOf(12);
	place(0, Edge::trailing, right - 30, Edge::centre, dPad.midY());
	const Rect a = frameOf(0);
	place(1, Edge::trailing, a.minX() + 24, Edge::top, a.maxY() - 24);
	place(2, Edge::centre, frameOf(1).midX(), Edge::bottom, a.minY() + 24);
	place(3, Edge::trailing, frameOf(2).minX() + 24, Edge::centre, dPad.midY());
	place(4, Edge::leading, left + 8, Edge::bottom, dPad.minY() + 16);
	place(6, Edge::leading, frameOf(4).minX(), Edge::bottom, frameOf(4).minY() - 8);
	place(5, Edge::trailing, right - 8, Edge::bottom, dPad.minY() + 16);
	place(7, Edge::trailing, frameOf(5).maxX(), Edge::bottom, frameOf(5).minY() - 8);
	place(10, Edge::leading, dPad.maxX() + 36, Edge::bottom, bottom - 8);
	place(11, Edge::trailing, frameOf(1).minX() - 48, Edge::bottom, frameOf(10).maxY());
	place(13, Edge::centre, frameOf(10).midX(), Edge::bottom, frameOf(10).minY() - 8);
	place(14, Edge::centre, frameOf(11).midX(), Edge::bottom, frameOf(11).minY() - 8);

	// The text and "Close" against the root view itself, centred.
	const Size text = instructions->bounds().size;
	instructions->setFrame(Rect(area.midX() - text.width / 2, area.minY() + 36, text.width, text.height));
	const Size closeSize = close->bounds().size;
	close->setFrame(
		Rect(area.midX() - closeSize.width / 2, instructions->frame().maxY() + 32, closeSize.width, closeSize.height));
	const Size toggleSize = toggle->bounds().size;
	toggle->setFrame(Rect(area.minX() + 4, area.maxY() - 4 - toggleSize.height, toggleSize.width, toggleSize.height));
}

std::shared_ptr<View> AddGamepadControlViewController::control(int64_t value) const
{
	if (controls == nullptr)
		return nullptr;
	for (const std::shared_ptr<View>& view : controls->subviews())
		if (view->tag() == value)
			return view;
	return nullptr;
}

void AddGamepadControlViewController::choose(GamepadControl value)
{
	if (didSelectControlClosure)
		didSelectControlClosure(value);
}

void AddGamepadControlViewController::closeButtonPressed()
{
	if (didCloseClosure)
		didCloseClosure();
}

void AddGamepadControlViewController::keyboardButtonPressed()
{
	if (const std::shared_ptr<View> keys = keyboardView())
		keys->setHidden(!keys->isHidden());
	controls->setHidden(!controls->isHidden());
	toggle->setImage(Image::systemSymbol(controls->isHidden() ? gamepadSymbol : keyboardSymbol));
}

void AddGamepadControlViewController::gamepadButtonReleased(
	GamepadButtonView& button, const TouchSet& touches, const Event*)
{
	if (Lifted(touches))
		choose(GamepadControl(button.tag()));
}

void AddGamepadControlViewController::dPadReleased(DPadView&)
{
	choose(GamepadControlDPad);
}
