#pragma once
// What the dialog presenter shows, drawn and touched as part of the view
// tree: the top alert (title, message, text fields and one row per action)
// and the colour picker (a grid of colours, four sliders and a close row).
// It lies over the whole window and takes touches only while one of them is
// shown, so the controls below stay usable otherwise.
//
// Text reaches the focused field from the window's text input, which its
// owner switches on while wantsTextInput() holds. Main thread only.

#include <string>

#include "presenters/dialog_presenter.h"
#include "views/view.h"

class DialogsView final : public View
{
public:
	explicit DialogsView(DialogPresenter& presenter) : presenter(presenter) {}

	// Where an alert's parts lie, in the view's coordinates.
	struct AlertLayout
	{
		Rect box;
		Rect title;
		Rect message;
		std::vector<Rect> fields;
		std::vector<Rect> actions;
	};
	static AlertLayout layoutAlert(const AlertController& alert);

	// Where the colour picker's parts lie on a view of the size.
	struct PickerLayout
	{
		Rect box;
		Rect title;
		Rect grid;
		// Red, green, blue, alpha.
		Rect sliders[4];
		Rect close;
	};
	static PickerLayout layoutPicker(Size size);
	static constexpr int gridColumns = 8;
	static constexpr int gridRows = 5;
	// The colour of a grid cell: hues across, from light to dark down, the
	// last column grays.
	static Color gridColor(int column, int row);

	// The field that typed text goes into: an alert with fields is shown.
	bool wantsTextInput() const;
	void insertText(const std::string& text);
	// Backspace: the last character (a whole UTF-8 sequence) of the field.
	void deleteBackward();
	// Return: the alert's first action that is not a cancel.
	void confirm();

	bool pointInside(Point point, const Event* event) const override;
	void draw(DrawingContext& context) const override;
	void touchesBegan(const TouchSet& touches, const Event* event) override;
	void touchesMoved(const TouchSet& touches, const Event* event) override;
	void touchesEnded(const TouchSet& touches, const Event* event) override;
	void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
	// A shown alert or picker, whichever is on top; both none otherwise.
	std::shared_ptr<AlertController> shownAlert() const;
	std::shared_ptr<ColorPickerController> shownPicker() const;
	void drawAlert(DrawingContext& context, const AlertController& alert) const;
	void drawPicker(DrawingContext& context, const ColorPickerController& picker) const;
	void pickAt(Point point, bool continuously);

	DialogPresenter& presenter;
	// The alert whose field has the focus, and which field.
	const AlertController* focusedAlert = nullptr;
	size_t focusedField = 0;
	// The row or slider the finger went down on: -1 none.
	int pressedAction = -1;
	int draggedSlider = -1;
	bool pickingGrid = false;
};
