#include "controls/dpad_view.h"

#include "controls/customize_button.h"

DPadView::DPadView(std::optional<Color> color)
	: colorButton(MakeCustomizeButton(Image::systemSymbol("paintpalette", true), customizeButtonSize)), color(color)
{
	setPlacedByFrame(false);
	setClipsToBounds(false);
	setUserInteractionEnabled(true);
	setBounds(Rect(0, 0, idlePictureSize, idlePictureSize));
	picture->setPlacedByFrame(false);
	picture->setImage(Image::named(dPadImage(DPadCentre)));
	addSubview(picture);
	setCustomizedColor(color);
	colorButton->addTouchUpInsideAction([this](Button&) { colorCustomizeButtonPressed(); });
	addSubview(colorButton);
}

void DPadView::layoutSubviews()
{
	const Rect area = bounds();
	picture->setFrame(area);
	const double side = customizeButtonSize;
	colorButton->setFrame(Rect(area.minX() + 14, area.maxY() - 8 - side, side, side));
}

DPadDirection DPadView::directionForPoint(Point point) const
{
	const double width = bounds().width();
	const double height = bounds().height();
	// The border and beyond count as the centre; NaN fails every test.
	if (!(point.x > 0 && point.x < width && point.y > 0 && point.y < height))
		return DPadCentre;
	const int column = std::min(int(point.x / (width / 3)), 2);
	const int row = std::min(int(point.y / (height / 3)), 2);
	return DPadDirection(row * 3 + column);
}

std::string DPadView::dPadImage(DPadDirection direction)
{
	switch (direction)
	{
	case DPadUpLeft: return "dPad-UpLeft";
	case DPadUp: return "dPad-Up";
	case DPadUpRight: return "dPad-UpRight";
	case DPadLeft: return "dPad-Left";
	case DPadRight: return "dPad-Right";
	case DPadDownLeft: return "dPad-DownLeft";
	case DPadDown: return "dPad-Down";
	case DPadDownRight: return "dPad-DownRight";
	case DPadCentre: break;
	}
	return "dPad-None";
}

void DPadView::setCustomizedColor(std::optional<Color> value)
{
	color = value;
	picture->setTintColor(color.value_or(Color::gray()));
}

void DPadView::colorCustomizeButtonPressed()
{
	if (auto told = reports.lock())
		told->dPadColorCustomizeTapped(*this);
}

void DPadView::follow(const TouchSet& touches)
{
	if (touches.empty())
		return;
	const DPadDirection direction = directionForPoint(touches.front()->locationIn(this));
	if (direction == current)
		return;
	current = direction;
	if (auto told = reports.lock())
		told->dPadDirectionChanged(*this, direction);
	if (animated)
		picture->setImage(Image::named(dPadImage(direction)));
}

void DPadView::touchesBegan(const TouchSet& touches, const Event*)
{
	follow(touches);
}

void DPadView::touchesMoved(const TouchSet& touches, const Event*)
{
	follow(touches);
}

void DPadView::release()
{
	current = DPadCentre;
	if (auto told = reports.lock())
		told->dPadReleased(*this);
	if (animated)
		picture->setImage(Image::named(dPadImage(DPadCentre)));
}

void DPadView::touchesEnded(const TouchSet& touches, const Event*)
{
	if (touches.empty())
		return;
	release();
	if (!animated)
		colorButton->setHidden(!colorButton->isHidden());
}

void DPadView::touchesCancelled(const TouchSet& touches, const Event*)
{
	if (touches.empty())
		return;
	release();
}

View* DPadView::hitTest(Point point, const Event* event)
{
	if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01)
		return nullptr;
	const Point local = colorButton->convertFrom(point, this);
	if (colorButton->bounds().contains(local))
	{
		// The hidden palette lies over the lower left cell, which must still
		// take the finger.
		if (View* hit = colorButton->hitTest(local, event))
			return hit;
	}
	return AlignableView::hitTest(point, event);
}
