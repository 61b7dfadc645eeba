#include "views/slider.h"

#include <algorithm>
#include <cmath>

#include "views/drawing_context.h"

void Slider::setRange(float minimum, float maximum)
{
	least = std::isfinite(minimum) ? minimum : 0;
	greatest = std::isfinite(maximum) ? std::max(least, maximum) : least;
	setValue(current);
}

void Slider::setValue(float value)
{
	current = std::isfinite(value) ? std::clamp(value, least, greatest) : least;
}

void Slider::follow(const TouchSet& touches)
{
	if (touches.empty() || bounds().width() <= 0)
		return;
	const double fraction = std::clamp(touches.front()->locationIn(this).x / bounds().width(), 0.0, 1.0);
	const float before = current;
	setValue(float(least + (greatest - least) * fraction));
	if (current == before)
		return;
	std::shared_ptr<View> self = shared_from_this();
	const std::vector<Action> run = actions;
	for (const Action& action : run)
		action(*this);
}

void Slider::touchesBegan(const TouchSet& touches, const Event*)
{
	follow(touches);
}

void Slider::touchesMoved(const TouchSet& touches, const Event*)
{
	follow(touches);
}

void Slider::draw(DrawingContext& context) const
{
	const Rect area = bounds();
	const double fraction = greatest > least ? (current - least) / (greatest - least) : 0;
	const double split = area.minX() + area.width() * fraction;
	const double trackY = area.midY() - 1;
	context.fillRect(Rect(area.minX(), trackY, split - area.minX(), 2), tint.value_or(Color{0, 0.48, 1, 1}));
	context.fillRect(Rect(split, trackY, area.maxX() - split, 2), Color::systemGray());
	const double diameter = thumb ? thumb->diameter : std::min(area.height(), 28.0);
	context.fillEllipse(Rect(split - diameter / 2, area.midY() - diameter / 2, diameter, diameter),
		thumb ? thumb->color : Color::white());
}
