#include "views/drawing_context.h"

#include <cmath>

double DrawingContext::scaledLength(double length) const
{
	return length * (std::fabs(mapping.scaleX) + std::fabs(mapping.scaleY)) / 2;
}

void DrawingContext::fillRect(const Rect& rect, const Color& color)
{
	painter.fillRect(mapping.apply(rect), color, state);
}

void DrawingContext::fillEllipse(const Rect& rect, const Color& color)
{
	painter.fillEllipse(mapping.apply(rect), color, state);
}

void DrawingContext::strokeLine(Point from, Point to, const StrokeStyle& style)
{
	StrokeStyle scaled = style;
	scaled.width = scaledLength(style.width);
	scaled.dashPhase = scaledLength(style.dashPhase);
	for (double& length : scaled.dashPattern)
		length = scaledLength(length);
	painter.strokeLine(mapping.apply(from), mapping.apply(to), scaled, state);
}

void DrawingContext::drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint)
{
	painter.drawImage(image, mapping.apply(rect), tint, state);
}

void DrawingContext::drawText(const std::string& text, const Font& font, const Color& color, const Rect& rect,
	TextAlignment alignment)
{
	Font scaled = font;
	scaled.pointSize = font.pointSize * std::fabs(mapping.scaleY);
	painter.drawText(text, scaled, color, mapping.apply(rect), alignment, state);
}
