#pragma once
// One line of text over the view's bounds, centred vertically.

#include <string>

#include "views/view.h"

class Label : public View
{
public:
	// Text takes no touches: they go to the view beneath it.
	Label() { setUserInteractionEnabled(false); }
	explicit Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

	const std::string& text() const { return content; }
	void setText(std::string text) { content = std::move(text); }
	const Font& font() const { return typeface; }
	void setFont(Font font) { typeface = std::move(font); }
	const Color& textColor() const { return color; }
	void setTextColor(const Color& value) { color = value; }
	TextAlignment textAlignment() const { return alignment; }
	void setTextAlignment(TextAlignment value) { alignment = value; }

	void draw(DrawingContext& context) const override;

private:
	std::string content;
	Font typeface = Font::system(17);
	Color color = Color::black();
	TextAlignment alignment = TextAlignment::left;
};
