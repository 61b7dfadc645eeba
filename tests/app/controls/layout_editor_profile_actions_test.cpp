// The layout editor's profiles menu, played through the presenter: the
// menu's actions, naming a new profile (missing and existing names), loading
// one from the list, resetting and deleting the current one, and the
// tablet's popover and raised name alert.

#include <gtest/gtest.h>

#include "controls/default_control_layout.h"
#include "controls/select_profile_view.h"
#include "editor_fixture.h"

namespace
{



GamepadButtonLayoutProfile Named(std::string name, std::vector<GamepadButtonPosition> positions)
{
	return {std::move(name), std::move(positions), {}, {}, 0.7f, Date{1000}};
}

std::vector<std::string> Titles(const AlertController& alert)
{
	std::vector<std::string> titles;
	for (const AlertAction& action : alert.actions())
		titles.push_back(action.title);
	return titles;
}

class ProfileActionsTest : public EditorFixture
{
protected:
	// The store: "Default" of two controls and "Mine" of one, "Mine" in use.
	std::shared_ptr<ArrangeGamepadControlViewController> PresentMine()
	{
		Store(Named("Default", {{0, 10, 10}, {1, 200, 10}}));
		Store(Named("Mine", {{3, 300, 100}}));
		return Present();
	}

	std::shared_ptr<AlertController> OpenMenu(const std::shared_ptr<ArrangeGamepadControlViewController>& editor)
	{
		editor->profilesButtonPressed(*editor->profilesButton());
		return presenter.topAlert();
	}

	// "Save as New Profile" with the name typed, then "Create".
	void NameNewProfile(const std::shared_ptr<ArrangeGamepadControlViewController>& editor, const std::string& name)
	{
		OpenMenu(editor);
		ASSERT_TRUE(presenter.chooseAction("Save as New Profile"));
		auto alert = presenter.topAlert();
		ASSERT_NE(alert, nullptr);
		ASSERT_EQ(alert->title(), "New Profile");
		alert->textFields().at(0).text = name;
		ASSERT_TRUE(presenter.chooseAction("Create"));
	}
};

TEST_F(ProfileActionsTest, TheMenuOffersDeleteOnlyWhileAnotherDefaultRemains)
{
	struct Case
	{
		const char* name;
		std::vector<GamepadButtonLayoutProfile> stored;
		bool offersDelete;
	};
	const Case cases[] = {
		{"a profile beside a stored Default", {Named("Default", {{0, 1, 1}}), Named("Mine", {{1, 1, 1}})}, true},
		{"the Default itself", {Named("Default", {{0, 1, 1}})}, false},
		{"no Default stored", {Named("Mine", {{1, 1, 1}})}, false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		GamepadButtonProfileManager(store).saveProfiles({});
		for (const auto& profile : c.stored)
			Store(profile);
		auto editor = Present();
		auto menu = OpenMenu(editor);
		ASSERT_NE(menu, nullptr);
		EXPECT_EQ(menu->preferredStyle(), AlertStyle::actionSheet);
		EXPECT_EQ(menu->title(), "Current Profile:\n" + c.stored.back().name);
		EXPECT_EQ(menu->message(), "");
		EXPECT_EQ(menu->tintColor, SystemOrangeColor);
		std::vector<std::string> expected = {
			"Save as New Profile", "Load Profile", "Cancel", "Reset this profile to default"};
		if (c.offersDelete)
			expected.push_back("Delete this Profile");
		EXPECT_EQ(Titles(*menu), expected);
		EXPECT_EQ(menu->actions()[2].style, AlertActionStyle::cancel);
		ASSERT_TRUE(presenter.chooseAction("Cancel"));
		editor->cancelButtonPressed();
	}
}

TEST_F(ProfileActionsTest, AnEmptyNameAsksAgainWithTheSameAlert)
{
	auto editor = PresentMine();
	NameNewProfile(editor, "");
	auto missing = presenter.topAlert();
	ASSERT_NE(missing, nullptr);
	EXPECT_EQ(missing->title(), "Missing Name");
	EXPECT_EQ(missing->message(), "Please enter a name for the profile.");
	EXPECT_EQ(Titles(*missing), std::vector<std::string>{"Try again"});

	ASSERT_TRUE(presenter.chooseAction("Try again"));
	auto again = presenter.topAlert();
	EXPECT_EQ(again, editor->createProfileAlert());
	ASSERT_EQ(again->textFields().size(), 1u);
	EXPECT_EQ(again->textFields()[0].text, "");
	// Then a name goes through.
	again->textFields()[0].text = "Arena";
	ASSERT_TRUE(presenter.chooseAction("Create"));
	EXPECT_EQ(Stored().count("Arena"), 1u);
	EXPECT_EQ(saves, 1);
}

TEST_F(ProfileActionsTest, AnExistingNameAsksBeforeOverwriting)
{
	auto editor = PresentMine();
	const auto before = store.data(GamepadButtonProfileManager::userDefaultsKey);
	NameNewProfile(editor, "Default");
	auto exists = presenter.topAlert();
	ASSERT_NE(exists, nullptr);
	EXPECT_EQ(exists->title(), "Profile Exists");
	EXPECT_EQ(exists->message(), "A profile exists with that name. Would you like to overwrite it?");
	EXPECT_EQ(Titles(*exists), (std::vector<std::string>{"Overwrite", "Cancel"}));
	EXPECT_EQ(exists->actions()[0].style, AlertActionStyle::destructive);

	ASSERT_TRUE(presenter.chooseAction("Cancel"));
	EXPECT_EQ(store.data(GamepadButtonProfileManager::userDefaultsKey), before);
	EXPECT_EQ(editor->currentProfile()->name, "Mine");
	EXPECT_EQ(saves, 0);

	NameNewProfile(editor, "Default");
	ASSERT_TRUE(presenter.chooseAction("Overwrite"));
	EXPECT_EQ(Stored().at("Default").positions, (std::vector<GamepadButtonPosition>{{3, 300, 100}}));
	EXPECT_EQ(editor->currentProfile()->name, "Default");
	EXPECT_EQ(LastUsed(), "Default");
	EXPECT_EQ(saves, 1);
	EXPECT_TRUE(presenter.presented().size() == 1);
}

TEST_F(ProfileActionsTest, ANameOfOneSpaceMakesANewCurrentProfile)
{
	auto editor = PresentMine();
	NameNewProfile(editor, " ");
	const auto stored = Stored();
	ASSERT_EQ(stored.count(" "), 1u);
	EXPECT_EQ(stored.at(" ").positions, stored.at("Mine").positions);
	EXPECT_EQ(editor->currentProfile()->name, " ");
	EXPECT_EQ(LastUsed(), " ");
	EXPECT_EQ(editor->currentProfileLabel()->text(), "Current Profile:  ");
	EXPECT_EQ(saves, 1);
	// The controls are arrangeable again after the reload.
	ASSERT_EQ(editor->controls().size(), 1u);
	EXPECT_EQ(editor->controls()[0]->gestureRecognizers().size(), 1u);
}

TEST_F(ProfileActionsTest, ResetKeepsTheNameAndStoresTheFactoryPositions)
{
	auto editor = PresentMine();
	OpenMenu(editor);
	ASSERT_TRUE(presenter.chooseAction("Reset this profile to default"));
	auto confirm = presenter.topAlert();
	ASSERT_NE(confirm, nullptr);
	EXPECT_EQ(confirm->title(), "Reset profile");
	EXPECT_EQ(Titles(*confirm), (std::vector<std::string>{"Cancel", "Reset"}));
	testing::internal::CaptureStdout();
	ASSERT_TRUE(presenter.chooseAction("Reset"));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating default control positions...\n");

	const GamepadButtonLayoutProfile reset = Stored().at("Mine");
	ASSERT_EQ(reset.positions.size(), std::size(DefaultControlValues));
	for (size_t i = 0; i < reset.positions.size(); i++)
		EXPECT_EQ(reset.positions[i].button, DefaultControlValues[i]) << i;
	EXPECT_EQ(reset.positions[0], (GamepadButtonPosition{0, 704, 170}));
	EXPECT_TRUE(reset.colors.empty());
	EXPECT_TRUE(reset.sizes.empty());
	EXPECT_FLOAT_EQ(reset.opacity, 0.7f);
	EXPECT_EQ(editor->currentProfile()->name, "Mine");
	EXPECT_EQ(LastUsed(), "Mine");
	EXPECT_EQ(saves, 0);
	// Arrangeable at once.
	ASSERT_EQ(editor->controls().size(), std::size(DefaultControlValues));
	for (const auto& control : editor->controls())
		EXPECT_EQ(control->gestureRecognizers().size(), 1u);
}

TEST_F(ProfileActionsTest, DeleteFallsBackToTheDefaultAsReadWhenTheMenuOpened)
{
	auto editor = PresentMine();
	OpenMenu(editor);
	ASSERT_TRUE(presenter.chooseAction("Delete this Profile"));
	auto confirm = presenter.topAlert();
	ASSERT_NE(confirm, nullptr);
	EXPECT_EQ(confirm->title(), "Delete Profile");
	EXPECT_EQ(confirm->message(), "Are you sure?");
	ASSERT_TRUE(presenter.chooseAction("Delete"));

	const auto stored = Stored();
	EXPECT_EQ(stored.count("Mine"), 0u);
	EXPECT_EQ(stored.count("Default"), 1u);
	EXPECT_EQ(editor->currentProfile()->name, "Default");
	EXPECT_EQ(editor->currentProfileLabel()->text(), "Current Profile: Default");
	EXPECT_EQ(LastUsed(), "Default");
	EXPECT_EQ(editor->controls().size(), 2u);
	EXPECT_EQ(saves, 0);
}

TEST_F(ProfileActionsTest, LoadProfileShowsTheListAndEditsTheChosenOne)
{
	auto editor = PresentMine();
	Store(Named("Arena", {{5, 100, 100}, {6, 300, 100}, {12, 500, 100}}), false);
	OpenMenu(editor);
	ASSERT_TRUE(presenter.chooseAction("Load Profile"));
	auto screen = presenter.topScreen();
	ASSERT_NE(screen, nullptr);
	EXPECT_EQ(presenter.presented().back().style, ModalPresentationStyle::automatic);
	auto list = std::dynamic_pointer_cast<SelectProfileView>(screen->screenView());
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list->filteredProfiles().size(), 3u);

	// Tapped on the screen as the user does.
	window->layoutIfNeeded();
	std::shared_ptr<Button> arena;
	for (const auto& row : list->rows())
		if (row->title() == "Arena")
			arena = row;
	ASSERT_NE(arena, nullptr);
	Tap(Centre(*arena));
	EXPECT_EQ(editor->currentProfile()->name, "Arena");
	EXPECT_EQ(LastUsed(), "Arena");
	EXPECT_EQ(editor->controls().size(), 3u);
	EXPECT_EQ(presenter.presented().size(), 1u);
	EXPECT_EQ(saves, 0);

	// Cancel in the list closes it and changes nothing.
	OpenMenu(editor);
	ASSERT_TRUE(presenter.chooseAction("Load Profile"));
	auto again = std::dynamic_pointer_cast<SelectProfileView>(presenter.topScreen()->screenView());
	again->onCancel();
	EXPECT_EQ(presenter.presented().size(), 1u);
	EXPECT_EQ(editor->currentProfile()->name, "Arena");
}

TEST_F(ProfileActionsTest, OnATabletTheMenuPointsAtItsButtonAndTheNameAlertSitsHigher)
{
	DialogPresenter tablet(Size{1180, 820}, UserInterfaceIdiom::pad);
	DialogPresenter phone(Size{1180, 820}, UserInterfaceIdiom::phone);
	Store(Named("Default", {{0, 10, 10}}));
	double nameAlertY[2] = {};
	int i = 0;
	for (DialogPresenter* each : {&phone, &tablet})
	{
		auto editor = std::make_shared<ArrangeGamepadControlViewController>(*each, &store, loop);
		each->present(std::static_pointer_cast<PresentableScreen>(editor), ModalPresentationStyle::fullScreen, true);
		testing::internal::CaptureStdout();
		editor->profilesButtonPressed(*editor->profilesButton());
		const std::string line = testing::internal::GetCapturedStdout();
		auto menu = each->topAlert();
		ASSERT_NE(menu, nullptr);
		if (each == &tablet)
		{
			EXPECT_EQ(menu->sourceView.lock(), editor->profilesButton());
			EXPECT_EQ(menu->sourceRect, editor->profilesButton()->bounds());
			EXPECT_EQ(line.rfind("Profiles popover bounds: (0.0, 0.0, ", 0), 0u) << line;
		}
		else
			EXPECT_EQ(line, "");
		ASSERT_TRUE(each->chooseAction("Save as New Profile"));
		nameAlertY[i++] = each->topAlert()->frame.origin.y;
		// Its "Try again" comes back where it was.
		ASSERT_TRUE(each->chooseAction("Create"));
		ASSERT_TRUE(each->chooseAction("Try again"));
		EXPECT_EQ(each->topAlert()->frame.origin.y, nameAlertY[i - 1] + (each == &tablet ? 100 : 0));
	}
	EXPECT_DOUBLE_EQ(nameAlertY[0] - nameAlertY[1], 100);
}

}
