#pragma once
// The settings screen over the running game, opened by the gear button of
// the touch controls: a screen of the application's dialogs holding a
// fresh launcher model (which only fills the screen's environment: its
// category store) and the settings screen itself. Whoever draws the dialogs'
// screens draws it from controlOptionsView().
//
// Main thread only.

#include <functional>
#include <memory>

#include "controls/keyboard_controller.h"
#include "launcher/screens/control_options_view.h"
#include "presenters/dialog_presenter.h"
#include "runloop/run_loop.h"
#include "shared/launcher_view_model.h"

class ControlOptionsScreen final : public PresentableScreen
{
public:
	explicit ControlOptionsScreen(std::function<void()> dismissClosure)
		: options(launcherViewModel, std::move(dismissClosure))
	{
	}
	std::shared_ptr<View> screenView() override { return root; }
	ControlOptionsView& controlOptionsView() { return options; }

private:
	LauncherViewModel launcherViewModel;
	ControlOptionsView options;
	std::shared_ptr<View> root = std::make_shared<View>();
};

// Puts the screen on the dialogs in the default modal style.
class DialogControlOptionsPresenter final : public ControlOptionsPresenter
{
public:
	explicit DialogControlOptionsPresenter(
		DialogPresenter& dialogs = DialogPresenter::shared(), RunLoop& loop = RunLoop::main())
		: dialogs(dialogs), loop(loop)
	{
	}

	void presentControlOptions(std::function<void()> dismissClosure, bool animated) override;
	void dismissControlOptions(bool animated) override;

	const std::shared_ptr<ControlOptionsScreen>& shownScreen() const { return shown; }

private:
	DialogPresenter& dialogs;
	RunLoop& loop;
	std::shared_ptr<ControlOptionsScreen> shown;
};
