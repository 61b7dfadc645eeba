#include "presenters/dialogs_view.h"

#include <algorithm>
#include <cmath>

#include "views/drawing_context.h"
#include "views/touch.h"

namespace
{

constexpr double RowHeight = 44;
constexpr double HeadHeight = 88;
constexpr double Inset = 8;
constexpr double PickerWidth = 320;
constexpr double PickerRow = 30;
constexpr double TextSize = 14;
constexpr double TitleSize = 20;

const Color Panel{0.12, 0.12, 0.14, 0.95};
const Color Separator{0.35, 0.35, 0.38, 1};
const Color FieldBackground{0.05, 0.05, 0.06, 1};
const Color Placeholder{0.5, 0.5, 0.52, 1};
const Color Standard{0.35, 0.65, 1, 1};
const Color Destructive{1, 0.3, 0.27, 1};
const Color Pressed{1, 1, 1, 0.12};
const char* const TextFont = "PerfectDOSVGA437";

Font FontOf(const std::optional<AttributedString>& attributed, double fallbackSize)
{
	return attributed ? attributed->font : Font::named(TextFont, fallbackSize);
}

double HsvChannel(double hue, double offset)
{
	// The usual hexagon: each channel a trapezoid over the hue circle.
	const double k = std::fmod(offset + hue * 6, 6.0);
	return 1 - std::clamp(std::min(k, 4 - k), 0.0, 1.0);
}

}

DialogsView::AlertLayout DialogsView::layoutAlert(const AlertController& alert)
{
	AlertLayout layout;
	layout.box = alert.frame;
	const double x = alert.frame.minX(), width = alert.frame.size.width;
	double y = alert.frame.minY();
	layout.title = Rect(x + Inset, y + Inset, width - 2 * Inset, HeadHeight / 2 - Inset);
	layout.message = Rect(x + Inset, y + HeadHeight / 2, width - 2 * Inset, HeadHeight / 2 - Inset);
	y += HeadHeight;
	for (size_t i = 0; i < alert.textFields().size(); i++, y += RowHeight)
		layout.fields.push_back(Rect(x + Inset, y + 6, width - 2 * Inset, RowHeight - 12));
	for (size_t i = 0; i < alert.actions().size(); i++, y += RowHeight)
		layout.actions.push_back(Rect(x, y, width, RowHeight));
	return layout;
}

DialogsView::PickerLayout DialogsView::layoutPicker(Size size)
{
	PickerLayout layout;
	const double height = PickerRow + gridRows * PickerRow + 4 * PickerRow + RowHeight + 2 * Inset;
	const double width = std::min(PickerWidth, size.width);
	layout.box = Rect((size.width - width) / 2, std::max(0.0, (size.height - height) / 2), width, height);
	const double x = layout.box.minX() + Inset, inner = width - 2 * Inset;
	double y = layout.box.minY() + Inset;
	layout.title = Rect(x, y, inner, PickerRow);
	y += PickerRow;
	layout.grid = Rect(x, y, inner, gridRows * PickerRow);
	y += gridRows * PickerRow;
	for (Rect& slider : layout.sliders)
	{
		slider = Rect(x, y + 4, inner, PickerRow - 8);
		y += PickerRow;
	}
	layout.close = Rect(layout.box.minX(), y, width, RowHeight);
	return layout;
}

Color DialogsView::gridColor(int column, int row)
{
	// Rows from light to dark: white mixed in at the top, black at the
	// bottom, the pure colour in the middle.
	const double mix = (row - (gridRows - 1) / 2.0) / ((gridRows - 1) / 2.0);
	if (column == gridColumns - 1)
	{
		const double gray = 1 - double(row) / (gridRows - 1);
		return {gray, gray, gray, 1};
	}
	const double hue = double(column) / (gridColumns - 1);
	Color color{HsvChannel(hue, 5), HsvChannel(hue, 3), HsvChannel(hue, 1), 1};
	auto shade = [mix](double channel) { return mix < 0 ? channel + (1 - channel) * -mix * 0.7 : channel * (1 - mix * 0.7); };
	return {shade(color.red), shade(color.green), shade(color.blue), 1};
}

std::shared_ptr<AlertController> DialogsView::shownAlert() const
{
	return presenter.topAlert();
}

std::shared_ptr<ColorPickerController> DialogsView::shownPicker() const
{
	return presenter.topColorPicker();
}

bool DialogsView::wantsTextInput() const
{
	const std::shared_ptr<AlertController> alert = shownAlert();
	return alert != nullptr && !alert->textFields().empty();
}

void DialogsView::insertText(const std::string& text)
{
	const std::shared_ptr<AlertController> alert = shownAlert();
	if (alert == nullptr || alert->textFields().empty())
		return;
	const size_t field = alert.get() == focusedAlert ? std::min(focusedField, alert->textFields().size() - 1) : 0;
	alert->textFields()[field].text += text;
}

void DialogsView::deleteBackward()
{
	const std::shared_ptr<AlertController> alert = shownAlert();
	if (alert == nullptr || alert->textFields().empty())
		return;
	const size_t field = alert.get() == focusedAlert ? std::min(focusedField, alert->textFields().size() - 1) : 0;
	std::string& text = alert->textFields()[field].text;
	// Back over continuation bytes to the start of the last character.
	size_t end = text.size();
	while (end > 0 && (uint8_t(text[end - 1]) & 0xC0) == 0x80)
		end--;
	text.erase(end > 0 ? end - 1 : 0);
}

void DialogsView::confirm()
{
	const std::shared_ptr<AlertController> alert = shownAlert();
	if (alert == nullptr)
		return;
	for (const AlertAction& action : alert->actions())
	{
		if (action.style != AlertActionStyle::cancel)
		{
			presenter.chooseAction(action.title);
			return;
		}
	}
}

bool DialogsView::pointInside(Point point, const Event* event) const
{
	// A shown dialog is modal: it takes every touch, inside it or not.
	return (shownAlert() != nullptr || shownPicker() != nullptr) && View::pointInside(point, event);
}

void DialogsView::draw(DrawingContext& context) const
{
	if (const std::shared_ptr<AlertController> alert = shownAlert())
		drawAlert(context, *alert);
	else if (const std::shared_ptr<ColorPickerController> picker = shownPicker())
		drawPicker(context, *picker);
}

void DialogsView::drawAlert(DrawingContext& context, const AlertController& alert) const
{
	const AlertLayout layout = layoutAlert(alert);
	context.fillRect(bounds(), Color{0, 0, 0, 0.35});
	context.fillRect(layout.box, Panel);
	context.drawText(alert.title(), FontOf(alert.attributedTitle(), TitleSize), Color::white(), layout.title,
		TextAlignment::center);
	context.drawText(alert.message(), FontOf(alert.attributedMessage(), TextSize), Color::white(), layout.message,
		TextAlignment::center);
	for (size_t i = 0; i < layout.fields.size(); i++)
	{
		const AlertTextField& field = alert.textFields()[i];
		context.fillRect(layout.fields[i], FieldBackground);
		const bool focused = &alert == focusedAlert ? i == focusedField : i == 0;
		const Rect text(layout.fields[i].minX() + 4, layout.fields[i].minY(), layout.fields[i].size.width - 8,
			layout.fields[i].size.height);
		if (field.text.empty() && !focused)
			context.drawText(field.placeholder, Font::named(TextFont, TextSize), Placeholder, text, TextAlignment::left);
		else
			context.drawText(field.text + (focused ? "_" : ""), Font::named(TextFont, TextSize), Color::white(), text,
				TextAlignment::left);
	}
	const Color tint = alert.tintColor.value_or(Standard);
	for (size_t i = 0; i < layout.actions.size(); i++)
	{
		const AlertAction& action = alert.actions()[i];
		const Rect& row = layout.actions[i];
		context.fillRect(Rect(row.minX(), row.minY(), row.size.width, 1), Separator);
		if (int(i) == pressedAction)
			context.fillRect(row, Pressed);
		const Color color = action.style == AlertActionStyle::destructive ? Destructive : tint;
		context.drawText(action.title, Font::named(TextFont, 17), color, row, TextAlignment::center);
	}
}

void DialogsView::drawPicker(DrawingContext& context, const ColorPickerController& picker) const
{
	const PickerLayout layout = layoutPicker(bounds().size);
	context.fillRect(bounds(), Color{0, 0, 0, 0.35});
	context.fillRect(layout.box, Panel);
	context.drawText(picker.title, Font::named(TextFont, 17), Color::white(), layout.title, TextAlignment::left);
	// The chosen colour as a swatch at the title's right end.
	const Rect swatch(layout.title.maxX() - 2 * PickerRow, layout.title.minY() + 4, 2 * PickerRow, PickerRow - 8);
	context.fillRect(swatch, picker.selectedColor);
	const double cellWidth = layout.grid.size.width / gridColumns, cellHeight = layout.grid.size.height / gridRows;
	for (int row = 0; row < gridRows; row++)
		for (int column = 0; column < gridColumns; column++)
			context.fillRect(Rect(layout.grid.minX() + column * cellWidth, layout.grid.minY() + row * cellHeight,
								 cellWidth, cellHeight),
				gridColor(column, row));
	const Color& chosen = picker.selectedColor;
	const double values[4] = {chosen.red, chosen.green, chosen.blue, chosen.alpha};
	const Color tracks[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0.4, 1, 1}, Color::white()};
	const int sliders = picker.supportsAlpha ? 4 : 3;
	for (int i = 0; i < sliders; i++)
	{
		const Rect& slider = layout.sliders[i];
		context.fillRect(Rect(slider.minX(), slider.midY() - 2, slider.size.width, 4), Separator);
		const double filled = std::clamp(values[i], 0.0, 1.0) * slider.size.width;
		context.fillRect(Rect(slider.minX(), slider.midY() - 2, filled, 4), tracks[i]);
		context.fillEllipse(Rect(slider.minX() + filled - 8, slider.midY() - 8, 16, 16), Color::white());
	}
	context.fillRect(Rect(layout.close.minX(), layout.close.minY(), layout.close.size.width, 1), Separator);
	context.drawText("Done", Font::named(TextFont, 17), Standard, layout.close, TextAlignment::center);
}

void DialogsView::pickAt(Point point, bool continuously)
{
	const std::shared_ptr<ColorPickerController> picker = shownPicker();
	if (picker == nullptr)
		return;
	const PickerLayout layout = layoutPicker(bounds().size);
	if (pickingGrid)
	{
		const int column = std::clamp(int((point.x - layout.grid.minX()) / (layout.grid.size.width / gridColumns)), 0,
			gridColumns - 1);
		const int row =
			std::clamp(int((point.y - layout.grid.minY()) / (layout.grid.size.height / gridRows)), 0, gridRows - 1);
		Color color = gridColor(column, row);
		color.alpha = picker->selectedColor.alpha;
		presenter.pickColor(color, continuously);
	}
	else if (draggedSlider >= 0)
	{
		const Rect& slider = layout.sliders[draggedSlider];
		const double value = std::clamp((point.x - slider.minX()) / slider.size.width, 0.0, 1.0);
		Color color = picker->selectedColor;
		double* channels[4] = {&color.red, &color.green, &color.blue, &color.alpha};
		*channels[draggedSlider] = value;
		presenter.pickColor(color, continuously);
	}
}

void DialogsView::touchesBegan(const TouchSet& touches, const Event*)
{
	const Touch* finger = FirstFinger(touches);
	if (finger == nullptr)
		return;
	const Point point = finger->locationIn(this);
	pressedAction = -1;
	draggedSlider = -1;
	pickingGrid = false;
	if (const std::shared_ptr<AlertController> alert = shownAlert())
	{
		const AlertLayout layout = layoutAlert(*alert);
		for (size_t i = 0; i < layout.fields.size(); i++)
		{
			if (layout.fields[i].contains(point))
			{
				focusedAlert = alert.get();
				focusedField = i;
			}
		}
		for (size_t i = 0; i < layout.actions.size(); i++)
			if (layout.actions[i].contains(point))
				pressedAction = int(i);
		return;
	}
	if (const std::shared_ptr<ColorPickerController> picker = shownPicker())
	{
		const PickerLayout layout = layoutPicker(bounds().size);
		if (layout.grid.contains(point))
			pickingGrid = true;
		for (int i = 0; i < (picker->supportsAlpha ? 4 : 3); i++)
			if (layout.sliders[i].contains(point))
				draggedSlider = i;
		pickAt(point, true);
	}
}

void DialogsView::touchesMoved(const TouchSet& touches, const Event*)
{
	const Touch* finger = FirstFinger(touches);
	if (finger == nullptr)
		return;
	const Point point = finger->locationIn(this);
	if (const std::shared_ptr<AlertController> alert = shownAlert())
	{
		// Sliding off the row lets it go, as a button does.
		const AlertLayout layout = layoutAlert(*alert);
		if (pressedAction >= 0 && !layout.actions[size_t(pressedAction)].contains(point))
			pressedAction = -1;
		return;
	}
	pickAt(point, true);
}

void DialogsView::touchesEnded(const TouchSet& touches, const Event*)
{
	const Touch* finger = FirstFinger(touches);
	const int action = pressedAction;
	pressedAction = -1;
	if (finger == nullptr)
		return;
	const Point point = finger->locationIn(this);
	if (const std::shared_ptr<AlertController> alert = shownAlert())
	{
		const AlertLayout layout = layoutAlert(*alert);
		if (action >= 0 && size_t(action) < layout.actions.size() && layout.actions[size_t(action)].contains(point))
			presenter.chooseAction(alert->actions()[size_t(action)].title);
		return;
	}
	if (shownPicker() != nullptr)
	{
		if (pickingGrid || draggedSlider >= 0)
			pickAt(point, false);
		else if (layoutPicker(bounds().size).close.contains(point))
			presenter.closeTop();
	}
	draggedSlider = -1;
	pickingGrid = false;
}

void DialogsView::touchesCancelled(const TouchSet&, const Event*)
{
	pressedAction = -1;
	draggedSlider = -1;
	pickingGrid = false;
}
