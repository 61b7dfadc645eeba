#include "views/button.h"

#include "views/drawing_context.h"

bool Button::inside(const Touch& touch) const
{
	return bounds().contains(touch.locationIn(this));
}

void Button::touchesBegan(const TouchSet& touches, const Event*)
{
	if (!touches.empty())
		highlighted = inside(*touches.front());
}

void Button::touchesMoved(const TouchSet& touches, const Event*)
{
	if (!touches.empty())
		highlighted = inside(*touches.front());
}

void Button::touchesEnded(const TouchSet& touches, const Event*)
{
	highlighted = false;
	if (touches.empty() || !inside(*touches.front()))
		return;
	// Held, and the actions copied: an action may take the button out of
	// the tree or add another action.
	std::shared_ptr<View> self = shared_from_this();
	const std::vector<Action> run = actions;
	for (const Action& action : run)
		action(*this);
}

void Button::touchesCancelled(const TouchSet&, const Event*)
{
	highlighted = false;
}

void Button::draw(DrawingContext& context) const
{
	if (picture)
		context.drawImage(*picture, bounds(), tint);
	if (!titleText.empty())
		context.drawText(titleText, font, titleTint, bounds(), TextAlignment::center);
}
