#pragma once
// What the view tree draws through. The window walks its visible views and
// hands each drawing call over in window points, with the opacity and clip
// that the view's ancestors leave it. The device's own drawing, the engine's
// 2D drawer or a test's recorder fill it in.

#include <optional>
#include <string>
#include <vector>

#include "views/appearance.h"
#include "views/geometry.h"

struct StrokeStyle
{
	Color color;
	double width = 1;
	// Lengths drawn and left out in turn, starting with a drawn one; empty
	// for a solid line.
	std::vector<double> dashPattern;
	// How far into the pattern the line starts.
	double dashPhase = 0;
};

struct PaintState
{
	// The product of the views' alphas from the window down.
	double alpha = 1;
	// Nothing outside it shows; none when no ancestor clips.
	std::optional<Rect> clip;
};

class Painter
{
public:
	virtual ~Painter() = default;

	virtual void fillRect(const Rect& rect, const Color& color, const PaintState& state) = 0;
	// The ellipse inside the rectangle.
	virtual void fillEllipse(const Rect& rect, const Color& color, const PaintState& state) = 0;
	virtual void strokeLine(Point from, Point to, const StrokeStyle& style, const PaintState& state) = 0;
	// The picture stretched over the rectangle; a tint recolours a
	// one-colour picture or symbol.
	virtual void drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint,
		const PaintState& state) = 0;
	// One line of text, centred vertically in the rectangle.
	virtual void drawText(const std::string& text, const Font& font, const Color& color, const Rect& rect,
		TextAlignment alignment, const PaintState& state) = 0;
};
