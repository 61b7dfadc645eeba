#pragma once
// The touch layer's painter over the engine's 2D drawer: the view tree's
// window points scaled onto the drawer's pixels, its shapes as untextured
// triangles and its text in the console font (the engine's own stand-in for
// the controls' DOS-style face), each under the view's opacity and clip.

#include <cstdint>

#include "views/shape_painter.h"

class F2DDrawer;

class F2DTouchPainter final : public ShapePainter
{
public:
	// The tree's window is pointsWide by pointsHigh points; the drawer's
	// whole surface shows it.
	F2DTouchPainter(F2DDrawer& drawer, double pointsWide, double pointsHigh);

	void drawText(const std::string& text, const Font& font, const Color& color, const Rect& rect,
		TextAlignment alignment, const PaintState& state) override;

protected:
	void fillTriangles(const std::vector<Point>& corners, const Color& color, const PaintState& state) override;

private:
	Point toPixels(Point point) const { return {point.x * scaleX, point.y * scaleY}; }
	// The state's clip in drawer pixels: left, top, right, bottom.
	bool scissorOf(const PaintState& state, int32_t (&scissor)[4]) const;

	F2DDrawer& drawer;
	double scaleX;
	double scaleY;
};
