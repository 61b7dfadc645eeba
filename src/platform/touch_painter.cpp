#include "platform/touch_painter.h"

#include <algorithm>
#include <cmath>

#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"

namespace
{

uint8_t Channel(double value)
{
	return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

}

F2DTouchPainter::F2DTouchPainter(F2DDrawer& drawer, double pointsWide, double pointsHigh)
	: drawer(drawer), scaleX(pointsWide > 0 ? drawer.GetWidth() / pointsWide : 1),
	  scaleY(pointsHigh > 0 ? drawer.GetHeight() / pointsHigh : 1)
{
}

bool F2DTouchPainter::scissorOf(const PaintState& state, int32_t (&scissor)[4]) const
{
	if (!state.clip)
		return false;
	const Point topLeft = toPixels({state.clip->minX(), state.clip->minY()});
	const Point bottomRight = toPixels({state.clip->maxX(), state.clip->maxY()});
	scissor[0] = int(std::floor(topLeft.x));
	scissor[1] = int(std::floor(topLeft.y));
	scissor[2] = int(std::ceil(bottomRight.x));
	scissor[3] = int(std::ceil(bottomRight.y));
	return true;
}

void F2DTouchPainter::fillTriangles(const std::vector<Point>& corners, const Color& color, const PaintState& state)
{
	const double alpha = color.alpha * state.alpha;
	if (corners.size() < 3 || alpha <= 0)
		return;
	RenderCommand command;
	command.drawType = RenderCommand::DrawTriangles;
	command.renderStyle = LegacyRenderStyles[STYLE_Translucent];
	if (scissorOf(state, command.scissor))
		command.flags |= RenderCommand::Flag_Scissor;
	const int count = int(corners.size() - corners.size() % 3);
	const PalEntry fill(Channel(alpha), Channel(color.red), Channel(color.green), Channel(color.blue));
	command.vertexCount = count;
	command.firstVertex = int(drawer.vertices.Reserve(unsigned(count)));
	for (int i = 0; i < count; i++)
	{
		const Point pixel = toPixels(corners[size_t(i)]);
		drawer.vertices[command.firstVertex + i].Set(float(pixel.x), float(pixel.y), 0, 0, 0, fill);
	}
	// Placed as the drawer places its own commands.
	command.hasTransform = true;
	command.transformMatrix = drawer.drawTransform;
	command.transformMatrix.m[0][2] += drawer.drawOffset.X;
	command.transformMatrix.m[1][2] += drawer.drawOffset.Y;
	command.firstIndex = int(drawer.indices.Size());
	const unsigned first = drawer.indices.Reserve(unsigned(count));
	for (int i = 0; i < count; i++)
		drawer.indices[first + i] = command.firstVertex + i;
	command.indexCount = count;
	drawer.AddCommand(&command);
}

void F2DTouchPainter::drawText(const std::string& text, const Font& font, const Color& color, const Rect& rect,
	TextAlignment alignment, const PaintState& state)
{
	const double alpha = color.alpha * state.alpha;
	if (ConFont == nullptr || text.empty() || alpha <= 0 || ConFont->GetHeight() <= 0)
		return;
	// The font's point size is the height of a line.
	double scale = font.pointSize * scaleY / ConFont->GetHeight();
	double width = ConFont->StringWidth(text.c_str()) * scale;
	const double left = rect.minX() * scaleX, right = rect.maxX() * scaleX;
	// The console font is wider than the face the layouts were made for: a
	// text that would run past its box is drawn smaller to fit it ("Multiplayer
	// Setup" over the host's wait ran past its alert).
	if (width > right - left && right > left)
	{
		scale *= (right - left) / width;
		width = right - left;
	}
	const double height = ConFont->GetHeight() * scale;
	double x = left;
	if (alignment == TextAlignment::center)
		x = (left + right - width) / 2;
	else if (alignment == TextAlignment::right)
		x = right - width;
	const double y = rect.center().y * scaleY - height / 2;
	int32_t scissor[4] = {0, 0, drawer.GetWidth(), drawer.GetHeight()};
	scissorOf(state, scissor);
	// The white range lays the glyphs' own shading on white, which the text
	// colour then tints (a flat fill colour drew them black on screen).
	const PalEntry tint(255, Channel(color.red), Channel(color.green), Channel(color.blue));
	DrawText(&drawer, ConFont, CR_WHITE, x, y, text.c_str(), DrawTag_ScaleX, scale, DrawTag_ScaleY, scale,
		DrawTag_TextColor, int(uint32_t(tint)), DrawTag_Opacity, alpha, DrawTag_ScissorLeft, scissor[0],
		DrawTag_ScissorTop, scissor[1], DrawTag_ScissorRight, scissor[2], DrawTag_ScissorBottom, scissor[3],
		DrawTag_End);
}
