#pragma once
// A horizontal slider: a thumb on a track between a least and a greatest
// value. A finger on it moves the thumb to where it is along the track, and
// every change of the value runs the value-changed actions.

#include <functional>
#include <vector>

#include "views/view.h"

class Slider : public View
{
public:
	using Action = std::function<void(Slider&)>;

	using View::View;

	float minimumValue() const { return least; }
	float maximumValue() const { return greatest; }
	// The value is kept within the new bounds; a greatest below the least is
	// taken as the least.
	void setRange(float minimum, float maximum);
	float value() const { return current; }
	// Within the range; a value that is no number is the least. Setting it
	// runs no actions, as the device's does not.
	void setValue(float value);
	// The colour of the track left of the thumb; none leaves the system's.
	const std::optional<Color>& tintColor() const { return tint; }
	void setTintColor(std::optional<Color> color) { tint = color; }

	// A thumb of its own: a filled circle of the colour and diameter in
	// place of the system's white one.
	void setThumb(const Color& color, double diameter) { thumb = Thumb{color, diameter}; }

	void addValueChangedAction(Action action) { actions.push_back(std::move(action)); }

	void touchesBegan(const TouchSet& touches, const Event* event) override;
	void touchesMoved(const TouchSet& touches, const Event* event) override;
	void draw(DrawingContext& context) const override;

private:
	void follow(const TouchSet& touches);

	float least = 0;
	float greatest = 1;
	float current = 0;
	std::optional<Color> tint;
	struct Thumb
	{
		Color color;
		double diameter;
	};
	std::optional<Thumb> thumb;
	std::vector<Action> actions;
};
