#pragma once
// What a view draws with: calls in the view's own coordinates, mapped onto
// window points for the painter, with the opacity and clip the view's place
// in the tree gives them, and the time of the frame for its animations.

#include "runloop/clock.h"
#include "views/painter.h"

class DrawingContext
{
public:
	DrawingContext(Painter& painter, const Transform& toWindow, const PaintState& state, Clock::TimePoint now)
		: painter(painter), mapping(toWindow), state(state), frameTime(now)
	{
	}

	void fillRect(const Rect& rect, const Color& color);
	void fillEllipse(const Rect& rect, const Color& color);
	// The width and the dashes scale with the view.
	void strokeLine(Point from, Point to, const StrokeStyle& style);
	void drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint);
	// The font scales with the view.
	void drawText(const std::string& text, const Font& font, const Color& color, const Rect& rect,
		TextAlignment alignment);

	const Transform& toWindow() const { return mapping; }
	const PaintState& paintState() const { return state; }
	Clock::TimePoint now() const { return frameTime; }

private:
	// One length of the view in window points: the mean of the two scales.
	double scaledLength(double length) const;

	Painter& painter;
	Transform mapping;
	PaintState state;
	Clock::TimePoint frameTime;
};
