#include "controls/default_control_layout.h"

#include <cstdio>

#include "controls/control_views.h"
#include "controls/dpad_view.h"
#include "controls/gamepad_button_view.h"

std::vector<std::shared_ptr<View>> createDefaultControls(View& container,
	std::weak_ptr<GamepadButtonDelegate> buttonDelegate, std::weak_ptr<DPadDelegate> dPadDelegate)
{
	printf("Creating default control positions...\n");
	std::vector<std::shared_ptr<View>> controls;
	for (int64_t value : DefaultControlValues)
	{
		std::shared_ptr<AlignableView> control = makeControlView(GamepadControl(value));
		if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()))
			button->setDelegate(buttonDelegate);
		else if (auto* dPad = dynamic_cast<DPadView*>(control.get()))
			dPad->setDelegate(dPadDelegate);
		control->setPlacedByFrame(false);
		container.addSubview(control);
		controls.push_back(std::move(control));
	}
	placeDefaultControls(container.bounds().size, controls);
	return controls;
}

void placeDefaultControls(Size container, std::span<const std::shared_ptr<View>> controls)
{
	if (controls.size() != std::size(DefaultControlValues))
		return;
	Rect frames[std::size(DefaultControlValues)];
	// A frame of the control's own size whose trailing (right) edge and
	// bottom edge are where the rule puts them.
	auto byTrailing = [&](size_t i, double trailing, double bottom) {
		const Size size = controls[i]->bounds().size;
		frames[i] = Rect(trailing - size.width, bottom - size.height, size.width, size.height);
	};
	auto byLeading = [&](size_t i, double leading, double bottom) {
		const Size size = controls[i]->bounds().size;
		frames[i] = Rect(leading, bottom - size.height, size.width, size.height);
	};
	const Rect& a = frames[0];
	byTrailing(0, container.width - 60, container.height - 140);
	byTrailing(1, a.maxX(), a.minY());
	byTrailing(2, a.minX() + 4, a.maxY() - 20);
	byTrailing(3, frames[2].minX() + 4, frames[2].maxY() - 12);
	byLeading(4, frames[3].maxX() - 32, frames[3].minY() + 4);
	byLeading(5, 48, a.maxY() - 16);
	byLeading(6, frames[5].maxX() + 16, frames[5].maxY());
	byLeading(7, 60, frames[5].minY() + 8);
	byLeading(8, frames[7].maxX() - 4, frames[4].maxY());
	for (size_t i = 0; i < controls.size(); i++)
		controls[i]->setFrame(frames[i]);
}
