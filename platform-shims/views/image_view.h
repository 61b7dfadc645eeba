#pragma once
// A picture stretched over the view's bounds.

#include "views/view.h"

class ImageView : public View
{
public:
	// A picture takes no touches: they go to the view beneath it.
	ImageView() { setUserInteractionEnabled(false); }
	explicit ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

	const std::optional<Image>& image() const { return picture; }
	void setImage(std::optional<Image> image) { picture = std::move(image); }
	// The colour of a one-colour picture; none leaves the painter's own.
	const std::optional<Color>& tintColor() const { return tint; }
	void setTintColor(std::optional<Color> color) { tint = color; }

	void draw(DrawingContext& context) const override;

private:
	std::optional<Image> picture;
	std::optional<Color> tint;
};
