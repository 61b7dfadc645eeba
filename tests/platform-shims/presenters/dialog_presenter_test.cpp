// The presenter as the user meets it: alerts placed on the screen and
// closed before their actions run, the colour picker's reports, screens
// placed in the host and told when they come and go, and dismissal of an
// item with everything over it.

#include <gtest/gtest.h>

#include "presenters/dialog_presenter.h"

namespace
{

class RecordingScreen final : public PresentableScreen
{
public:
	std::shared_ptr<View> screenView() override { return root; }
	void screenWillAppear() override { calls.push_back("appear " + std::to_string(int(root->frame().size.width))); }
	void screenDidDisappear() override { calls.push_back("gone"); }

	std::shared_ptr<View> root = std::make_shared<View>();
	std::vector<std::string> calls;
};

TEST(DialogPresenterTest, ChoosingAnActionClosesItsAlertBeforeTheActionRuns)
{
	DialogPresenter presenter(Size{800, 400});
	auto alert = std::make_shared<AlertController>("Title", "Message", AlertStyle::alert);
	alert->addTextField("Name");
	std::vector<std::string> seen;
	alert->addAction({"Again", AlertActionStyle::standard, [&] {
						  seen.push_back("top is alert: " + std::to_string(presenter.topAlert() == alert));
						  presenter.present(alert, true);
					  }});
	alert->addAction({"Cancel", AlertActionStyle::cancel, {}});
	bool completed = false;
	presenter.present(alert, true, [&] { completed = true; });
	EXPECT_TRUE(completed);
	EXPECT_EQ(alert->frame, Rect(265, 90, 270, 220));
	// Presenting what is shown already changes nothing.
	presenter.present(alert, true);
	EXPECT_EQ(presenter.presented().size(), 1u);

	alert->textFields()[0].text = "typed";
	EXPECT_FALSE(presenter.chooseAction("Missing"));
	ASSERT_TRUE(presenter.chooseAction("Again"));
	EXPECT_EQ(seen, std::vector<std::string>{"top is alert: 0"});
	EXPECT_EQ(presenter.topAlert(), alert);
	EXPECT_EQ(alert->textFields()[0].text, "typed");
	ASSERT_TRUE(presenter.chooseAction("Cancel"));
	EXPECT_TRUE(presenter.presented().empty());
	EXPECT_FALSE(presenter.chooseAction("Cancel"));
}

TEST(DialogPresenterTest, ActionSheetsSitAtTheBottomOfAPhoneAndCentredOnATablet)
{
	for (UserInterfaceIdiom idiom : {UserInterfaceIdiom::phone, UserInterfaceIdiom::pad})
	{
		DialogPresenter presenter(Size{800, 400}, idiom);
		auto sheet = std::make_shared<AlertController>("Menu", "", AlertStyle::actionSheet);
		sheet->addAction({"One", AlertActionStyle::standard, {}});
		presenter.present(sheet, false);
		EXPECT_EQ(sheet->frame, idiom == UserInterfaceIdiom::phone ? Rect(8, 260, 784, 132) : Rect(265, 134, 270, 132));
	}
}

TEST(DialogPresenterTest, TheColourPickerReportsEveryColourUntilClosed)
{
	DialogPresenter presenter(Size{800, 400});
	EXPECT_FALSE(presenter.pickColor(Color::white(), false));
	auto picker = std::make_shared<ColorPickerController>();
	std::vector<std::pair<Color, bool>> reports;
	picker->didSelectColor = [&](const Color& color, bool continuously) { reports.emplace_back(color, continuously); };
	presenter.present(picker, true);
	ASSERT_TRUE(presenter.pickColor({0.2, 0.4, 0.6, 1}, true));
	ASSERT_TRUE(presenter.pickColor({0.3, 0.4, 0.6, 1}, false));
	EXPECT_EQ(reports, (std::vector<std::pair<Color, bool>>{{{0.2, 0.4, 0.6, 1}, true}, {{0.3, 0.4, 0.6, 1}, false}}));
	EXPECT_EQ(picker->selectedColor, (Color{0.3, 0.4, 0.6, 1}));
	presenter.closeTop();
	EXPECT_FALSE(presenter.pickColor(Color::white(), false));
}

TEST(DialogPresenterTest, ScreensGoIntoTheHostAndDismissalTakesWhatIsAboveThem)
{
	DialogPresenter presenter(Size{800, 400});
	auto host = std::make_shared<View>(Rect(0, 0, 800, 400));
	presenter.setHost(host);
	auto full = std::make_shared<RecordingScreen>();
	auto sheet = std::make_shared<RecordingScreen>();
	presenter.present(full, ModalPresentationStyle::fullScreen, true);
	presenter.present(sheet, ModalPresentationStyle::automatic, true);
	auto alert = std::make_shared<AlertController>("Over", "", AlertStyle::alert);
	presenter.present(alert, true);

	EXPECT_EQ(full->root->frame(), Rect(0, 0, 800, 400));
	EXPECT_EQ(sheet->root->frame(), Rect(0, 20, 800, 380));
	EXPECT_EQ(host->subviews().size(), 2u);
	EXPECT_EQ(full->calls, std::vector<std::string>{"appear 800"});

	presenter.dismiss(sheet);
	EXPECT_EQ(presenter.presented().size(), 1u);
	EXPECT_EQ(presenter.topScreen(), full);
	EXPECT_EQ(sheet->calls, (std::vector<std::string>{"appear 800", "gone"}));
	EXPECT_EQ(sheet->root->superview(), nullptr);
	EXPECT_FALSE(presenter.isPresented(alert.get()));
	// Not shown: nothing happens.
	presenter.dismiss(sheet);
	EXPECT_EQ(presenter.presented().size(), 1u);
	presenter.closeTop();
	EXPECT_TRUE(host->subviews().empty());
}

}
