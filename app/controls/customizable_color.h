#pragma once
// A control whose colour the overlay and the layout editor set without
// knowing its class: buttons and the D-pad.

#include <optional>

#include "views/appearance.h"

class CustomizableColor
{
public:
	virtual ~CustomizableColor() = default;

	// None shows the control gray.
	virtual std::optional<Color> customizedColor() const = 0;
	// Recolours the control at once.
	virtual void setCustomizedColor(std::optional<Color> color) = 0;
};
