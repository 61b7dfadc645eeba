#include "controls/customize_button.h"

std::shared_ptr<Button> MakeCustomizeButton(const Image& image, double side)
{
	auto button = std::make_shared<Button>(Rect(0, 0, side, side));
	button->setImage(image);
	button->setHidden(true);
	button->setPlacedByFrame(false);
	BasicAnimation pulse;
	pulse.keyPath = "transform.scale";
	pulse.fromValue = 0.8;
	pulse.toValue = 1.3;
	pulse.duration = 0.5;
	pulse.autoreverses = true;
	pulse.repeatCount = BasicAnimation::repeatForever;
	button->addAnimation("pulse", pulse);
	return button;
}
