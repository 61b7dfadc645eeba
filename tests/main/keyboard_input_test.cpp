// The on-screen keyboard's road into the engine: both halves wired to the
// program's keyboard listener, fingers on a window on a fake clock, and what
// the engine's adapter posts into the event ring, with its latches.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "controls/game_controller_handler.h"
#include "controls/keyboard_controller.h"
#include "controls/keyboard_layouts.h"
#include "defaults/user_defaults.h"
#include "main/keyboard_input.h"
#include "platform/input_adapter.h"
#include "platform/posted_events.h"
#include "runloop/run_loop.h"
#include "support/counting_haptics.h"
#include "support/tempdir.h"
#include "views/window.h"

// Named: the test program's files are compiled together.
namespace keyboard_road
{

struct Key
{
	bool down;
	int code;
	bool operator==(const Key&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Key& key)
{
	return out << (key.down ? "down " : "up ") << key.code;
}

KeyboardButton* FindKey(const View& under, const std::string& label)
{
	for (const std::shared_ptr<View>& subview : under.subviews())
	{
		if (auto* button = dynamic_cast<KeyboardButton*>(subview.get()); button != nullptr && button->key().label() == label)
			return button;
		if (KeyboardButton* found = FindKey(*subview, label))
			return found;
	}
	return nullptr;
}

class KeyboardRoad : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EmulatorKeyboardController::Environment environment;
		environment.loop = &loop;
		environment.center = &center;
		environment.controllers = &handler;
		environment.options = &options;
		environment.store = &store;
		environment.dialogs = &dialogs;
		environment.haptics = std::make_unique<testsupport::CountingImpactFeedback>();
		// A machine with a touch screen: the option row with the keyboard
		// button shows from the start.
		environment.touchesAvailable = [] { return true; };
		controller =
			std::make_shared<EmulatorKeyboardController>(leftKeyboardModel(), rightKeyboardModel(), std::move(environment));
		for (const auto& model : {controller->leftKeyboardModel(), controller->rightKeyboardModel()})
		{
			model->setDelegate(KeyboardInput());
			model->setModifierDelegate(KeyboardInput());
		}
		testing::internal::CaptureStdout();
		controller->attachTo(window);
		testing::internal::GetCapturedStdout();
		Tap(*controller->toggleButton());
		posted::Events().clear();
	}

	void Tap(const View& view)
	{
		window->layoutIfNeeded();
		const Point at = view.convertTo(view.bounds().center(), nullptr);
		window->touchBegan(1, at);
		clock.advance(0.05);
		window->touchEnded(1, at);
		clock.advance(0.05);
	}
	KeyboardButton& Left(const std::string& label, bool alternate = false)
	{
		const auto& half = controller->leftKeyboardView();
		KeyboardButton* key = FindKey(alternate ? *half->alternateKeyRowsStackView() : *half->keyRowsStackView(), label);
		EXPECT_NE(key, nullptr) << label;
		return *key;
	}
	std::vector<Key> Take()
	{
		std::vector<Key> keys;
		for (const event_t& event : posted::Events())
			keys.push_back({event.type == EV_KeyDown, event.data1});
		posted::Events().clear();
		return keys;
	}

	posted::Scope scope{0};
	FakeClock clock;
	RunLoop loop{clock};
	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "mirel-defaults").string(), UserDefaults::Writes::Unsynced};
	ControlOptionsViewModel options{store};
	NotificationCenter center;
	GameControllers pads{center};
	HeldKeyLedger ledger;
	GameControllerHandler handler{pads, center, options, ledger};
	DialogPresenter dialogs{Size{844, 390}};
	std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 844, 390), clock);
	std::shared_ptr<EmulatorKeyboardController> controller;
};

TEST_F(KeyboardRoad, ShiftLatchesAcrossKeysAndLayers)
{
	KeyboardButton& shift = Left("SHIFT");
	const Point at = shift.convertTo(shift.bounds().center(), nullptr);
	window->touchBegan(1, at);
	EXPECT_EQ(Take(), (std::vector<Key>{{true, 42}}));
	window->touchEnded(1, at);
	EXPECT_TRUE(Take().empty()) << "lifting the finger posts nothing";
	EXPECT_TRUE(IOSUtils::shared().isModifierEnabled(shift.key()));

	Tap(Left("q"));
	EXPECT_EQ(Take(), (std::vector<Key>{{true, 16}, {false, 16}}));

	Tap(Left("Fn"));
	EXPECT_TRUE(Take().empty()) << "the layer key posts nothing";
	KeyboardButton& otherShift = Left("SHIFT", true);
	EXPECT_TRUE(otherShift.isSelected());
	Tap(otherShift);
	EXPECT_EQ(Take(), (std::vector<Key>{{false, 42}}));
	EXPECT_FALSE(IOSUtils::shared().isModifierEnabled(shift.key()));
	EXPECT_FALSE(Left("SHIFT").isSelected());
}

TEST_F(KeyboardRoad, EscapeButtonPostsEscapeAndItsReleaseLater)
{
	Tap(*controller->escButton());
	EXPECT_EQ(Take(), (std::vector<Key>{{true, 1}}));
	clock.advance(0.21);
	loop.runOnce(0);
	EXPECT_EQ(Take(), (std::vector<Key>{{false, 1}}));
}

}
