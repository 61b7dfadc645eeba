#pragma once
// The layout editor presented full screen over an 844 x 390 window on a fake
// clock, with a store of its own and a presenter that the test plays the
// user of.

#include <memory>
#include <string>

#include "controls/arrange_gamepad_control_view_controller.h"
#include "defaults/user_defaults.h"
#include "presenters/dialog_presenter.h"
#include "support/tempdir.h"
#include "touch_fixture.h"

class EditorFixture : public TouchFixture
{
protected:
	void SetUp() override { presenter.setHost(window); }

	// A new editor brought on screen; what it printed is kept in printed.
	std::shared_ptr<ArrangeGamepadControlViewController> Present()
	{
		auto editor = std::make_shared<ArrangeGamepadControlViewController>(presenter, &store, loop);
		editor->onSaveClosure = [this] { saves++; };
		testing::internal::CaptureStdout();
		presenter.present(std::static_pointer_cast<PresentableScreen>(editor), ModalPresentationStyle::fullScreen, true);
		window->layoutIfNeeded();
		printed = testing::internal::GetCapturedStdout();
		return editor;
	}

	void Store(const GamepadButtonLayoutProfile& profile, bool lastUsed = true)
	{
		GamepadButtonProfileManager(store).saveProfile(profile, lastUsed);
	}
	GamepadButtonProfileManager::ProfilesByName Stored() { return GamepadButtonProfileManager(store).loadProfilesByName(); }
	std::optional<std::string> LastUsed() { return store.string(GamepadButtonProfileManager::userDefaultsLastUsedKey); }

	// A finger that drags from the point by the offset in steps, then lifts.
	void Drag(Point from, Point by, int steps = 4, Window::TouchId id = 1)
	{
		window->touchBegan(id, from);
		Point at = from;
		for (int i = 1; i <= steps; i++)
		{
			clock.advance(0.016);
			at = {from.x + by.x * i / steps, from.y + by.y * i / steps};
			window->touchMoved(id, at);
		}
		clock.advance(0.016);
		window->touchEnded(id, at);
		clock.advance(0.5);
	}

	static Point Centre(const View& view) { return view.convertTo(view.bounds().center(), nullptr); }

	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "mirel-defaults").string(), UserDefaults::Writes::Unsynced};
	DialogPresenter presenter{Size{844, 390}};
	int saves = 0;
	std::string printed;
};
