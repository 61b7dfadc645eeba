// The presenter's alerts and colour picker as the user meets them in the
// view tree: typed text goes into the field, an action row answers a tap
// that ends on it, the picker's grid and sliders report colours and its
// close row closes it, and nothing is taken while nothing is shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "presenters/dialogs_view.h"
#include "runloop/run_loop.h"
#include "views/window.h"

namespace
{

class DialogsViewTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		dialogs->setFrame(window->bounds());
		window->addSubview(dialogs);
	}
	void Tap(Point at)
	{
		window->touchBegan(1, at);
		clock.advance(0.05);
		window->touchEnded(1, at);
		clock.advance(0.05);
	}

	FakeClock clock;
	std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 844, 390), clock);
	DialogPresenter presenter{Size{844, 390}};
	std::shared_ptr<DialogsView> dialogs = std::make_shared<DialogsView>(presenter);
};

TEST_F(DialogsViewTest, AlertFieldTakesTypingAndActionsAnswerTapsThatEndOnThem)
{
	EXPECT_EQ(window->hitTest(Point{422, 195}, nullptr), window.get()) << "nothing shown: touches pass";
	auto alert = std::make_shared<AlertController>("New Profile", "Name it");
	alert->addTextField("Profile name");
	std::vector<std::string> chosen;
	alert->addAction({"Cancel", AlertActionStyle::cancel, [&] { chosen.push_back("cancel"); }});
	alert->addAction({"Save", AlertActionStyle::standard, [&] { chosen.push_back(alert->textFields()[0].text); }});
	presenter.present(alert, false);
	EXPECT_TRUE(dialogs->wantsTextInput());

	dialogs->insertText("Pad\xC3\xA9");
	dialogs->deleteBackward();
	dialogs->insertText("s");
	EXPECT_EQ(alert->textFields()[0].text, "Pads") << "backspace takes a whole character";

	const DialogsView::AlertLayout layout = DialogsView::layoutAlert(*alert);
	ASSERT_EQ(layout.actions.size(), 2u);
	// Down on Save, up on Cancel: neither.
	window->touchBegan(1, layout.actions[1].center());
	window->touchMoved(1, layout.actions[0].center());
	window->touchEnded(1, layout.actions[0].center());
	EXPECT_TRUE(chosen.empty());
	EXPECT_NE(presenter.topAlert(), nullptr);
	Tap(layout.actions[1].center());
	EXPECT_EQ(chosen, (std::vector<std::string>{"Pads"}));
	EXPECT_EQ(presenter.topAlert(), nullptr);
	EXPECT_FALSE(dialogs->wantsTextInput());
}

TEST_F(DialogsViewTest, ColourPickerGridAndSlidersReportAndTheCloseRowCloses)
{
	auto picker = std::make_shared<ColorPickerController>();
	std::vector<std::pair<Color, bool>> picked;
	picker->didSelectColor = [&](const Color& color, bool continuously) { picked.push_back({color, continuously}); };
	presenter.present(picker, false);
	const DialogsView::PickerLayout layout = DialogsView::layoutPicker(window->bounds().size);

	const Point cell{layout.grid.minX() + 1, layout.grid.minY() + 1};
	Tap(cell);
	ASSERT_EQ(picked.size(), 2u);
	EXPECT_EQ(picked[0].first, DialogsView::gridColor(0, 0));
	EXPECT_TRUE(picked[0].second);
	EXPECT_FALSE(picked[1].second) << "once more where the finger stops";

	// The red slider dragged past its end stays at 1.
	const Rect& red = layout.sliders[0];
	window->touchBegan(2, Point{red.minX() + 1, red.midY()});
	window->touchMoved(2, Point{red.maxX() + 50, red.midY()});
	window->touchEnded(2, Point{red.maxX() + 50, red.midY()});
	EXPECT_EQ(picker->selectedColor.red, 1.0);
	EXPECT_FALSE(picked.back().second);

	Tap(layout.close.center());
	EXPECT_EQ(presenter.topColorPicker(), nullptr);
}

}
