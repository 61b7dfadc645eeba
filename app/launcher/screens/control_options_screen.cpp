#include "launcher/screens/control_options_screen.h"

void DialogControlOptionsPresenter::presentControlOptions(std::function<void()> dismissClosure, bool animated)
{
	// A second tap while the screen is up changes nothing.
	if (shown != nullptr && dialogs.isPresented(static_cast<const PresentableScreen*>(shown.get())))
		return;
	shown = std::make_shared<ControlOptionsScreen>(std::move(dismissClosure));
	dialogs.present(std::static_pointer_cast<PresentableScreen>(shown), ModalPresentationStyle::automatic, animated);
}

void DialogControlOptionsPresenter::dismissControlOptions(bool animated)
{
	if (shown == nullptr)
		return;
	std::shared_ptr<ControlOptionsScreen> closing = std::move(shown);
	dialogs.dismiss(static_cast<const void*>(static_cast<PresentableScreen*>(closing.get())), animated);
	// The screen's own closure is what calls this: the screen goes on the
	// loop's next pass, not from under it.
	loop.post([closing] {});
}
