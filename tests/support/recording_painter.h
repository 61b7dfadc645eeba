#pragma once
// A painter that keeps every drawing call of the view tree, in window points
// as the painter receives them, for tests to look through.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/painter.h"

namespace testsupport
{

struct PaintCall
{
	enum class Kind
	{
		rect,
		ellipse,
		line,
		image,
		text,
	};

	Kind kind = Kind::rect;
	// Of rectangles, ellipses, pictures and text.
	Rect rect;
	// Of lines.
	Point from;
	Point to;
	StrokeStyle stroke;
	// The fill of rectangles and ellipses, the colour of text.
	Color color;
	// Of pictures.
	Image image;
	std::optional<Color> tint;
	// Of text.
	std::string text;
	Font font;
	TextAlignment alignment = TextAlignment::left;
	PaintState state;
};

class RecordingPainter final : public Painter
{
public:
	void fillRect(const Rect& rect, const Color& color, const PaintState& state) override
	{
		PaintCall call;
		call.kind = PaintCall::Kind::rect;
		call.rect = rect;
		call.color = color;
		call.state = state;
		calls.push_back(call);
	}
	void fillEllipse(const Rect& rect, const Color& color, const PaintState& state) override
	{
		PaintCall call;
		call.kind = PaintCall::Kind::ellipse;
		call.rect = rect;
		call.color = color;
		call.state = state;
		calls.push_back(call);
	}
	void strokeLine(Point from, Point to, const StrokeStyle& style, const PaintState& state) override
	{
		PaintCall call;
		call.kind = PaintCall::Kind::line;
		call.from = from;
		call.to = to;
		call.stroke = style;
		call.state = state;
		calls.push_back(call);
	}
	void drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint,
		const PaintState& state) override
	{
		PaintCall call;
		call.kind = PaintCall::Kind::image;
		call.image = image;
		call.rect = rect;
		call.tint = tint;
		call.state = state;
		calls.push_back(call);
	}
	void drawText(const std::string& text, const Font& font, const Color& color, const Rect& rect,
		TextAlignment alignment, const PaintState& state) override
	{
		PaintCall call;
		call.kind = PaintCall::Kind::text;
		call.text = text;
		call.font = font;
		call.color = color;
		call.rect = rect;
		call.alignment = alignment;
		call.state = state;
		calls.push_back(call);
	}

	std::vector<PaintCall> of(PaintCall::Kind kind) const
	{
		std::vector<PaintCall> found;
		for (const PaintCall& call : calls)
		{
			if (call.kind == kind)
				found.push_back(call);
		}
		return found;
	}
	// The first picture or text drawn with that name or content.
	const PaintCall* image(std::string_view name) const
	{
		for (const PaintCall& call : calls)
		{
			if (call.kind == PaintCall::Kind::image && call.image.name == name)
				return &call;
		}
		return nullptr;
	}
	const PaintCall* text(std::string_view content) const
	{
		for (const PaintCall& call : calls)
		{
			if (call.kind == PaintCall::Kind::text && call.text == content)
				return &call;
		}
		return nullptr;
	}

	std::vector<PaintCall> calls;
};

}
