#include "launcher/ui/screen_drawing.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "launcher/screens/screen_appearance.h"
#include "launcher/ui/link_opener.h"
#include "launcher/ui/symbols.h"

namespace
{

constexpr ImGuiWindowFlags ScreenFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
	ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground;

constexpr float Margin = 16;
constexpr float RowHeight = 40;
// The least room between a panel and the window's edges.
constexpr float PanelInset = 8;

}

float EaseInOut(double elapsed, double duration)
{
	if (duration <= 0 || elapsed >= duration)
		return 1;
	if (elapsed <= 0)
		return 0;
	const double t = elapsed / duration;
	return float(t * t * (3 - 2 * t));
}

Color HueRotated(const Color& color, double degrees)
{
	const double a = std::cos(degrees * M_PI / 180);
	const double b = std::sin(degrees * M_PI / 180);
	const double r = color.red, g = color.green, bl = color.blue;
	auto clamp = [](double value) { return std::clamp(value, 0.0, 1.0); };
	return {clamp((0.213 + 0.787 * a - 0.213 * b) * r + (0.715 - 0.715 * a - 0.715 * b) * g +
				(0.072 - 0.072 * a + 0.928 * b) * bl),
		clamp((0.213 - 0.213 * a + 0.143 * b) * r + (0.715 + 0.285 * a + 0.140 * b) * g +
			(0.072 - 0.072 * a - 0.283 * b) * bl),
		clamp((0.213 - 0.213 * a - 0.787 * b) * r + (0.715 - 0.715 * a + 0.715 * b) * g +
			(0.072 + 0.928 * a + 0.072 * b) * bl),
		color.alpha};
}

LauncherDrawing::LauncherDrawing(LauncherHost& host, const LauncherFonts& fonts, RunLoop& loop)
	: host(host), fonts(fonts), loop(loop)
{
}

double LauncherDrawing::seconds() const
{
	return ToSeconds(loop.clock().now().time_since_epoch());
}

bool LauncherDrawing::beginLayer(const char* id, ImVec2 place, ImVec2 size, float rounding, ImU32 background)
{
	ImGui::SetNextWindowPos({0, 0});
	ImGui::SetNextWindowSize(screen);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
	ImGui::Begin(id, nullptr, ScreenFlags);
	ImGui::PopStyleVar();
	// A layer comes up over every other and takes the keyboard; the menus
	// opened from it later lie over it in turn.
	if (ImGui::IsWindowAppearing())
	{
		if (ImGui::IsWindowAppearing())
		ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
		ImGui::SetWindowFocus();
	}
	ImDrawList* list = ImGui::GetWindowDrawList();
	const ImVec2 end(place.x + size.x, place.y + size.y);
	// The layers below are dimmed around the panel only: under it nothing
	// shows, and every pixel blended costs the software renderer.
	const ImU32 dim = IM_COL32(0, 0, 0, 110);
	list->AddRectFilled({0, 0}, {screen.x, place.y}, dim);
	list->AddRectFilled({0, end.y}, screen, dim);
	list->AddRectFilled({0, place.y}, {place.x, end.y}, dim);
	list->AddRectFilled({end.x, place.y}, {screen.x, end.y}, dim);
	list->AddRectFilled(place, end, background, rounding);
	list->AddRect(place, end, IM_COL32(255, 255, 255, 40), rounding);
	ImGui::SetCursorScreenPos(place);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {Margin, Margin});
	const bool shown = ImGui::BeginChild("content", size, false,
		ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
			ImGuiWindowFlags_AlwaysUseWindowPadding);
	ImGui::PopStyleVar();
	return shown;
}

void LauncherDrawing::endLayer()
{
	ImGui::EndChild();
	ImGui::End();
}

ImVec2 LauncherDrawing::sheetPlace(size_t depth, ImVec2 screenSize, ImVec2& size) const
{
	// Each sheet of the chain sits a little further in than the one it
	// was presented from.
	const float inset = 24.0f + 24.0f * float(depth);
	size = {screenSize.x - 2 * inset, screenSize.y - inset - 12.0f * float(depth)};
	return {inset, inset};
}

void LauncherDrawing::runActions()
{
	std::vector<Action> due = std::exchange(actions, {});
	for (Action& action : due)
		action();
	ReapLinkOpeners();
}

bool LauncherDrawing::importDropped(const std::vector<std::string>& paths)
{
	if (editorShown == nullptr)
		return false;
	CreateLaunchConfigView::ImportResult result;
	result.paths = paths;
	editorShown->importFiles(result);
	return true;
}

void LauncherDrawing::draw(ImVec2 screenSize)
{
	screen = screenSize;
	editorShown = nullptr;
	dismissTop = nullptr;
	LauncherView* view = host.mainScreen();
	if (view == nullptr)
		return;
	if (!mainAppeared)
	{
		mainAppeared = true;
		view->appear();
	}
	LauncherConfigsView& configs = view->configsView();
	std::optional<LauncherView::SheetContent> sheet = view->presentedSheet();
	CreateLaunchConfigView* listEditor =
		configs.activeSheet() == ActiveSheet::addLauncherConfig ? configs.editorSheet() : nullptr;
	const LauncherConfigsView::Content listContent = configs.content();
	const bool covered = sheet.has_value() || listEditor != nullptr || listContent.alert.has_value();

	const LauncherView::Content content = view->content();
	drawMainScreen(*view, screenSize, covered);
	if (content.whatsNew)
		drawWhatsNew(*view, *content.whatsNew, screenSize);

	const void* editorBefore = lastEditor;
	saveSheetBefore = lastSaveSheet;
	lastEditor = nullptr;
	lastSaveSheet = nullptr;
	if (sheet)
	{
		dismissible([view]() { view->dismissSheet(); });
		if (auto* editor = std::get_if<CreateLaunchConfigView*>(&*sheet))
		{
			if (*editor != editorBefore)
				(*editor)->appear();
			drawEditor(**editor, screenSize, 1);
		}
		else if (auto* help = std::get_if<HelpSheetView*>(&*sheet))
			drawHelp(**help, screenSize);
		else if (auto* settings = std::get_if<ControlOptionsView*>(&*sheet))
			drawSettings(**settings, screenSize);
		else
			drawEmptySheet(*view, screenSize);
	}
	if (listEditor != nullptr)
	{
		if (listEditor != editorBefore)
			listEditor->appear();
		dismissible([&configs]() { configs.dismissSheet(); });
		drawEditor(*listEditor, screenSize, 1);
	}
	if (listContent.alert)
	{
		dismissible([&configs]() { configs.closeAlert(); });
		if (drawAlert("##configs-alert", listContent.alert->title, "", {{listContent.alert->buttonLabel,
				ToImColor(Color{0, 122.0 / 255, 1, 1})}}, screenSize))
			later([&configs]() { configs.closeAlert(); });
	}
	if (content.toast)
		drawToast(*view, *content.toast, screenSize);
	if (dismissTop && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
		later(dismissTop);
}

void LauncherDrawing::drawBackground(const LauncherView::Content& content, ImVec2 screenSize)
{
	double hue = 0;
	if (content.hueAnimation)
	{
		BasicAnimation swing = *content.hueAnimation;
		if (!gradientStart)
			gradientStart = loop.clock().now();
		swing.beginTime = gradientStart;
		// The swing eases in and out between its ends.
		if (std::optional<double> value = swing.valueAt(loop.clock().now()))
		{
			const double span = swing.toValue - swing.fromValue;
			const double share = span != 0 ? (*value - swing.fromValue) / span : 0;
			hue = swing.fromValue + span * EaseInOut(share, 1);
		}
	}
	ImDrawList* list = ImGui::GetWindowDrawList();
	const Color from = HueRotated(content.gradientFrom, hue);
	const Color to = HueRotated(content.gradientTo, hue);
	auto over = [](const Color& color) {
		// The colour at its opacity over the black behind the screen.
		return ToImColor({color.red * color.alpha, color.green * color.alpha, color.blue * color.alpha, 1});
	};
	const Color middle{(from.red + to.red) / 2, (from.green + to.green) / 2, (from.blue + to.blue) / 2,
		(from.alpha + to.alpha) / 2};
	list->AddRectFilledMultiColor({0, 0}, screenSize, over(from), over(middle), over(to), over(middle));
}

void LauncherDrawing::drawMainScreen(LauncherView& view, ImVec2 screenSize, bool covered)
{
	const LauncherView::Content content = view.content();
	ImGui::SetNextWindowPos({0, 0});
	ImGui::SetNextWindowSize(screenSize);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {Margin, Margin});
	ImGui::Begin("##launcher", nullptr, ScreenFlags | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	ImGui::PopStyleVar();
	if (ImGui::IsWindowAppearing())
		ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
	drawBackground(content, screenSize);
	ImGui::BeginDisabled(covered);

	// The title row: the name centred, the buttons over it.
	const ImVec2 origin = ImGui::GetCursorScreenPos();
	const float width = screenSize.x - 2 * Margin;
	ImFont* titleFont = fonts.of(*content.title.font);
	const float titleSize = float(content.title.font->pointSize);
	const ImVec2 titleExtent = MeasureText(titleFont, titleSize, content.title.text);
	DrawTextAt(ImGui::GetWindowDrawList(), titleFont, titleSize, {origin.x + (width - titleExtent.x) / 2, origin.y},
		ToImColor(*content.title.color, ImGui::GetStyle().Alpha), content.title.text);
	const ImU32 yellow = ToImColor(content.buttonContent);
	const ImVec2 buttonSize(52, std::max(titleExtent.y, 40.0f));
	if (BorderedButton("##plus", "", fonts.of(*content.plusButton.font), yellow, LauncherView::plusSymbol, buttonSize))
		later([&view]() { view.pressPlus(); });
	ImGui::SameLine();
	if (BorderedButton("##gear", "", fonts.of(content.defaultFont), yellow, LauncherView::gearSymbol, buttonSize))
		later([&view]() { view.pressGear(); });
	ImFont* helpFont = fonts.of(*content.helpButton.font);
	const float helpWidth = MeasureText(helpFont, helpFont->FontSize, content.helpButton.text).x + 24;
	const float quitWidth = MeasureText(helpFont, helpFont->FontSize, quitLabel).x + 24;
	ImGui::SameLine(width - quitWidth - 8 - helpWidth + Margin);
	if (BorderedButton("##help", content.helpButton.text, helpFont, yellow, nullptr, {0, buttonSize.y}))
		later([&view]() { view.pressHelp(); });
	// A window without a window manager has no close button of its own.
	ImGui::SameLine(width - quitWidth + Margin);
	if (BorderedButton("##quit", quitLabel, helpFont, yellow, nullptr, {0, buttonSize.y}))
		later([this]() { quitAsked = true; });
	ImGui::Dummy({0, 8});

	const float hintHeight = 64;
	const float listHeight = screenSize.y - ImGui::GetCursorScreenPos().y - hintHeight - 4;
	drawConfigsList(view, listHeight);
	drawHintLine(view, width);
	ImGui::EndDisabled();
	ImGui::End();
}

void LauncherDrawing::drawConfigsList(LauncherView& view, float height)
{
	LauncherConfigsView& configs = view.configsView();
	const LauncherConfigsView::Content content = configs.content();
	const float width = ImGui::GetContentRegionAvail().x;
	const ImVec2 top = ImGui::GetCursorScreenPos();
	ImDrawList* list = ImGui::GetWindowDrawList();
	list->AddRectFilled(top, {top.x + width, top.y + height}, IM_COL32(0, 0, 0, 70), 12);

	// The section header: the title, the sort picker and the search button.
	ImGui::SetCursorScreenPos({top.x + 12, top.y + 10});
	ScreenTextItem(content.title, font(), fonts);
	ImFont* segmentFont = fonts.of(ScreenAppearance::shared().segmentedControlTitleFont.value_or(screen::launcherFont()));
	float segmentsWidth = 0;
	for (const std::string& segment : content.sortSegments)
		segmentsWidth += MeasureText(segmentFont, segmentFont->FontSize, segment).x + 28;
	const float headerRight = top.x + width - 12;
	const ImVec2 segmentsPlace(headerRight - 44 - 12 - segmentsWidth, top.y + 8);
	list->AddRectFilled(segmentsPlace, {segmentsPlace.x + segmentsWidth, segmentsPlace.y + segmentFont->FontSize + 10},
		IM_COL32(118, 118, 128, 60), 8);
	float x = segmentsPlace.x;
	for (size_t index = 0; index < content.sortSegments.size(); index++)
	{
		const std::string& segment = content.sortSegments[index];
		const float segmentWidth = MeasureText(segmentFont, segmentFont->FontSize, segment).x + 28;
		const LaunchConfigSortOrder order = AllLaunchConfigSortOrders[index];
		ImGui::SetCursorScreenPos({x, segmentsPlace.y});
		ImGui::PushID(int(index));
		const ImVec2 extent(segmentWidth, segmentFont->FontSize + 10);
		if (ImGui::InvisibleButton("segment", extent) && order != content.sortMode)
			later([&configs, order]() { configs.chooseSortOrder(order); });
		ImGui::PopID();
		if (order == content.sortMode)
			list->AddRectFilled({x + 2, segmentsPlace.y + 2}, {x + segmentWidth - 2, segmentsPlace.y + extent.y - 2},
				IM_COL32(99, 99, 102, 255), 7);
		DrawTextAt(list, segmentFont, segmentFont->FontSize, {x + 14, segmentsPlace.y + 5},
			ImGui::GetColorU32(ImGuiCol_Text), segment);
		x += segmentWidth;
	}
	ImGui::SetCursorScreenPos({headerRight - 44, top.y + 6});
	if (BorderedButton("##search", "", font(), ToImColor(*content.searchButton.color), LauncherConfigsView::searchSymbol,
			{44, segmentFont->FontSize + 14}))
		later([&configs]() { configs.pressSearch(); });

	float y = top.y + 52;
	// The search field slides in from the leading edge and out again.
	const bool searchNow = content.searchField.has_value();
	if (searchNow != searchShown)
	{
		searchShown = searchNow;
		searchChanged = seconds();
		if (searchNow)
			searchBuffer = content.searchField->text;
	}
	const float slide = EaseInOut(seconds() - searchChanged, 1.0);
	const float fieldShare = searchNow ? slide : 1 - slide;
	if (fieldShare > 0)
	{
		const float fieldHeight = 24 + 14;
		const float offset = searchNow ? -(1 - slide) * width : slide * width;
		ImGui::SetCursorScreenPos({top.x + 12 + offset, y});
		list->AddRectFilled({top.x + 12 + offset, y}, {top.x + width - 12 + offset, y + fieldHeight},
			IM_COL32(0, 0, 0, 102), 6);
		if (searchNow)
		{
			ImGui::PushFont(font(24));
			ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(*content.searchField->color));
			ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
			ImGui::SetNextItemWidth(width - 24);
			char buffer[256];
			const size_t length = std::min(searchBuffer.size(), sizeof buffer - 1);
			searchBuffer.copy(buffer, length);
			buffer[length] = '\0';
			// The list below is drawn from this frame's content: the new text
			// filters it from the next frame on, as every other control's
			// change does.
			if (ImGui::InputTextWithHint("##searchfield", LauncherConfigsView::searchPlaceholder, buffer, sizeof buffer))
			{
				searchBuffer = buffer;
				later([&configs, text = searchBuffer]() { configs.editSearch(text); });
			}
			if (FrameRecord* record = CurrentFrameRecord())
				record->texts.push_back({std::string("field:") + LauncherConfigsView::searchPlaceholder,
					ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), {}});
			ImGui::PopStyleColor(2);
			ImGui::PopFont();
		}
		y += fieldHeight * fieldShare + 6;
	}

	// The rows, drawn only where they are seen.
	const float rowsHeight = top.y + height - y - 8;
	ImGui::SetCursorScreenPos({top.x + 4, y});
	std::set<std::string> seen;
	if (ImGui::BeginChild("##configs", {width - 8, rowsHeight}, false, ImGuiWindowFlags_NoBackground))
	{
		if (std::optional<std::string> target = configs.takeScrollTarget())
			pendingScroll = target;
		if (pendingScroll)
		{
			for (size_t index = 0; index < content.rows.size(); index++)
			{
				if (content.rows[index].name == *pendingScroll)
					ImGui::SetScrollY(std::max(0.0f, float(index) * RowHeight - (rowsHeight - RowHeight) / 2));
			}
			pendingScroll.reset();
		}
		ImGuiListClipper clipper;
		clipper.Begin(int(content.rows.size()), RowHeight);
		const float rowWidth = ImGui::GetContentRegionAvail().x;
		while (clipper.Step())
		{
			for (int index = clipper.DisplayStart; index < clipper.DisplayEnd; index++)
			{
				const LauncherConfigsView::Row& row = content.rows[size_t(index)];
				const LauncherConfig& config = row.config;
				seen.insert(row.name);
				ImGui::PushID(row.name.c_str());
				const ImVec2 rowPlace = ImGui::GetCursorScreenPos();
				const float actionsWidth = 2 * 44 + 8;
				const bool tapped = ImGui::InvisibleButton("row", {rowWidth - actionsWidth - 8, RowHeight - 6});
				const bool hovered = ImGui::IsItemHovered();
				if (hovered)
					ImGui::GetWindowDrawList()->AddRectFilled(rowPlace,
						{rowPlace.x + rowWidth, rowPlace.y + RowHeight - 6}, IM_COL32(255, 255, 255, 18), 6);
				if (tapped)
					later([&configs, config]() { configs.tapRow(config); });
				// The full swipe: the Delete key over a row deletes it.
				if (hovered && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), false))
					later([&configs, config]() { configs.pressTrash(config); });
				if (ImGui::BeginPopupContextItem("swipe"))
				{
					if (BorderedButton("##menu-delete", "Delete", font(), ToImColor(screen::red())))
					{
						later([&configs, config]() { configs.pressTrash(config); });
						ImGui::CloseCurrentPopup();
					}
					if (BorderedButton("##menu-edit", "Edit", font(), ToImColor(screen::yellow())))
					{
						later([&configs, config]() { configs.pressPencil(config); });
						ImGui::CloseCurrentPopup();
					}
					ImGui::EndPopup();
				}
				DrawTextAt(ImGui::GetWindowDrawList(), font(), 20, {rowPlace.x + 10, rowPlace.y + 8},
					ToImColor(*row.label.color, ImGui::GetStyle().Alpha), row.label.text);
				ImGui::SameLine(rowWidth - actionsWidth);
				if (BorderedButton("##trash", "", font(), ToImColor(screen::red()), LauncherConfigsView::trashSymbol,
						{44, RowHeight - 6}))
					later([&configs, config]() { configs.pressTrash(config); });
				ImGui::SameLine();
				if (BorderedButton("##pencil", "", font(), ToImColor(screen::orange()),
						LauncherConfigsView::pencilSymbol, {44, RowHeight - 6}))
					later([&configs, config]() { configs.pressPencil(config); });
				ImGui::PopID();
			}
		}
		clipper.End();
	}
	ImGui::EndChild();
	for (const std::string& name : seen)
	{
		if (!rowsShown.count(name))
			later([&configs, name]() { configs.rowAppeared(name); });
	}
	rowsShown = std::move(seen);

	if (content.emptyText)
	{
		ImFont* emptyFont = font();
		const ImVec2 textExtent = MeasureText(emptyFont, 20, content.emptyText->text);
		const float middle = top.y + height / 2;
		ImGui::SetCursorScreenPos({top.x + (width - textExtent.x) / 2, middle - 40});
		ScreenTextItem(*content.emptyText, emptyFont, fonts);
		ImFont* addFont = fonts.of(*content.addButton->font);
		const float addWidth = MeasureText(addFont, addFont->FontSize, content.addButton->text).x + 24;
		ImGui::SetCursorScreenPos({top.x + (width - addWidth) / 2, middle});
		if (BorderedButton("##add", content.addButton->text, addFont, ToImColor(*content.addButton->color)))
			later([&configs]() { configs.pressAddConfiguration(); });
	}
	ImGui::SetCursorScreenPos({top.x, top.y + height + 4});
}

void LauncherDrawing::drawHintLine(LauncherView& view, float width)
{
	FadingTextView& hints = view.hintLine();
	ColoredTextStyle style;
	style.font = font(20);
	style.size = 20;
	style.defaultColor = ImGui::GetColorU32(ImGuiCol_Text);
	style.centred = true;
	style.opacity = float(hints.presentedOpacity()) * ImGui::GetStyle().Alpha;
	ImGui::Dummy({0, 6});
	if (std::optional<std::string> link = ColoredTextItem(hints.text(), style, width))
		later([link]() { OpenLink(*link); });
}

void LauncherDrawing::drawWhatsNew(LauncherView& view, const WhatsNewView::Panel& panel, ImVec2 screenSize)
{
	// In a window smaller than the panel's frame the panel shrinks to the
	// window, as the main screen does, rather than lose its edges.
	const ImVec2 size(std::min(float(WhatsNewView::frame.width), screenSize.x - 2 * PanelInset),
		std::min(float(WhatsNewView::frame.height), screenSize.y - 2 * PanelInset));
	const ImVec2 place((screenSize.x - size.x) / 2, (screenSize.y - size.y) / 2);
	ImGui::SetNextWindowPos(place);
	ImGui::SetNextWindowSize(size);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {Margin, Margin});
	ImGui::Begin("##whats-new", nullptr, ScreenFlags);
	ImGui::PopStyleVar();
	if (ImGui::IsWindowAppearing())
		ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
	ImDrawList* list = ImGui::GetWindowDrawList();
	const float radius = float(panel.outlineCornerRadius);
	list->AddRectFilled(place, {place.x + size.x, place.y + size.y}, ToImColor(panel.background), radius);
	ImFont* closeFont = fonts.of(panel.closeFont);
	const float closeHeight = closeFont->FontSize + 12;
	if (ImGui::BeginChild("##notes", {size.x - 2 * Margin, size.y - 2 * Margin - closeHeight - 8}, false,
			ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysVerticalScrollbar))
	{
		ColoredTextStyle style;
		style.font = fonts.of(panel.text.font);
		style.size = float(panel.text.font.pointSize);
		style.defaultColor = ToImColor(panel.defaultTextColor);
		style.lineSpacing = float(panel.lineSpacing);
		if (std::optional<std::string> link = ColoredTextItem(panel.text, style, ImGui::GetContentRegionAvail().x))
			later([link]() { OpenLink(*link); });
	}
	ImGui::EndChild();
	const float closeWidth = MeasureText(closeFont, closeFont->FontSize, panel.closeLabel).x + 24;
	ImGui::SetCursorPosX((size.x - closeWidth) / 2);
	if (BorderedButton("##close", panel.closeLabel, closeFont, ToImColor(panel.closeColor)))
		later([&view]() { view.whatsNewPanel().pressClose(); });
	// The outline lies over the panel's edges.
	list->AddRect(place, {place.x + size.x, place.y + size.y}, ToImColor(panel.outlineColor), radius, 0,
		float(panel.outlineWidth));
	ImGui::End();
}

void LauncherDrawing::drawToast(LauncherView& view, const LauncherView::Toast& toast, ImVec2 screenSize)
{
	ImFont* titleFont = fonts.of(*toast.title.font);
	const ImVec2 titleExtent = MeasureText(titleFont, titleFont->FontSize, toast.title.text);
	const ImVec2 size(std::max(titleExtent.x + 48, 220.0f), titleExtent.y + 96);
	const ImVec2 place((screenSize.x - size.x) / 2, (screenSize.y - size.y) / 2);
	ImGui::SetNextWindowPos(place);
	ImGui::SetNextWindowSize(size);
	ImGui::Begin("##toast", nullptr, ScreenFlags);
	if (ImGui::IsWindowAppearing())
		ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
	ImDrawList* list = ImGui::GetWindowDrawList();
	list->AddRectFilled(place, {place.x + size.x, place.y + size.y}, IM_COL32(28, 28, 30, 235), 14);
	DrawSymbol(list, toast.icon.name, {place.x + size.x / 2, place.y + 36}, 40, ToImColor(toast.iconColor));
	DrawTextAt(list, titleFont, titleFont->FontSize, {place.x + (size.x - titleExtent.x) / 2, place.y + 66},
		ToImColor(*toast.title.color), toast.title.text);
	ImGui::SetCursorScreenPos(place);
	if (ImGui::InvisibleButton("##toast-tap", size))
		later([&view]() { view.tapToast(); });
	ImGui::End();
}
