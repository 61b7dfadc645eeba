// The sheets, the prompt and the alerts of the launcher, each a modal layer
// over the ones below.

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "launcher/screens/base_game_selection.h"
#include "launcher/screens/save_config_sheet.h"
#include "launcher/screens/screen_appearance.h"
#include "launcher/text_field_alert.h"
#include "launcher/ui/link_opener.h"
#include "launcher/ui/screen_drawing.h"
#include "launcher/ui/symbols.h"
#include "multiplayer/multiplayer_sheet.h"

namespace
{

constexpr ImU32 SheetBackground = IM_COL32(22, 22, 26, 255);
constexpr float SheetRowHeight = 34;
// The colour of buttons that set none of their own.
const Color AccentBlue{0, 122.0 / 255, 1, 1};
// The payload of an add-on row dragged to a chip: its display name.
constexpr const char* AddOnNamePayload = "MIREL_ADDON_NAME";

// An editable copy of a text for ImGui's fields.
struct EditBuffer
{
	char bytes[512];
	explicit EditBuffer(const std::string& text)
	{
		const size_t length = std::min(text.size(), sizeof bytes - 1);
		text.copy(bytes, length);
		bytes[length] = '\0';
	}
};

// A text centred in the width at the cursor's line.
void CentredText(const ScreenText& text, ImFont* font, const LauncherFonts& fonts, float width)
{
	ImFont* face = text.font ? fonts.of(*text.font) : font;
	const float size = text.font ? float(text.font->pointSize) : face->FontSize;
	const float extent = MeasureText(face, size, text.text).x;
	ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - extent) / 2));
	ScreenTextItem(text, font, fonts);
}

// A rounded chip or tab: the label on its background; true when tapped.
bool Chip(const char* id, const ScreenText& label, const Color& background, ImFont* font, float scale = 1)
{
	const ImVec2 extent = MeasureText(font, font->FontSize, label.text);
	const ImVec2 size(extent.x + 20, extent.y + 10);
	const ImVec2 place = ImGui::GetCursorScreenPos();
	const bool tapped = ImGui::InvisibleButton(id, size);
	const ImVec2 centre(place.x + size.x / 2, place.y + size.y / 2);
	const ImVec2 half(size.x * scale / 2, size.y * scale / 2);
	ImDrawList* list = ImGui::GetWindowDrawList();
	const float alpha = ImGui::GetStyle().Alpha;
	list->AddRectFilled({centre.x - half.x, centre.y - half.y}, {centre.x + half.x, centre.y + half.y},
		ToImColor(background, alpha), std::min(20.0f, half.y));
	const float size2 = font->FontSize * scale;
	DrawTextAt(list, font, size2, {centre.x - extent.x * scale / 2, centre.y - extent.y * scale / 2},
		ToImColor(label.color.value_or(Color::white()), alpha), label.text);
	return tapped;
}

}

std::optional<size_t> LauncherDrawing::drawAlert(const std::string& id, const std::string& title,
	const std::string& message, const std::vector<std::pair<std::string, ImU32>>& buttons, ImVec2 screenSize)
{
	ImFont* titleFont = font(20);
	ImFont* messageFont = font(16);
	const float width = 420;
	const float textWidth = width - 32;
	ImVec2 titleExtent = titleFont->CalcTextSizeA(20, FLT_MAX, textWidth, title.c_str());
	ImVec2 messageExtent = message.empty() ? ImVec2(0, 0) : messageFont->CalcTextSizeA(16, FLT_MAX, textWidth, message.c_str());
	const ImVec2 size(width, titleExtent.y + messageExtent.y + 32 + 24 + 48);
	const ImVec2 place((screenSize.x - size.x) / 2, (screenSize.y - size.y) / 2);
	std::optional<size_t> pressed;
	if (beginLayer(id.c_str(), place, size, 14, IM_COL32(44, 44, 48, 250)))
	{
		ImGui::PushFont(titleFont);
		ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + textWidth);
		const ImVec2 at = ImGui::GetCursorScreenPos();
		// Wrapped lines are recorded one by one.
		ImGui::TextUnformatted(title.c_str());
		if (FrameRecord* record = CurrentFrameRecord())
			record->texts.push_back({title, ImGui::GetColorU32(ImGuiCol_Text), at, ImGui::GetItemRectMax(), {}});
		ImGui::PopTextWrapPos();
		ImGui::PopFont();
		if (!message.empty())
		{
			ImGui::PushFont(messageFont);
			ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + textWidth);
			const ImVec2 messageAt = ImGui::GetCursorScreenPos();
			ImGui::TextUnformatted(message.c_str());
			if (FrameRecord* record = CurrentFrameRecord())
				record->texts.push_back({message, ImGui::GetColorU32(ImGuiCol_Text), messageAt, ImGui::GetItemRectMax(), {}});
			ImGui::PopTextWrapPos();
			ImGui::PopFont();
		}
		ImGui::Dummy({0, 12});
		const float buttonWidth = (textWidth - 8 * float(buttons.size() - 1)) / float(buttons.size());
		for (size_t index = 0; index < buttons.size(); index++)
		{
			if (index > 0)
				ImGui::SameLine();
			ImGui::PushID(int(index));
			if (BorderedButton("##alert-button", buttons[index].first, titleFont, buttons[index].second, nullptr,
					{buttonWidth, 40}))
				pressed = index;
			ImGui::PopID();
		}
	}
	endLayer();
	return pressed;
}

float LauncherDrawing::titleSize(const std::string& displayName, float target)
{
	const double now = seconds();
	auto found = titleMoves.find(displayName);
	if (found == titleMoves.end())
	{
		titleMoves[displayName] = {target, target, now};
		return target;
	}
	TitleMove& move = found->second;
	const float current = move.from + (move.to - move.from) * EaseInOut(now - move.start, 0.35);
	if (move.to != target)
		move = {current, target, now};
	return move.from + (move.to - move.from) * EaseInOut(now - move.start, 0.35);
}

void LauncherDrawing::drawEditor(CreateLaunchConfigView& editor, ImVec2 screenSize, size_t depth)
{
	lastEditor = &editor;
	editorShown = &editor;
	ImVec2 size;
	const ImVec2 place = sheetPlace(depth, screenSize, size);
	const CreateLaunchConfigView::Content content = editor.content();
	IWADSelectedView* selected = editor.selectedView();
	const IWADSelectedView::Content* selectedContent = nullptr;
	std::optional<IWADSelectedView::Content> selectedState;
	if (selected != nullptr)
	{
		selectedState = selected->content();
		selectedContent = &*selectedState;
	}
	const bool covered = content.showDocumentPicker ||
		(selectedContent != nullptr && (selectedContent->sheet || selectedContent->alert));
	const std::string layerId = "##editor" + std::to_string(depth);
	if (beginLayer(layerId.c_str(), place, size, 14, SheetBackground))
	{
		ImGui::BeginDisabled(covered);
		const float width = ImGui::GetContentRegionAvail().x;
		const ImVec2 origin = ImGui::GetCursorScreenPos();
		// The header: "Cancel", the centred title, "Import".
		ImFont* buttonFont = fonts.of(*content.cancelButton.font);
		const ImVec2 titleExtent = MeasureText(font(), 20, content.title);
		DrawTextAt(ImGui::GetWindowDrawList(), font(), 20, {origin.x + (width - titleExtent.x) / 2, origin.y + 8},
			ImGui::GetColorU32(ImGuiCol_Text), content.title);
		if (BorderedButton("##cancel", content.cancelButton.text, buttonFont, ToImColor(*content.cancelButton.color)))
			later([&editor]() { editor.pressCancel(); });
		const float importWidth = MeasureText(buttonFont, buttonFont->FontSize, content.importButton.text).x + 24;
		ImGui::SameLine(width - importWidth + 16);
		if (BorderedButton("##import", content.importButton.text, buttonFont, ToImColor(*content.importButton.color)))
			later([&editor]() { editor.pressImport(); });
		ImGui::Dummy({0, 8});

		const float height = ImGui::GetContentRegionAvail().y;
		if (content.emptyState)
		{
			const ImVec2 textExtent = MeasureText(font(), 20, content.emptyState->text);
			ImGui::SetCursorPosY(ImGui::GetCursorPosY() + height / 2 - 40);
			ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - textExtent.x) / 2);
			ScreenTextItem(*content.emptyState, font(), fonts);
			ImGui::Dummy({0, 24});
			ImFont* importFont = fonts.of(*content.importFilesButton->font);
			const float importFilesWidth =
				MeasureText(importFont, importFont->FontSize, content.importFilesButton->text).x + 24;
			ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - importFilesWidth) / 2);
			if (BorderedButton("##import-files", content.importFilesButton->text, importFont,
					ToImColor(*content.importFilesButton->color)))
				later([&editor]() { editor.pressImport(); });
		}
		else
		{
			const float leftWidth = std::floor(width * 0.42f);
			ImGui::BeginChild("##base-game", {leftWidth, height}, false, ImGuiWindowFlags_NoBackground);
			drawBaseGameArea(editor, leftWidth, height);
			ImGui::EndChild();
			ImGui::SameLine(0, 16);
			ImGui::BeginChild("##add-ons", {width - leftWidth - 16, height}, false,
				ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
			drawAddOnArea(editor, width - leftWidth - 16, height);
			ImGui::EndChild();
		}
		ImGui::EndDisabled();
	}
	endLayer();

	if (content.showDocumentPicker)
	{
		dismissible([&editor]() { editor.closeDocumentPicker(); });
		// The desktop's file-import sheet: files are imported by dropping
		// them on the window while it is up.
		const ImVec2 pickerSize(520, 200);
		const ImVec2 pickerPlace((screenSize.x - pickerSize.x) / 2, (screenSize.y - pickerSize.y) / 2);
		if (beginLayer("##import-sheet", pickerPlace, pickerSize, 14, SheetBackground))
		{
			const float width = ImGui::GetContentRegionAvail().x;
			CentredText({content.importButton.text, content.importButton.color, {}}, font(24), fonts, width);
			ImGui::Dummy({0, 12});
			CentredText({"Drop the files to import on this window.", std::nullopt, {}}, font(), fonts, width);
			ImGui::Dummy({0, 24});
			ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - 110) / 2);
			if (BorderedButton("##import-cancel", CreateLaunchConfigView::cancelLabel, font(),
					ToImColor(*content.cancelButton.color), nullptr, {110, 0}))
				later([&editor]() { editor.closeDocumentPicker(); });
		}
		endLayer();
	}
	if (selected != nullptr && selectedContent != nullptr)
	{
		if (selectedContent->sheet == ActiveSheet::saveLaunchConfig)
		{
			if (LauncherConfigSheetView* sheet = selected->saveSheet())
			{
				dismissible([selected]() { selected->dismissSheet(); });
				drawSaveSheet(*sheet, screenSize, depth + 1);
			}
		}
		else if (selectedContent->sheet == ActiveSheet::multiplayer)
		{
			if (MultiplayerSheetView* sheet = selected->multiplayerSheet())
			{
				dismissible([selected]() { selected->dismissSheet(); });
				drawMultiplayerSheet(*sheet, *selected, screenSize, depth + 1);
			}
		}
		if (selectedContent->alert)
		{
			dismissible([selected]() { selected->closeAlert(); });
			if (drawAlert("##selected-alert", selectedContent->alert->title, "",
					{{selectedContent->alert->buttonLabel, ToImColor(AccentBlue)}}, screenSize))
				later([selected]() { selected->closeAlert(); });
		}
	}
}

void LauncherDrawing::drawBaseGameArea(CreateLaunchConfigView& editor, float width, float height)
{
	if (SelectIWADView* select = editor.selectView())
	{
		const SelectIWADView::Content content = select->content();
		CentredText(content.heading, font(), fonts, width);
		ImGui::Dummy({0, 4});
		float tabsWidth = 0;
		for (const SelectIWADView::Tab& tab : content.tabs)
			tabsWidth += MeasureText(font(), 20, tab.label.text).x + 20 + 8;
		ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - tabsWidth) / 2));
		for (size_t index = 0; index < content.tabs.size(); index++)
		{
			const SelectIWADView::Tab& tab = content.tabs[index];
			if (index > 0)
				ImGui::SameLine(0, 8);
			ImGui::PushID(int(index));
			const SelectIWADView::DisplayMode mode = tab.mode;
			if (Chip("##tab", tab.label, tab.background, font()))
				later([select, mode]() { select->tapTab(mode); });
			ImGui::PopID();
		}
		ImGui::Dummy({0, 6});
		ImGui::BeginChild("##candidates", {width, height - ImGui::GetCursorPosY() - 4}, false,
			ImGuiWindowFlags_NoBackground);
		ImGuiListClipper clipper;
		clipper.Begin(int(content.rows.size()), SheetRowHeight);
		while (clipper.Step())
		{
			for (int index = clipper.DisplayStart; index < clipper.DisplayEnd; index++)
			{
				const SelectIWADView::Row& row = content.rows[size_t(index)];
				ImGui::PushID(index);
				const ImVec2 place = ImGui::GetCursorScreenPos();
				const VelmorFile file = row.file;
				if (ImGui::InvisibleButton("##candidate", {ImGui::GetContentRegionAvail().x, SheetRowHeight - 6}))
					later([select, file]() { select->tapRow(file); });
				if (ImGui::IsItemHovered())
					ImGui::GetWindowDrawList()->AddRectFilled(place, ImGui::GetItemRectMax(), IM_COL32(255, 255, 255, 18), 6);
				const float size = titleSize(row.title.text, float(row.title.font->pointSize));
				DrawTextAt(ImGui::GetWindowDrawList(), fonts.at(size), size, {place.x + 8, place.y + (SheetRowHeight - size) / 2},
					ToImColor(*row.title.color, ImGui::GetStyle().Alpha), row.title.text);
				ImGui::PopID();
			}
		}
		clipper.End();
		ImGui::EndChild();
		return;
	}
	IWADSelectedView* selected = editor.selectedView();
	if (selected == nullptr)
		return;
	const IWADSelectedView::Content content = selected->content();
	ImGui::Dummy({0, 12});
	const float size = titleSize(content.header.text, float(content.header.font->pointSize));
	const float headerWidth = MeasureText(fonts.at(size), size, content.header.text).x;
	const ImVec2 place = ImGui::GetCursorScreenPos();
	DrawTextAt(ImGui::GetWindowDrawList(), fonts.at(size), size, {place.x + (width - headerWidth) / 2, place.y},
		ToImColor(*content.header.color, ImGui::GetStyle().Alpha), content.header.text);
	ImGui::Dummy({width, 28});
	CentredText(content.selected, font(), fonts, width);
	ImGui::Dummy({0, 12});
	auto button = [&](const char* id, const ScreenText& text, float buttonHeight) {
		const float buttonWidth = std::min(width, MeasureText(font(), 20, text.text).x + 16 + 24);
		ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - buttonWidth) / 2);
		const bool pressed = BorderedButton(id, text.text, font(), ToImColor(text.color.value_or(AccentBlue)), nullptr,
			{buttonWidth, buttonHeight});
		ImGui::Dummy({0, 6});
		return pressed;
	};
	if (button("##choose", content.chooseButton, 50))
		later([selected]() { selected->pressChooseDifferent(); });
	if (button("##save", content.saveButton, 50))
		later([selected]() { selected->pressSave(); });
	if (button("##launch", content.launchButton, 50))
		later([selected]() { selected->pressLaunchNow(); });
	// The multiplayer button's label is coloured mark-up.
	const std::string plain = PlainText(content.multiplayerButton.attributedString);
	const float labelWidth = MeasureText(font(), 20, plain).x;
	const float buttonWidth = std::min(width, labelWidth + 16 + 24);
	ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - buttonWidth) / 2);
	const ImVec2 buttonPlace = ImGui::GetCursorScreenPos();
	if (BorderedButton("##multiplayer", "", font(), ToImColor(Color{0.5, 0.5, 0.5, 1}), nullptr, {buttonWidth, 40}))
		later([selected]() { selected->pressMultiplayer(); });
	const ImVec2 after = ImGui::GetCursorScreenPos();
	ImGui::SetCursorScreenPos({buttonPlace.x + (buttonWidth - labelWidth) / 2, buttonPlace.y + 10});
	ColoredTextStyle style;
	style.font = font();
	style.size = 20;
	style.defaultColor = ImGui::GetColorU32(ImGuiCol_Text);
	style.opacity = ImGui::GetStyle().Alpha;
	ColoredTextItem(content.multiplayerButton, style, labelWidth + 1);
	ImGui::SetCursorScreenPos(after);
}

void LauncherDrawing::drawAddOnArea(CreateLaunchConfigView& editor, float width, float height)
{
	const CreateLaunchConfigView::Content content = editor.content();
	const ImVec2 areaTop = ImGui::GetCursorScreenPos();
	ScreenTextItem(content.addOnHeading, font(), fonts);
	ImGui::SameLine();
	if (BorderedButton("##sort-menu", "", font(), ToImColor(AccentBlue), CreateLaunchConfigView::sortMenuSymbol, {40, 28}))
		ImGui::OpenPopup("##sort");
	if (ImGui::BeginPopup("##sort"))
	{
		ScreenTextItem({CreateLaunchConfigView::sortMenuTitle, Color::systemGray(), {}}, font(16), fonts);
		for (const CreateLaunchConfigView::SortMenuEntry& entry : content.sortMenu)
		{
			ImGui::PushID(int(entry.sortBy));
			const FileSortBy sortBy = entry.sortBy;
			const ImVec2 place = ImGui::GetCursorScreenPos();
			if (ImGui::InvisibleButton("##entry", {200, 30}))
			{
				later([&editor, sortBy]() { editor.tapSortMenu(sortBy); });
				ImGui::CloseCurrentPopup();
			}
			ImDrawList* list = ImGui::GetWindowDrawList();
			if (ImGui::IsItemHovered())
				list->AddRectFilled(place, ImGui::GetItemRectMax(), IM_COL32(255, 255, 255, 25), 4);
			DrawTextAt(list, font(), 20, {place.x + 6, place.y + 5}, ImGui::GetColorU32(ImGuiCol_Text), entry.text);
			if (entry.symbol)
				DrawSymbol(list, entry.symbol->name, {place.x + 180, place.y + 15}, 16, ImGui::GetColorU32(ImGuiCol_Text));
			ImGui::PopID();
		}
		ImGui::EndPopup();
	}

	// The category chips, which also take add-on names dragged onto them.
	ImGui::BeginChild("##chips", {width, 48}, false,
		ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_HorizontalScrollbar);
	const bool dragging = ImGui::GetDragDropPayload() != nullptr &&
		ImGui::GetDragDropPayload()->IsDataType(AddOnNamePayload);
	std::optional<FileCategory> over;
	for (size_t index = 0; index < content.chips.size(); index++)
	{
		const CreateLaunchConfigView::Chip& chip = content.chips[index];
		if (index > 0)
			ImGui::SameLine(0, 8);
		ImGui::SetCursorPosY(8);
		ImGui::PushID(int(index));
		const FileCategory category = chip.category;
		if (Chip("##chip", chip.label, chip.background, font(), float(chip.scale)))
			later([&editor, category]() { editor.tapChip(category); });
		if (ImGui::BeginDragDropTarget())
		{
			over = category;
			if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(AddOnNamePayload))
			{
				std::string name(static_cast<const char*>(payload->Data), size_t(payload->DataSize));
				CreateLaunchConfigView::DroppedItem item;
				item.loadText = [name](const CreateLaunchConfigView::DroppedItem::Completion& done) { done(name); };
				later([&editor, category, item]() { editor.handleDrop(category, {item}); });
			}
			ImGui::EndDragDropTarget();
		}
		ImGui::PopID();
	}
	ImGui::EndChild();
	// The chips' drop-target flags follow the drag.
	const std::optional<FileCategory>& before = editor.dragOverCategory();
	if (dragging && over && !(before && SameCategory(*before, *over)))
	{
		const FileCategory category = *over;
		later([&editor, category]() {
			editor.setTargeted(category, true);
			editor.isTargeted(category);
		});
	}
	else if (before && (!dragging || !over))
	{
		const FileCategory category = *before;
		later([&editor, category]() { editor.setTargeted(category, false); });
	}

	// The add-on rows.
	const float listTop = ImGui::GetCursorScreenPos().y;
	const float listHeight = height - (listTop - areaTop.y) - 4;
	ImGui::BeginChild("##add-on-list", {width, listHeight}, false, ImGuiWindowFlags_NoBackground);
	std::vector<MultipleSelectionRow> rows = editor.rows();
	ImGuiListClipper clipper;
	clipper.Begin(int(rows.size()), SheetRowHeight);
	while (clipper.Step())
	{
		for (int index = clipper.DisplayStart; index < clipper.DisplayEnd; index++)
		{
			MultipleSelectionRow* row = &rows[size_t(index)];
			const MultipleSelectionRow::Content rowContent = row->content();
			const VelmorFile file = row->file();
			const std::string_view fileName = file.fileName();
			ImGui::PushID(fileName.data(), fileName.data() + fileName.size());
			const ImVec2 place = ImGui::GetCursorScreenPos();
			const float rowWidth = ImGui::GetContentRegionAvail().x;
			if (ImGui::InvisibleButton("##row", {rowWidth, SheetRowHeight - 6}))
				later([&editor, file]() { editor.toggleSelection(file); });
			ImDrawList* list = ImGui::GetWindowDrawList();
			if (ImGui::IsItemHovered())
				list->AddRectFilled(place, ImGui::GetItemRectMax(), IM_COL32(255, 255, 255, 18), 6);
			if (ImGui::BeginDragDropSource())
			{
				const std::string name = file.displayName();
				ImGui::SetDragDropPayload(AddOnNamePayload, name.data(), name.size());
				ImGui::TextUnformatted(name.c_str());
				ImGui::EndDragDropSource();
			}
			if (ImGui::BeginPopupContextItem("##categories"))
			{
				ScreenTextItem({MultipleSelectionRow::menuTitle, std::nullopt, {}}, font(16), fonts);
				for (const MultipleSelectionRow::MenuEntry& entry : MultipleSelectionRow::menu())
				{
					ImGui::PushID(entry.label.text.c_str());
					const ImVec2 entryPlace = ImGui::GetCursorScreenPos();
					const FileCategory category = entry.category;
					if (ImGui::InvisibleButton("##category", {240, 28}))
					{
						later([&editor, file, category]() {
							for (MultipleSelectionRow& current : editor.rows())
							{
								if (current.file().fileName() == file.fileName())
									current.chooseCategory(category);
							}
						});
						ImGui::CloseCurrentPopup();
					}
					ImDrawList* menuList = ImGui::GetWindowDrawList();
					if (ImGui::IsItemHovered())
						menuList->AddRectFilled(entryPlace, ImGui::GetItemRectMax(), IM_COL32(255, 255, 255, 25), 4);
					menuList->AddCircleFilled({entryPlace.x + 10, entryPlace.y + 14}, 5, ToImColor(entry.dot));
					DrawTextAt(menuList, font(), 20, {entryPlace.x + 22, entryPlace.y + 4}, ToImColor(*entry.label.color),
						entry.label.text);
					ImGui::PopID();
				}
				ImGui::EndPopup();
			}
			const float alpha = ImGui::GetStyle().Alpha;
			list->AddCircleFilled({place.x + 12, place.y + SheetRowHeight / 2 - 1}, 5, ToImColor(rowContent.dot, alpha));
			if (FrameRecord* record = CurrentFrameRecord())
				record->texts.push_back({"dot:" + rowContent.name.text, ToImColor(rowContent.dot, alpha),
					{place.x + 7, place.y + SheetRowHeight / 2 - 6}, {place.x + 17, place.y + SheetRowHeight / 2 + 4}, {}});
			DrawTextAt(list, font(), 20, {place.x + 26, place.y + (SheetRowHeight - 20) / 2 - 1},
				ToImColor(*rowContent.name.color, alpha), rowContent.name.text);
			if (rowContent.checkmark)
				DrawSymbol(list, rowContent.checkmark->name, {place.x + rowWidth - 20, place.y + SheetRowHeight / 2 - 1}, 18,
					ToImColor(rowContent.checkmarkColor, alpha));
			ImGui::PopID();
		}
	}
	clipper.End();
	ImGui::EndChild();

	// The selection bar over the list's foot.
	if (content.selectionBar)
	{
		const CreateLaunchConfigView::SelectionBar& bar = *content.selectionBar;
		ImFont* barFont = fonts.of(*bar.count.font);
		const ImVec2 barPlace(areaTop.x + 16, areaTop.y + height - 64);
		const ImVec2 barEnd(areaTop.x + width - 16, areaTop.y + height - 12);
		ImDrawList* list = ImGui::GetWindowDrawList();
		for (int ring = 5; ring > 0; ring--)
			list->AddRect({barPlace.x - float(ring), barPlace.y - float(ring)}, {barEnd.x + float(ring), barEnd.y + float(ring)},
				IM_COL32(0, 0, 0, 84 / ring), 10 + float(ring), 0, 1);
		list->AddRectFilled(barPlace, barEnd, IM_COL32(0, 0, 0, 178), 10);
		DrawTextAt(list, barFont, barFont->FontSize, {barPlace.x + 14, barPlace.y + 18}, ToImColor(Color::white()),
			bar.count.text);
		ImFont* categorizeFont = fonts.of(*bar.categorizeButton.font);
		const ImVec2 labelExtent = MeasureText(categorizeFont, categorizeFont->FontSize, bar.categorizeButton.text);
		const ImVec2 buttonPlace(barEnd.x - labelExtent.x - 12 - 14, barPlace.y + (barEnd.y - barPlace.y - labelExtent.y - 12) / 2);
		ImGui::SetCursorScreenPos(buttonPlace);
		if (ImGui::InvisibleButton("##categorize", {labelExtent.x + 12, labelExtent.y + 12}))
			ImGui::OpenPopup("##categorize-menu");
		list->AddRectFilled(buttonPlace, {buttonPlace.x + labelExtent.x + 12, buttonPlace.y + labelExtent.y + 12},
			ToImColor(bar.categorizeBackground), 10);
		DrawTextAt(list, categorizeFont, categorizeFont->FontSize, {buttonPlace.x + 6, buttonPlace.y + 6},
			ToImColor(*bar.categorizeButton.color), bar.categorizeButton.text);
		if (ImGui::BeginPopup("##categorize-menu"))
		{
			std::vector<MultipleSelectionRow::MenuEntry> entries = MultipleSelectionRow::menu();
			for (const ScreenText& label : bar.categorizeMenu)
			{
				auto entry = std::find_if(entries.begin(), entries.end(),
					[&label](const MultipleSelectionRow::MenuEntry& candidate) { return candidate.label.text == label.text; });
				if (entry == entries.end())
					continue;
				const FileCategory category = entry->category;
				ImGui::PushID(label.text.c_str());
				const ImVec2 place = ImGui::GetCursorScreenPos();
				if (ImGui::InvisibleButton("##categorize-entry", {240, 28}))
				{
					later([&editor, category]() { editor.categorize(category); });
					ImGui::CloseCurrentPopup();
				}
				DrawTextAt(ImGui::GetWindowDrawList(), font(), 20, {place.x + 6, place.y + 4}, ToImColor(*label.color),
					label.text);
				ImGui::PopID();
			}
			ImGui::EndPopup();
		}
	}
}

void LauncherDrawing::drawSaveSheet(LauncherConfigSheetView& sheet, ImVec2 screenSize, size_t depth)
{
	if (&sheet != saveSheetBefore)
		sheet.appear();
	lastSaveSheet = &sheet;
	std::optional<TextFieldAlert> prompt = sheet.prompt();
	const LauncherConfigSheetView::Content content = sheet.content();
	ImVec2 size;
	const ImVec2 place = sheetPlace(depth, screenSize, size);
	const std::string layerId = "##save-sheet" + std::to_string(depth);
	if (beginLayer(layerId.c_str(), place, size, 14, SheetBackground))
	{
		const float width = ImGui::GetContentRegionAvail().x;
		ImGui::BeginDisabled(prompt.has_value());
		CentredText(content.baseGame, font(), fonts, width);
		ImGui::Dummy({0, 16});
		CentredText(content.heading, font(), fonts, width);
		ImGui::Dummy({0, 8});
		const float listHeight = ImGui::GetContentRegionAvail().y - 64;
		if (content.emptyText)
		{
			ImGui::Dummy({0, listHeight / 2 - 20});
			CentredText(*content.emptyText, font(), fonts, width);
			ImGui::Dummy({0, listHeight / 2});
		}
		else
		{
			ImGui::BeginChild("##load-order", {width, listHeight}, false, ImGuiWindowFlags_NoBackground);
			const ImVec2 listTop = ImGui::GetCursorScreenPos();
			for (size_t index = 0; index < content.rows.size(); index++)
			{
				ImGui::PushID(int(index));
				const ImVec2 rowPlace = ImGui::GetCursorScreenPos();
				ImGui::InvisibleButton("##order-row", {width - 16, SheetRowHeight - 6});
				if (ImGui::IsItemActivated())
					draggedRow = index;
				ImDrawList* list = ImGui::GetWindowDrawList();
				const bool dragged = draggedRow == index;
				list->AddRectFilled(rowPlace, ImGui::GetItemRectMax(),
					dragged ? IM_COL32(255, 255, 255, 40) : IM_COL32(255, 255, 255, 12), 6);
				DrawTextAt(list, font(), 20, {rowPlace.x + 12, rowPlace.y + (SheetRowHeight - 22) / 2},
					ImGui::GetColorU32(ImGuiCol_Text), content.rows[index]);
				// The handle that says the rows move.
				for (int bar = 0; bar < 3; bar++)
					list->AddLine({rowPlace.x + width - 44, rowPlace.y + 11 + 5 * float(bar)},
						{rowPlace.x + width - 28, rowPlace.y + 11 + 5 * float(bar)}, IM_COL32(160, 160, 160, 200), 2);
				ImGui::PopID();
			}
			// A drag ends where the mouse lets go: the row goes just before
			// the row under it (the end past the last).
			if (draggedRow)
			{
				const float mouseY = ImGui::GetIO().MousePos.y;
				const float slot = std::clamp((mouseY - listTop.y) / SheetRowHeight, 0.0f, float(content.rows.size()));
				size_t destination = size_t(slot + 0.5f);
				const float lineY = listTop.y + float(destination) * SheetRowHeight - 1;
				ImGui::GetWindowDrawList()->AddLine({listTop.x, lineY}, {listTop.x + width - 16, lineY},
					ToImColor(AccentBlue), 2);
				if (!ImGui::IsMouseDown(ImGuiMouseButton_Left))
				{
					const size_t from = *draggedRow;
					draggedRow.reset();
					if (destination != from && destination != from + 1)
						later([&sheet, from, destination]() { sheet.move({from}, destination); });
				}
			}
			ImGui::EndChild();
		}
		ImGui::Dummy({0, 8});
		const float buttonWidth = 300;
		const float gap = (width - 2 * buttonWidth) / 3;
		ImGui::SetCursorPosX(ImGui::GetCursorPosX() + gap);
		if (BorderedButton("##save-config", content.saveButton.text, font(), ToImColor(*content.saveButton.color), nullptr,
				{buttonWidth, 44}))
			later([&sheet]() { sheet.pressSave(); });
		ImGui::SameLine(0, gap);
		if (BorderedButton("##cancel-save", content.cancelButton.text, font(), ToImColor(*content.cancelButton.color),
				nullptr, {buttonWidth, 44}))
			later([&sheet]() { sheet.pressCancel(); });
		ImGui::EndDisabled();
	}
	endLayer();
	if (prompt)
	{
		dismissible([prompt]() mutable { prompt->pressCancel(); });
		drawPrompt(*prompt, screenSize);
	}
	else
		promptFor = nullptr;
}

void LauncherDrawing::drawPrompt(TextFieldAlert& prompt, ImVec2 screenSize)
{
	const std::optional<TextFieldAlert::Panel> panel = prompt.panel();
	if (!panel)
		return;
	const ImVec2 size(float(panel->frame.width), float(panel->frame.height));
	const ImVec2 place((screenSize.x - size.x) / 2, (screenSize.y - size.y) / 2);
	if (promptFor != lastSaveSheet)
	{
		promptFor = lastSaveSheet;
		promptBuffer = panel->text;
	}
	if (beginLayer("##prompt", place, size, float(panel->cornerRadius), ToImColor(panel->background)))
	{
		ImDrawList* list = ImGui::GetWindowDrawList();
		// The 1-point outline in the faintest foreground.
		list->AddRect(place, {place.x + size.x, place.y + size.y}, IM_COL32(235, 235, 245, 46), float(panel->cornerRadius),
			0, float(panel->outlineWidth));
		const float width = ImGui::GetContentRegionAvail().x;
		ImGui::Dummy({0, 6});
		CentredText({panel->title, std::nullopt, panel->titleFont}, font(), fonts, width);
		ImGui::Dummy({0, 10});
		ImGui::SetNextItemWidth(width);
		ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6);
		ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
		EditBuffer buffer(promptBuffer);
		if (ImGui::IsWindowAppearing())
			ImGui::SetKeyboardFocusHere();
		if (ImGui::InputTextWithHint("##name", panel->placeholder.c_str(), buffer.bytes, sizeof buffer.bytes))
		{
			promptBuffer = buffer.bytes;
			prompt.edit(promptBuffer);
		}
		ImGui::PopStyleVar(2);
		// The divider, then the two buttons each centred in its half.
		const ImVec2 dividerAt(place.x, place.y + size.y - float(panel->buttonRowMaxHeight) - 8);
		list->AddLine(dividerAt, {dividerAt.x + size.x, dividerAt.y}, IM_COL32(255, 255, 255, 50));
		list->AddLine({place.x + size.x / 2, dividerAt.y}, {place.x + size.x / 2, place.y + size.y - 4},
			IM_COL32(255, 255, 255, 50));
		const float half = size.x / 2;
		ImGui::SetCursorScreenPos({place.x + (half - 100) / 2, dividerAt.y + 4});
		if (BorderedButton("##prompt-cancel", TextFieldAlert::cancelLabel, font(), ToImColor(AccentBlue), nullptr,
				{100, float(panel->buttonRowMaxHeight) - 4}))
			later([prompt]() mutable { prompt.pressCancel(); });
		ImGui::SetCursorScreenPos({place.x + half + (half - 100) / 2, dividerAt.y + 4});
		ImGui::BeginDisabled(!panel->saveEnabled);
		if (BorderedButton("##prompt-save", TextFieldAlert::saveLabel, font(), ToImColor(AccentBlue), nullptr,
				{100, float(panel->buttonRowMaxHeight) - 4}))
			later([prompt]() mutable { prompt.pressSave(); });
		ImGui::EndDisabled();
	}
	endLayer();
}

void LauncherDrawing::drawMultiplayerSheet(MultiplayerSheetView& sheet, IWADSelectedView& presenter,
	ImVec2 screenSize, size_t depth)
{
	(void)sheet;
	ImVec2 size;
	const ImVec2 place = sheetPlace(depth, screenSize, size);
	const std::string layerId = "##multiplayer" + std::to_string(depth);
	if (beginLayer(layerId.c_str(), place, size, 14, SheetBackground))
	{
		const float width = ImGui::GetContentRegionAvail().x;
		ColoredTextStyle style;
		style.font = font();
		style.size = 20;
		style.defaultColor = ImGui::GetColorU32(ImGuiCol_Text);
		style.centred = true;
		ColoredTextItem(presenter.multiplayerLabel(), style, width);
		ImGui::Dummy({0, 16});
		ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - 120) / 2);
		if (BorderedButton("##multiplayer-done", HelpSheetView::doneLabel, font(), ToImColor(AccentBlue), nullptr, {120, 0}))
			later([&presenter]() { presenter.dismissSheet(); });
	}
	endLayer();
}

void LauncherDrawing::drawHelp(HelpSheetView& help, ImVec2 screenSize)
{
	const HelpSheetView::Content content = help.content();
	ImVec2 size;
	const ImVec2 place = sheetPlace(1, screenSize, size);
	if (beginLayer("##help", place, size, 14, SheetBackground))
	{
		const float width = ImGui::GetContentRegionAvail().x;
		const ImVec2 origin = ImGui::GetCursorScreenPos();
		const ImVec2 titleExtent = MeasureText(font(), 20, content.title);
		DrawTextAt(ImGui::GetWindowDrawList(), font(), 20, {origin.x + (width - titleExtent.x) / 2, origin.y + 8},
			ImGui::GetColorU32(ImGuiCol_Text), content.title);
		if (BorderedButton("##mode", content.modeButtonLabel, font(), ToImColor(AccentBlue)))
			later([&help]() { help.pressModeButton(); });
		const float doneWidth = MeasureText(font(), 20, content.doneButtonLabel).x + 24;
		ImGui::SameLine(width - doneWidth + 16);
		if (BorderedButton("##done", content.doneButtonLabel, font(), ToImColor(AccentBlue)))
			later([&help]() { help.pressDone(); });
		ImGui::Dummy({0, 8});
		ImGui::BeginChild("##help-text", ImGui::GetContentRegionAvail(), false,
			ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysVerticalScrollbar);
		ColoredTextStyle style;
		style.font = fonts.of(content.text.font);
		style.size = float(content.text.font.pointSize);
		style.defaultColor = ToImColor(content.defaultTextColor);
		style.lineSpacing = float(content.lineSpacing);
		ImGui::Indent(8);
		if (std::optional<std::string> link = ColoredTextItem(content.text, style, ImGui::GetContentRegionAvail().x - 8))
			later([link]() { OpenLink(*link); });
		ImGui::EndChild();
	}
	endLayer();
}

void LauncherDrawing::drawSettings(ControlOptionsView& settings, ImVec2 screenSize)
{
	const ControlOptionsView::Content content = settings.content();
	ImVec2 size;
	const ImVec2 place = sheetPlace(1, screenSize, size);
	if (beginLayer("##settings", place, size, 14, SheetBackground))
	{
		ImGui::BeginDisabled(content.alert.has_value());
		const float width = ImGui::GetContentRegionAvail().x;
		const ImVec2 origin = ImGui::GetCursorScreenPos();
		ImFont* barFont = fonts.of(ScreenAppearance::shared().navigationBarTitleFont.value_or(screen::launcherFont()));
		const ImVec2 titleExtent = MeasureText(barFont, barFont->FontSize, content.title);
		DrawTextAt(ImGui::GetWindowDrawList(), barFont, barFont->FontSize,
			{origin.x + (width - titleExtent.x) / 2, origin.y + 8}, ImGui::GetColorU32(ImGuiCol_Text), content.title);
		if (BorderedButton("##reset", content.resetButton.text, font(), ToImColor(*content.resetButton.color)))
			later([&settings]() { settings.pressReset(); });
		const float cancelWidth = MeasureText(font(), 20, content.cancelButton.text).x + 24;
		const float saveWidth = MeasureText(font(), 20, content.saveButton.text).x + 24;
		ImGui::SameLine(width - cancelWidth - saveWidth - 8 + 16);
		if (BorderedButton("##save", content.saveButton.text, font(), ToImColor(*content.saveButton.color)))
			later([&settings]() { settings.pressSave(); });
		ImGui::SameLine(0, 8);
		if (BorderedButton("##cancel", content.cancelButton.text, font(), ToImColor(*content.cancelButton.color)))
			later([&settings]() { settings.pressCancel(); });
		ImGui::Dummy({0, 8});

		ImGui::BeginChild("##sections", ImGui::GetContentRegionAvail(), false, ImGuiWindowFlags_NoBackground);
		const float rowWidth = ImGui::GetContentRegionAvail().x - 12;
		for (size_t sectionIndex = 0; sectionIndex < content.sections.size(); sectionIndex++)
		{
			const ControlOptionsView::Section& section = content.sections[sectionIndex];
			ImGui::PushID(int(sectionIndex));
			ImGui::Dummy({0, 6});
			ScreenTextItem({section.header.text, Color::systemGray(), section.header.font}, font(16), fonts);
			const ImVec2 groupTop = ImGui::GetCursorScreenPos();
			ImGui::GetWindowDrawList()->ChannelsSplit(2);
			ImGui::GetWindowDrawList()->ChannelsSetCurrent(1);
			ImGui::Indent(12);
			for (size_t rowIndex = 0; rowIndex < section.rows.size(); rowIndex++)
			{
				ImGui::PushID(int(rowIndex));
				ImGui::Dummy({0, 4});
				const OptionsRow& row = section.rows[rowIndex];
				if (const auto* toggle = std::get_if<OptionsSwitchRow>(&row))
				{
					const ImVec2 rowTop = ImGui::GetCursorScreenPos();
					ScreenTextItem(toggle->labelText(), font(), fonts);
					if (std::optional<ScreenText> subtitle = toggle->subtitleText())
					{
						ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + rowWidth - 90);
						ImGui::PushFont(fonts.of(*subtitle->font));
						ImGui::TextUnformatted(subtitle->text.c_str());
						ImGui::PopFont();
						ImGui::PopTextWrapPos();
					}
					// The switch at the row's trailing end.
					const bool on = toggle->isOn.get();
					const ImVec2 knob(rowTop.x + rowWidth - 68, rowTop.y);
					const ImVec2 after = ImGui::GetCursorScreenPos();
					ImGui::SetCursorScreenPos(knob);
					if (ImGui::InvisibleButton("##switch", {52, 30}))
					{
						OptionsSwitchRow bound = *toggle;
						later([bound, on]() { bound.toggle(!on); });
					}
					ImDrawList* list = ImGui::GetWindowDrawList();
					list->AddRectFilled(knob, {knob.x + 52, knob.y + 30},
						on ? ToImColor(screen::green(), ImGui::GetStyle().Alpha) : IM_COL32(120, 120, 128, 120), 15);
					list->AddCircleFilled({knob.x + (on ? 37.0f : 15.0f), knob.y + 15}, 12, IM_COL32(255, 255, 255, 255));
					ImGui::SetCursorScreenPos(after);
				}
				else if (const auto* slider = std::get_if<OptionsSliderRow>(&row))
				{
					ScreenTextItem(slider->labelText(), font(), fonts);
					float value = slider->sliderValue.get();
					ImGui::SetNextItemWidth(rowWidth - 24);
					ImGui::PushStyleColor(ImGuiCol_SliderGrab, ToImColor(slider->tint()));
					ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ToImColor(slider->tint()));
					ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(72, 72, 78, 255));
					ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(84, 84, 90, 255));
					ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(92, 92, 98, 255));
					ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, 8);
					ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8);
					if (ImGui::SliderFloat("##slider", &value, slider->min, slider->max, "", ImGuiSliderFlags_AlwaysClamp))
						slider->slide(value);
					// The track is tinted up to the value.
					const ImVec2 trackMin = ImGui::GetItemRectMin();
					const ImVec2 trackMax = ImGui::GetItemRectMax();
					const float share = slider->max > slider->min
						? std::clamp((value - slider->min) / (slider->max - slider->min), 0.0f, 1.0f) : 0.0f;
					ImGui::GetWindowDrawList()->AddRectFilled(trackMin,
						{trackMin.x + 8 + (trackMax.x - trackMin.x - 16) * share, trackMax.y},
						ToImColor(slider->tint(), 0.45f * ImGui::GetStyle().Alpha), 8);
					ImGui::PopStyleVar(2);
					ImGui::PopStyleColor(5);
				}
				else if (const auto* reset = std::get_if<CategoryResetRow>(&row))
				{
					ImGui::AlignTextToFramePadding();
					ScreenTextItem(reset->text, font(), fonts);
					ImFont* buttonFont = fonts.of(*reset->button.font);
					const float buttonWidth = MeasureText(buttonFont, buttonFont->FontSize, reset->button.text).x + 24;
					ImGui::SameLine(rowWidth - buttonWidth);
					if (BorderedButton("##reset-categories", reset->button.text, buttonFont,
							ToImColor(reset->button.color.value_or(AccentBlue))))
						later([&settings]() { settings.pressResetCategories(); });
				}
				else if (const auto* icons = std::get_if<AppIconRow>(&row))
				{
					const float slot = rowWidth / float(icons->tiles.size());
					const ImVec2 rowTop = ImGui::GetCursorScreenPos();
					for (size_t tileIndex = 0; tileIndex < icons->tiles.size(); tileIndex++)
					{
						const AppIconTile& tile = icons->tiles[tileIndex];
						const ImVec2 tilePlace(rowTop.x + slot * float(tileIndex) + (slot - 90) / 2, rowTop.y);
						ImGui::SetCursorScreenPos(tilePlace);
						ImGui::PushID(int(tileIndex));
						if (ImGui::InvisibleButton("##tile", {90, 110}))
						{
							const AppIconOption* option = tile.option;
							later([&settings, option]() { settings.tapIcon(*option); });
						}
						ImGui::PopID();
						ImDrawList* list = ImGui::GetWindowDrawList();
						// The preview: the icon's frame with its initial.
						const ImVec2 preview(tilePlace.x + 20, tilePlace.y);
						list->AddRectFilled(preview, {preview.x + 50, preview.y + 50}, IM_COL32(60, 20, 20, 255), 11);
						list->AddRect(preview, {preview.x + 50, preview.y + 50}, ToImColor(screen::red()), 11, 0, 2);
						const std::string initial = tile.label.text.substr(0, 1);
						const ImVec2 initialExtent = MeasureText(font(28), 28, initial);
						list->AddText(font(28), 28, {preview.x + (50 - initialExtent.x) / 2, preview.y + (50 - initialExtent.y) / 2},
							ToImColor(screen::yellow()), initial.c_str());
						ImFont* labelFont = fonts.of(*tile.label.font);
						const ImVec2 labelExtent = MeasureText(labelFont, labelFont->FontSize, tile.label.text);
						DrawTextAt(list, labelFont, labelFont->FontSize, {tilePlace.x + (90 - labelExtent.x) / 2, tilePlace.y + 54},
							ImGui::GetColorU32(ImGuiCol_Text), tile.label.text);
						DrawSymbol(list, tile.mark.name, {tilePlace.x + 45, tilePlace.y + 96}, 18, ToImColor(AccentBlue));
					}
					ImGui::SetCursorScreenPos({rowTop.x, rowTop.y + 114});
				}
				ImGui::PopID();
			}
			ImGui::Unindent(12);
			ImGui::Dummy({0, 6});
			const ImVec2 groupEnd(groupTop.x + rowWidth + 12, ImGui::GetCursorScreenPos().y);
			ImGui::GetWindowDrawList()->ChannelsSetCurrent(0);
			ImGui::GetWindowDrawList()->AddRectFilled(groupTop, groupEnd, IM_COL32(44, 44, 48, 255), 10);
			ImGui::GetWindowDrawList()->ChannelsMerge();
			ImGui::PopID();
		}
		ImGui::EndChild();
		ImGui::EndDisabled();
	}
	endLayer();
	if (content.alert)
	{
		dismissible([&settings]() { settings.cancelResetCategories(); });
		if (std::optional<size_t> pressed = drawAlert("##settings-alert", content.alert->title, content.alert->message,
				{{"Cancel", ToImColor(AccentBlue)}, {content.alert->destructiveLabel, ToImColor(screen::red())}}, screenSize))
		{
			if (*pressed == 1)
				later([&settings]() { settings.confirmResetCategories(); });
			else
				later([&settings]() { settings.cancelResetCategories(); });
		}
	}
}

void LauncherDrawing::drawEmptySheet(LauncherView& view, ImVec2 screenSize)
{
	(void)view;
	ImVec2 size;
	const ImVec2 place = sheetPlace(1, screenSize, size);
	if (beginLayer("##empty-sheet", place, size, 14, SheetBackground))
		ImGui::Dummy({0, 0});
	endLayer();
}
