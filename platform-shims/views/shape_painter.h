#pragma once
// A painter that draws everything with filled triangles of one colour: the
// rectangles, circles and (dashed) lines the views ask for, the
// application's pictures ("button", "kb-button", the "dPad-*" cells, each
// also "-pressed") as shapes tinted in the control's colour, and a small
// icon set of our own for the system symbols the screens name. A device's
// painter supplies the triangles and the text.

#include <string>
#include <vector>

#include "views/painter.h"

class ShapePainter : public Painter
{
public:
	// Segments of a full circle: smooth at the sizes controls take.
	static constexpr int circleSegments = 40;

	void fillRect(const Rect& rect, const Color& color, const PaintState& state) override;
	void fillEllipse(const Rect& rect, const Color& color, const PaintState& state) override;
	void strokeLine(Point from, Point to, const StrokeStyle& style, const PaintState& state) override;
	// A picture or symbol this painter has no shape for draws nothing.
	void drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint,
		const PaintState& state) override;

	// The corners are quarter circles of the radius (at most half a side).
	void fillRoundedRect(const Rect& rect, double radius, const Color& color, const PaintState& state);
	// The outline lies inside the rectangle.
	void strokeRoundedRect(const Rect& rect, double radius, double width, const Color& color, const PaintState& state);
	void strokeEllipse(const Rect& rect, double width, const Color& color, const PaintState& state);

	// Whether drawImage has a shape for the picture or symbol.
	static bool hasShape(const Image& image);

	// The pressed form of a picture: its colour a third darker.
	static Color pressedColor(const Color& color);

protected:
	// Triangles in window points, three corners each; the colour's alpha is
	// multiplied by the state's.
	virtual void fillTriangles(const std::vector<Point>& corners, const Color& color, const PaintState& state) = 0;

private:
	void fillPolygon(const std::vector<Point>& outline, const Color& color, const PaintState& state);
	void strokeSegment(Point from, Point to, double width, const Color& color, const PaintState& state);
	void drawPicture(const std::string& name, const Rect& rect, const Color& color, const PaintState& state);
	void drawSymbol(const std::string& name, const Rect& rect, const Color& color, const PaintState& state);
};

// The outline of a rounded rectangle, clockwise from the top-left corner's
// end, with each corner in segments (a plain rectangle for a radius of 0).
std::vector<Point> RoundedRectOutline(const Rect& rect, double radius, int cornerSegments);
// Where a dashed line is drawn: the drawn stretches from its start to its
// end, as (from, to) pairs; the whole line when the pattern is empty or
// holds no positive length.
std::vector<std::pair<Point, Point>> DashedStretches(Point from, Point to, const std::vector<double>& pattern,
	double phase);
