#pragma once
// A tappable view with a picture and a title: its actions run when a touch
// that began on it lifts inside its bounds.

#include <functional>
#include <string>

#include "views/view.h"

class Button : public View
{
public:
	using Action = std::function<void(Button&)>;

	using View::View;

	const std::optional<Image>& image() const { return picture; }
	void setImage(std::optional<Image> image) { picture = std::move(image); }
	// The colour of a one-colour picture; none leaves the painter's own.
	const std::optional<Color>& tintColor() const { return tint; }
	void setTintColor(std::optional<Color> color) { tint = color; }
	const std::string& title() const { return titleText; }
	void setTitle(std::string title) { titleText = std::move(title); }
	const Font& titleFont() const { return font; }
	void setTitleFont(Font value) { font = std::move(value); }
	const Color& titleColor() const { return titleTint; }
	void setTitleColor(const Color& color) { titleTint = color; }
	bool isSelected() const { return selected; }
	// Virtual: a button that draws its states follows a change at once.
	virtual void setSelected(bool value) { selected = value; }
	// While a touch that began on the button is inside it.
	bool isHighlighted() const { return highlighted; }

	void addTouchUpInsideAction(Action action) { actions.push_back(std::move(action)); }

	void touchesBegan(const TouchSet& touches, const Event* event) override;
	void touchesMoved(const TouchSet& touches, const Event* event) override;
	void touchesEnded(const TouchSet& touches, const Event* event) override;
	void touchesCancelled(const TouchSet& touches, const Event* event) override;
	void draw(DrawingContext& context) const override;

private:
	bool inside(const Touch& touch) const;

	std::optional<Image> picture;
	std::optional<Color> tint;
	std::string titleText;
	Font font = Font::system(17);
	Color titleTint = Color::white();
	bool selected = false;
	bool highlighted = false;
	std::vector<Action> actions;
};
