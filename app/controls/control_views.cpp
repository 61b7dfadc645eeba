#include "controls/control_views.h"

#include "controls/dpad_view.h"
#include "controls/gamepad_button_view.h"

std::shared_ptr<AlignableView> makeControlView(GamepadControl control)
{
	std::shared_ptr<AlignableView> view;
	if (control == GamepadControlDPad)
		view = std::make_shared<DPadView>(std::nullopt);
	else
		view = std::make_shared<GamepadButtonView>(control, GamepadButtonTypeOperationMode::normal,
			std::weak_ptr<GamepadButtonDelegate>());
	view->setPlacedByFrame(false);
	view->setTag(intptr_t(control));
	return view;
}
