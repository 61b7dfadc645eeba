#include "controls/gamepad_button_view.h"

#include <string_view>
#include <vector>

#include "controls/customize_button.h"
#include "controls/debug_log.h"

namespace
{

// The arrow keys' names are "SFMONO_" and a direction: shown as that arrow
// in the system's monospaced face, which has the glyphs the label font lacks.
constexpr std::string_view ArrowPrefix = "SFMONO_";

std::vector<std::string> SplitAtUnderscores(const std::string& text)
{
	std::vector<std::string> pieces;
	size_t start = 0;
	while (start <= text.size())
	{
		const size_t end = std::min(text.find('_', start), text.size());
		if (end > start)
			pieces.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return pieces;
}

std::string ArrowGlyph(const std::string& direction)
{
	if (direction == "UP")
		return "↑";
	if (direction == "DOWN")
		return "↓";
	if (direction == "LEFT")
		return "←";
	if (direction == "RIGHT")
		return "→";
	return direction;
}

}

GamepadButtonView::GamepadButtonView(GamepadControl control, GamepadButtonTypeOperationMode mode,
	std::weak_ptr<GamepadButtonDelegate> delegate)
	: GamepadButtonView(buttonName(control),
		  GamepadControlStyleOf(control) == GamepadControlStyle::keyboard ? GamepadButtonType::keyboard
																		  : GamepadButtonType::gamepad,
		  mode, std::move(delegate))
{
	setTag(intptr_t(control));
}

GamepadButtonView::GamepadButtonView(std::string name, GamepadButtonType type, GamepadButtonTypeOperationMode mode,
	std::weak_ptr<GamepadButtonDelegate> delegate)
	: colorButton(MakeCustomizeButton(Image::systemSymbol("paintpalette", true), customizeButtonSize)),
	  sizeButton(MakeCustomizeButton(
		  Image::systemSymbol("arrow.up.right.and.arrow.down.left.rectangle"), customizeButtonSize)),
	  name(std::move(name)), type(type), mode(mode), reports(std::move(delegate))
{
	setupButtonView();
}

std::string GamepadButtonView::buttonName(GamepadControl control)
{
	return GamepadControlLabel(control);
}

void GamepadButtonView::setupButtonView()
{
	setPlacedByFrame(false);
	setClipsToBounds(false);
	setUserInteractionEnabled(true);

	const double width = mode == GamepadButtonTypeOperationMode::adding && type == GamepadButtonType::keyboard
		? addingKeyboardWidth
		: GamepadButtonSizeRawValue(size);
	widthRule = SizeConstraint{width, true};
	setBounds(Rect(0, 0, width, width));

	picture->setPlacedByFrame(false);
	showNormalImage();
	addSubview(picture);

	label->setPlacedByFrame(false);
	label->setText(name);
	label->setFont(Font::named(labelFontName, labelFontSize));
	label->setTextAlignment(TextAlignment::center);
	if (name.starts_with(ArrowPrefix))
	{
		const std::vector<std::string> pieces = SplitAtUnderscores(name);
		if (pieces.size() >= 2)
		{
			label->setFont(Font::monospacedSystem(arrowFontSize, true));
			label->setText(ArrowGlyph(pieces[1]));
		}
	}
	addSubview(label);
	setCustomizedColor(color);

	sizeButton->setTintColor(Color{1, 0, 0, 1});
	colorButton->addTouchUpInsideAction([this](Button&) { colorCustomizeButtonPressed(); });
	sizeButton->addTouchUpInsideAction([this](Button&) { sizeCustomizeButtonPressed(); });
	addSubview(colorButton);
	addSubview(sizeButton);
}

void GamepadButtonView::layoutSubviews()
{
	const Rect area = bounds();
	picture->setFrame(area);
	label->setFrame(area);
	// Hanging over the lower corners, 8 points out and 2 up.
	const double side = customizeButtonSize;
	colorButton->setFrame(Rect(area.minX() - 8, area.maxY() - 2 - side, side, side));
	sizeButton->setFrame(Rect(area.maxX() + 8 - side, area.maxY() - 2 - side, side, side));
}

void GamepadButtonView::setCustomizedColor(std::optional<Color> value)
{
	color = value;
	picture->setTintColor(color.value_or(Color::gray()));
	label->setTextColor(color.value_or(Color::gray()));
}

void GamepadButtonView::showNormalImage()
{
	picture->setImage(Image::named(GamepadButtonPictureName(type)));
}

void GamepadButtonView::showPressedImage()
{
	picture->setImage(Image::named(GamepadButtonPictureName(type) + "-pressed"));
}

void GamepadButtonView::deactivateSizeConstraints()
{
	if (widthRule)
		widthRule->isActive = false;
}

void GamepadButtonView::applyButtonSize()
{
	if (!placedByFrame())
		return;
	deactivateSizeConstraints();
	const Point middle = center();
	const double side = GamepadButtonSizeRawValue(size);
	setFrame(Rect(frame().origin, Size{side, side}));
	setCenter(middle);
}

void GamepadButtonView::colorCustomizeButtonPressed()
{
	if (auto told = reports.lock())
		told->gamepadButtonColorCustomizeTapped(*this);
}

void GamepadButtonView::sizeCustomizeButtonPressed()
{
	size = NextGamepadButtonSize(size);
	applyButtonSize();
}

void GamepadButtonView::touchesBegan(const TouchSet& touches, const Event* event)
{
	if (touches.empty())
		return;
	if (auto told = reports.lock())
		told->gamepadButtonTouchesBegan(*this, touches, event);
	if (auto told = reports.lock())
		told->gamepadButtonPressed(*this, false);
	if (mode == GamepadButtonTypeOperationMode::normal)
		showPressedImage();
}

void GamepadButtonView::touchesMoved(const TouchSet& touches, const Event* event)
{
	if (touches.empty())
		return;
	if (auto told = reports.lock())
		told->gamepadButtonTouchesMoved(*this, touches, event);
	if (auto told = reports.lock())
		told->gamepadButtonPressed(*this, true);
	if (mode == GamepadButtonTypeOperationMode::normal)
		showPressedImage();
}

void GamepadButtonView::release(const TouchSet& touches, const Event* event)
{
	if (auto told = reports.lock())
		told->gamepadButtonReleased(*this, touches, event);
	showNormalImage();
}

void GamepadButtonView::touchesEnded(const TouchSet& touches, const Event* event)
{
	if (touches.empty())
		return;
	CONTROLS_DEBUG_LOG("GamepadButtonView: touchesEnded!\n");
	release(touches, event);
	if (mode == GamepadButtonTypeOperationMode::arranging)
	{
		colorButton->setHidden(!colorButton->isHidden());
		sizeButton->setHidden(!sizeButton->isHidden());
	}
}

void GamepadButtonView::touchesCancelled(const TouchSet& touches, const Event* event)
{
	if (touches.empty())
		return;
	release(touches, event);
}

View* GamepadButtonView::hitTest(Point point, const Event* event)
{
	// An invisible button has no customise buttons to hit either.
	if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01)
		return nullptr;
	for (const std::shared_ptr<Button>& extra : {colorButton, sizeButton})
	{
		if (extra->isHidden())
			continue;
		const Point local = extra->convertFrom(point, this);
		if (extra->bounds().contains(local))
			return extra->hitTest(local, event);
	}
	return AlignableView::hitTest(point, event);
}
