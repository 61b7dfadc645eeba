// The sheets, the prompt and the alerts of the launcher, each a modal layer
// over the ones below.

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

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

// A text wrapped at the width, recorded whole.
void WrappedText(const ScreenText& text, ImFont* fallback, const LauncherFonts& fonts, float width,
	float lineSpacing = 0)
{
	ImFont* face = text.font ? fonts.of(*text.font) : fallback;
	ImGui::PushFont(face);
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, lineSpacing});
	ImGui::PushStyleColor(ImGuiCol_Text,
		text.color ? ToImColor(*text.color, ImGui::GetStyle().Alpha) : ImGui::GetColorU32(ImGuiCol_Text));
	ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
	const ImVec2 at = ImGui::GetCursorScreenPos();
	ImGui::TextUnformatted(text.text.c_str());
	if (FrameRecord* record = CurrentFrameRecord())
		record->texts.push_back({text.text, ImGui::GetColorU32(ImGuiCol_Text), at, ImGui::GetItemRectMax(), {}});
	ImGui::PopTextWrapPos();
	ImGui::PopStyleColor();
	ImGui::PopStyleVar();
	ImGui::PopFont();
}

// A text that can be selected and copied (a read-only field), recorded as
// "copy:" and the text.
void CopyableText(const char* id, const std::string& text, ImFont* font, float width)
{
	EditBuffer buffer(text);
	ImGui::PushFont(font);
	ImGui::SetNextItemWidth(width);
	ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(64, 64, 70, 255));
	ImGui::InputText(id, buffer.bytes, sizeof buffer.bytes, ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_AutoSelectAll);
	ImGui::PopStyleColor();
	ImGui::PopFont();
	if (FrameRecord* record = CurrentFrameRecord())
		record->texts.push_back({"copy:" + text, ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetItemRectMin(),
			ImGui::GetItemRectMax(), {}});
}

// The size of a rounded chip or tab with the label.
ImVec2 ChipExtent(ImFont* font, const std::string& label)
{
	const ImVec2 extent = MeasureText(font, font->FontSize, label);
	return {extent.x + 20, std::max(extent.y, font->FontSize) + 10};
}

// Room around the category chips, which grow while a drag is over one.
constexpr float ChipMargin = 8;
constexpr float ChipSpacing = 8;

// Where each category chip lies in a strip of the width: in a row, each
// line as full as it can be before the next begins.
std::vector<ImVec2> ChipPlaces(const std::vector<CreateLaunchConfigView::Chip>& chips, ImFont* font, float width)
{
	std::vector<ImVec2> places;
	ImVec2 next(0, 0);
	for (const CreateLaunchConfigView::Chip& chip : chips)
	{
		const ImVec2 size = ChipExtent(font, chip.label.text);
		if (next.x > 0 && next.x + size.x > width)
			next = {0, next.y + size.y + ChipSpacing};
		places.push_back(next);
		next.x += size.x + ChipSpacing;
	}
	return places;
}

// A rounded chip or tab: the label on its background; true when tapped.
bool Chip(const char* id, const ScreenText& label, const Color& background, ImFont* font, float scale = 1)
{
	const ImVec2 extent = MeasureText(font, font->FontSize, label.text);
	const ImVec2 size = ChipExtent(font, label.text);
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
		// them on the window while it is up, or put into the game folder,
		// whose path it shows to copy and opens in the file manager.
		const ImVec2 pickerSize(640, content.folderNotOpened ? 310.0f : 250.0f);
		const ImVec2 pickerPlace((screenSize.x - pickerSize.x) / 2, (screenSize.y - pickerSize.y) / 2);
		if (beginLayer("##import-sheet", pickerPlace, pickerSize, 14, SheetBackground))
		{
			const float width = ImGui::GetContentRegionAvail().x;
			CentredText({content.importButton.text, content.importButton.color, {}}, font(24), fonts, width);
			ImGui::Dummy({0, 12});
			WrappedText({CreateLaunchConfigView::importSheetText, std::nullopt, {}}, font(), fonts, width);
			ImGui::Dummy({0, 8});
			CopyableText("##import-folder", content.gameFolder, font(), width);
			ImGui::Dummy({0, 16});
			const float openWidth = MeasureText(font(), 20, CreateLaunchConfigView::openFolderLabel).x + 24;
			ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - openWidth - 110 - 16) / 2);
			if (BorderedButton("##import-open-folder", CreateLaunchConfigView::openFolderLabel, font(),
					ToImColor(*content.importButton.color)))
				later([&editor, folder = content.gameFolder]() { OpenFolder(folder, editor.folderNotOpenedReport()); });
			ImGui::SameLine(0, 16);
			if (BorderedButton("##import-cancel", CreateLaunchConfigView::cancelLabel, font(),
					ToImColor(*content.cancelButton.color), nullptr, {110, 0}))
				later([&editor]() { editor.closeDocumentPicker(); });
			// Without an opener the button shows nothing: the sheet says why.
			if (content.folderNotOpened)
			{
				ImGui::Dummy({0, 8});
				WrappedText(*content.folderNotOpened, font(), fonts, width);
			}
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
				drawMultiplayerSheet(*sheet, screenSize, depth + 1);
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

	// The category chips, which also take add-on names dragged onto them,
	// wrapped onto as many lines as the column needs: a strip that scrolls
	// sideways hides chips from a mouse, which can neither swipe it nor drag
	// a row onto a chip out of sight.
	const std::vector<ImVec2> chipPlaces = ChipPlaces(content.chips, font(), width);
	const float chipHeight = ChipExtent(font(), "").y;
	const float stripHeight = (chipPlaces.empty() ? 0 : chipPlaces.back().y + chipHeight) + 2 * ChipMargin;
	ImGui::BeginChild("##chips", {width, stripHeight}, false,
		ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	const bool dragging = ImGui::GetDragDropPayload() != nullptr &&
		ImGui::GetDragDropPayload()->IsDataType(AddOnNamePayload);
	std::optional<FileCategory> over;
	for (size_t index = 0; index < content.chips.size(); index++)
	{
		const CreateLaunchConfigView::Chip& chip = content.chips[index];
		ImGui::SetCursorPos({chipPlaces[index].x, chipPlaces[index].y + ChipMargin});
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

	// The selection bar over the list's foot, in a child window of its own
	// begun after the list's: drawn in the add-on area's window, it lay
	// under the list, which kept the mouse, and "Categorize" never answered.
	if (content.selectionBar)
	{
		const CreateLaunchConfigView::SelectionBar& bar = *content.selectionBar;
		ImFont* barFont = fonts.of(*bar.count.font);
		const ImVec2 barPlace(areaTop.x + 16, areaTop.y + height - 64);
		const ImVec2 barEnd(areaTop.x + width - 16, areaTop.y + height - 12);
		// Room for the shadow around the bar.
		constexpr float ShadowRings = 5;
		ImGui::SetCursorScreenPos({barPlace.x - ShadowRings, barPlace.y - ShadowRings});
		ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
		ImGui::BeginChild("##selection-bar",
			{barEnd.x - barPlace.x + 2 * ShadowRings, barEnd.y - barPlace.y + 2 * ShadowRings}, false,
			ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
		ImGui::PopStyleVar();
		ImDrawList* list = ImGui::GetWindowDrawList();
		for (int ring = int(ShadowRings); ring > 0; ring--)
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
				if (ImGui::IsItemHovered())
					ImGui::GetWindowDrawList()->AddRectFilled(place, ImGui::GetItemRectMax(), IM_COL32(255, 255, 255, 25), 4);
				DrawTextAt(ImGui::GetWindowDrawList(), font(), 20, {place.x + 6, place.y + 4}, ToImColor(*label.color),
					label.text);
				ImGui::PopID();
			}
			ImGui::EndPopup();
		}
		ImGui::EndChild();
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
		// Return in the field saves, as on any desktop dialog with one
		// field; the field lets go of the keyboard in the same frame.
		const bool fieldWasActive = ImGui::GetActiveID() == ImGui::GetID("##name");
		if (ImGui::InputTextWithHint("##name", panel->placeholder.c_str(), buffer.bytes, sizeof buffer.bytes))
		{
			promptBuffer = buffer.bytes;
			prompt.edit(promptBuffer);
		}
		const bool returnPressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
			ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
		if (fieldWasActive && returnPressed && panel->saveEnabled)
			later([prompt]() mutable { prompt.pressSave(); });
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

void LauncherDrawing::drawMultiplayerSheet(MultiplayerSheetView& sheet, ImVec2 screenSize, size_t depth)
{
	const MultiplayerSheetView::Content content = sheet.content();
	// The form's timers and searches live only while the form itself is on
	// screen: a text pushed over it takes it off, going back brings it on.
	if (content.pushed && sheet.isOnScreen())
		later([&sheet]() { sheet.disappear(); });
	else if (!content.pushed && !sheet.isOnScreen())
		later([&sheet]() { sheet.appear(); });
	ImVec2 size;
	const ImVec2 place = sheetPlace(depth, screenSize, size);
	const std::string layerId = "##multiplayer" + std::to_string(depth);
	if (beginLayer(layerId.c_str(), place, size, 14, SheetBackground))
	{
		const float width = ImGui::GetContentRegionAvail().x;
		const ImVec2 origin = ImGui::GetCursorScreenPos();
		if (content.pushed)
		{
			if (BorderedButton("##multiplayer-back", "", font(), ToImColor(AccentBlue), "chevron.left", {44, 34}))
				later([&sheet]() { sheet.goBack(); });
			ImGui::Dummy({0, 8});
			ImGui::BeginChild("##multiplayer-pushed", ImGui::GetContentRegionAvail(), false,
				ImGuiWindowFlags_NoBackground);
			drawInformation(*content.pushed, ImGui::GetContentRegionAvail().x - 12);
			ImGui::EndChild();
		}
		else
		{
			ImFont* titleFont = content.title.font ? fonts.of(*content.title.font) : font();
			const ImVec2 titleExtent = MeasureText(titleFont, titleFont->FontSize, content.title.text);
			DrawTextAt(ImGui::GetWindowDrawList(), titleFont, titleFont->FontSize,
				{origin.x + (width - titleExtent.x) / 2, origin.y + 8},
				ToImColor(content.title.color.value_or(Color::white()), ImGui::GetStyle().Alpha), content.title.text);
			const float doneWidth = MeasureText(font(), 20, content.doneButton.text).x + 24;
			ImGui::SetCursorScreenPos({origin.x + width - doneWidth, origin.y});
			if (BorderedButton("##multiplayer-done", content.doneButton.text, font(),
					ToImColor(content.doneButton.color.value_or(AccentBlue))))
				later([&sheet]() { sheet.pressDone(); });
			ImGui::Dummy({0, 8});
			ImGui::BeginChild("##multiplayer-form", ImGui::GetContentRegionAvail(), false,
				ImGuiWindowFlags_NoBackground);
			drawMultiplayerForm(sheet, content, ImGui::GetContentRegionAvail().x - 12);
			ImGui::EndChild();
		}
	}
	endLayer();
}

namespace
{

constexpr ImU32 GroupBackground = IM_COL32(44, 44, 48, 255);

// A form section: the header in gray over a rounded group; the body is
// drawn between begin and end. The group's top, for the end.
ImVec2 BeginGroup(const std::string& header, ImFont* headerFont)
{
	ImGui::Dummy({0, 6});
	if (!header.empty())
	{
		const ImVec2 place = ImGui::GetCursorScreenPos();
		const ImVec2 extent = DrawTextAt(ImGui::GetWindowDrawList(), headerFont, headerFont->FontSize,
			{place.x + 4, place.y}, ToImColor(Color::systemGray(), ImGui::GetStyle().Alpha), header);
		ImGui::Dummy({extent.x, extent.y + 2});
	}
	const ImVec2 top = ImGui::GetCursorScreenPos();
	ImGui::GetWindowDrawList()->ChannelsSplit(2);
	ImGui::GetWindowDrawList()->ChannelsSetCurrent(1);
	ImGui::BeginGroup();
	ImGui::Indent(12);
	ImGui::Dummy({0, 4});
	return top;
}

void EndGroup(ImVec2 groupTop, float width)
{
	ImGui::Dummy({0, 6});
	ImGui::Unindent(12);
	ImGui::EndGroup();
	ImDrawList* list = ImGui::GetWindowDrawList();
	list->ChannelsSetCurrent(0);
	list->AddRectFilled(groupTop, {groupTop.x + width, ImGui::GetItemRectMax().y}, GroupBackground, 10);
	list->ChannelsMerge();
}

// A row with the label and a switch at its trailing end; the whole row
// toggles. True when tapped.
bool SwitchRow(const char* id, const std::string& label, bool on, ImFont* font, float width)
{
	const ImVec2 place = ImGui::GetCursorScreenPos();
	const bool tapped = ImGui::InvisibleButton(id, {width, 34});
	ImDrawList* list = ImGui::GetWindowDrawList();
	const float alpha = ImGui::GetStyle().Alpha;
	DrawTextAt(list, font, font->FontSize, {place.x, place.y + (34 - font->FontSize) / 2},
		ImGui::GetColorU32(ImGuiCol_Text), label);
	const ImVec2 knob(place.x + width - 52, place.y + 2);
	list->AddRectFilled(knob, {knob.x + 52, knob.y + 30},
		on ? ToImColor(screen::green(), alpha) : IM_COL32(120, 120, 128, 120), 15);
	list->AddCircleFilled({knob.x + (on ? 37.0f : 15.0f), knob.y + 15}, 12, IM_COL32(255, 255, 255, ImU32(255 * alpha)));
	if (FrameRecord* record = CurrentFrameRecord())
		record->texts.push_back({std::string(on ? "switch-on:" : "switch-off:") + label,
			ToImColor(on ? screen::green() : Color::systemGray(), alpha), knob, {knob.x + 52, knob.y + 30}, {}});
	return tapped;
}

// A button in its own colour: the symbol and the text, clipped to a
// rounded rectangle. opacity 0 keeps the place but shows nothing.
bool FilledButton(const char* id, const Image& symbol, const ScreenText& text, const Color& background,
	ImFont* font, float width, float opacity = 1)
{
	const float height = font->FontSize + 16;
	const ImVec2 place = ImGui::GetCursorScreenPos();
	const bool pressed = ImGui::InvisibleButton(id, {width, height});
	if (opacity <= 0)
		return false;
	const float alpha = ImGui::GetStyle().Alpha * opacity;
	ImDrawList* list = ImGui::GetWindowDrawList();
	const float shade = ImGui::IsItemActive() ? 0.8f : 1;
	list->AddRectFilled(place, {place.x + width, place.y + height},
		ToImColor({background.red * shade, background.green * shade, background.blue * shade, background.alpha}, alpha), 8);
	const ImU32 foreground = ToImColor(text.color.value_or(Color::white()), alpha);
	const ImVec2 extent = MeasureText(font, font->FontSize, text.text);
	const float symbolSize = symbol.name.empty() ? 0 : font->FontSize;
	const float contentWidth = extent.x + (symbolSize > 0 ? symbolSize + 8 : 0);
	float x = place.x + std::max(8.0f, (width - contentWidth) / 2);
	if (symbolSize > 0)
	{
		DrawSymbol(list, symbol.name, {x + symbolSize / 2, place.y + height / 2}, symbolSize, foreground);
		x += symbolSize + 8;
	}
	DrawTextAt(list, font, font->FontSize, {x, place.y + (height - extent.y) / 2}, foreground, text.text);
	return pressed;
}

// A status dot: a turning arc while unknown, else a filled circle.
void StatusDot(ImDrawList* list, StatusDotModifier::Dot dot, float size, ImVec2 centre, double now,
	const std::string& recordedAs)
{
	const float alpha = ImGui::GetStyle().Alpha;
	ImU32 color = IM_COL32(160, 160, 160, ImU32(255 * alpha));
	if (dot == StatusDotModifier::Dot::spinner)
	{
		const float start = float(std::fmod(now, 1.0) * 6.2831853);
		list->PathArcTo(centre, size / 2, start, start + 4.5f, 16);
		list->PathStroke(color, ImDrawFlags_None, 2);
	}
	else
	{
		color = ToImColor(dot == StatusDotModifier::Dot::green ? screen::green() : screen::red(), alpha);
		list->AddCircleFilled(centre, size / 2, color, 16);
	}
	if (FrameRecord* record = CurrentFrameRecord())
		record->texts.push_back({"dot:" + recordedAs, color, {centre.x - size / 2, centre.y - size / 2},
			{centre.x + size / 2, centre.y + size / 2}, {}});
}

// A text field of the form, outlined red while it cannot make a game. The
// sheet's edit takes each change and gives back what the field holds, which
// the field then shows. True when committed with the return key.
bool FormField(const char* id, const MultiplayerSheetView::TextField& field, float width,
	const std::function<std::string(std::string_view)>& edit)
{
	EditBuffer buffer(field.text);
	ImGui::SetNextItemWidth(width);
	ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6);
	ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, field.invalid ? 1.5f : 0.0f);
	ImGui::PushStyleColor(ImGuiCol_Border, ToImColor(screen::red()));
	ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(64, 64, 70, 255));
	auto callback = [](ImGuiInputTextCallbackData* data) {
		const auto& apply = *static_cast<const std::function<std::string(std::string_view)>*>(data->UserData);
		const std::string kept = apply(std::string_view(data->Buf, size_t(data->BufTextLen)));
		if (kept != std::string_view(data->Buf, size_t(data->BufTextLen)))
		{
			data->DeleteChars(0, data->BufTextLen);
			data->InsertChars(0, kept.data(), kept.data() + kept.size());
		}
		return 0;
	};
	const bool committed = ImGui::InputTextWithHint(id, field.placeholder.c_str(), buffer.bytes, sizeof buffer.bytes,
		ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_EnterReturnsTrue, callback,
		const_cast<std::function<std::string(std::string_view)>*>(&edit));
	ImGui::PopStyleColor(2);
	ImGui::PopStyleVar(2);
	if (FrameRecord* record = CurrentFrameRecord())
		record->texts.push_back({"field:" + field.placeholder,
			field.invalid ? ToImColor(screen::red()) : ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetItemRectMin(),
			ImGui::GetItemRectMax(), {}});
	return committed;
}

}

void LauncherDrawing::drawInformation(const InformationScreenContent& information, float width)
{
	const ImVec2 top = BeginGroup(information.title.text, font(16));
	ColoredTextStyle style;
	style.font = fonts.of(information.text.font);
	style.size = float(information.text.font.pointSize);
	style.defaultColor = ToImColor(information.foreground);
	style.lineSpacing = float(information.lineSpacing);
	if (std::optional<std::string> link = ColoredTextItem(information.text, style, width - 24))
		later([link]() { OpenLink(*link); });
	EndGroup(top, width);
}

void LauncherDrawing::drawMultiplayerForm(MultiplayerSheetView& sheet, const MultiplayerSheetView::Content& content,
	float width)
{
	using Sheet = MultiplayerSheetView;
	const float rowWidth = width - 24;
	const float alpha = ImGui::GetStyle().Alpha;

	// The instructions link.
	{
		const ImVec2 top = BeginGroup("", font(16));
		const ImVec2 place = ImGui::GetCursorScreenPos();
		if (ImGui::InvisibleButton("##instructions", {rowWidth, 30}))
			later([&sheet]() { sheet.openInstructions(); });
		ImDrawList* list = ImGui::GetWindowDrawList();
		DrawTextAt(list, font(), 20, {place.x, place.y + 5},
			ToImColor(content.instructionsLink.color.value_or(AccentBlue), alpha), content.instructionsLink.text);
		DrawSymbol(list, "chevron.right", {place.x + rowWidth - 10, place.y + 15}, 16,
			ToImColor(Color::systemGray(), alpha));
		EndGroup(top, width);
	}

	// The online section.
	{
		const OnlineSectionContent& online = content.online;
		ImGui::Dummy({0, 6});
		const ImVec2 headerPlace = ImGui::GetCursorScreenPos();
		ImDrawList* list = ImGui::GetWindowDrawList();
		const ImVec2 titleExtent = DrawTextAt(list, font(16), 16, {headerPlace.x + 4, headerPlace.y},
			ToImColor(Color::systemGray(), alpha), online.header.title);
		const ImVec2 dotCentre(headerPlace.x + 4 + titleExtent.x + 12, headerPlace.y + 8);
		list->AddCircleFilled(dotCentre, 4, ToImColor(online.statusColor, alpha), 12);
		if (FrameRecord* record = CurrentFrameRecord())
			record->texts.push_back({"dot:" + online.header.statusText, ToImColor(online.statusColor, alpha),
				{dotCentre.x - 4, dotCentre.y - 4}, {dotCentre.x + 4, dotCentre.y + 4}, {}});
		DrawTextAt(list, font(16), 16, {dotCentre.x + 10, headerPlace.y}, ToImColor(online.statusColor, alpha),
			online.header.statusText);
		ImGui::Dummy({titleExtent.x, titleExtent.y + 2});
		const ImVec2 top = ImGui::GetCursorScreenPos();
		ImGui::GetWindowDrawList()->ChannelsSplit(2);
		ImGui::GetWindowDrawList()->ChannelsSetCurrent(1);
		ImGui::BeginGroup();
		ImGui::Indent(12);
		ImGui::Dummy({0, 4});
		if (online.unavailableText)
			WrappedText(*online.unavailableText, font(), fonts, rowWidth);
		else
		{
			WrappedText(online.explanation, font(), fonts, rowWidth);
			ImGui::Dummy({0, 4});
			if (BorderedButton("##privacy", online.privacyLink.text, font(16),
					ToImColor(online.privacyLink.color.value_or(AccentBlue))))
				later([&sheet]() { sheet.openPrivacy(); });
			ImGui::Dummy({0, 4});
			const float buttonWidth = std::min(rowWidth, float(online.appStoreButton.maximumWidthFraction) * rowWidth);
			if (FilledButton("##app-store", online.appStoreButton.symbol, online.appStoreButton.text,
					online.appStoreButton.background, font(16), buttonWidth))
				later([&sheet]() { sheet.pressAppStore(); });
			if (FilledButton("##download", online.downloadButton.symbol, online.downloadButton.text,
					online.downloadButton.background, font(16), buttonWidth))
				later([&sheet]() { sheet.pressDownload(); });
			if (online.error)
				WrappedText(*online.error, font(16), fonts, rowWidth);
			if (online.savedConfiguration)
				WrappedText({*online.savedConfiguration, Color::systemGray(), std::nullopt}, font(16), fonts, rowWidth);
			ImGui::Dummy({0, 6});
			ScreenTextItem(online.gamesHeading, font(), fonts);
			if (online.listText)
				WrappedText(*online.listText, font(16), fonts, rowWidth);
			for (size_t index = 0; index < online.games.size(); index++)
			{
				ImGui::PushID(int(index));
				drawRegistryGame(sheet, index, online.games[index], rowWidth);
				ImGui::PopID();
			}
		}
		ImGui::Dummy({0, 6});
		ImGui::Unindent(12);
		ImGui::EndGroup();
		ImDrawList* groupList = ImGui::GetWindowDrawList();
		groupList->ChannelsSetCurrent(0);
		groupList->AddRectFilled(top, {top.x + width, ImGui::GetItemRectMax().y}, GroupBackground, 10);
		groupList->ChannelsMerge();
	}

	// The hosting form.
	{
		const Sheet::HostingSection& hosting = content.hosting;
		const ImVec2 top = BeginGroup(hosting.header.text, font(16));
		if (SwitchRow("##start-as-host", hosting.startAsHost.label, hosting.startAsHost.on, font(), rowWidth))
		{
			const bool on = !hosting.startAsHost.on;
			later([&sheet, on]() { sheet.setIsHost(on); });
		}
		if (hosting.startRow)
		{
			const Sheet::StartHostingRow& row = *hosting.startRow;
			const ImVec2 rowTop = ImGui::GetCursorScreenPos();
			const float buttonWidth = MeasureText(font(), 20, row.button.text).x + 20 + 32;
			const float blockWidth = rowWidth - buttonWidth - 12;
			ImGui::BeginGroup();
			ColoredTextStyle style;
			style.font = fonts.of(row.title.font);
			style.size = float(row.title.font.pointSize);
			style.defaultColor = ToImColor(screen::yellow());
			style.opacity = alpha;
			ColoredTextItem(row.title, style, blockWidth);
			ScreenTextItem(row.modsHeading, font(16), fonts);
			for (const ScreenText& mod : row.mods)
				ScreenTextItem(mod, font(16), fonts);
			ImGui::EndGroup();
			const float blockBottom = ImGui::GetItemRectMax().y;
			ImGui::SetCursorScreenPos({rowTop.x + rowWidth - buttonWidth, rowTop.y});
			ImGui::BeginDisabled(!row.enabled);
			if (FilledButton("##start-hosting", row.symbol, row.button, row.background, font(), buttonWidth))
				later([&sheet]() { sheet.pressStartHosting(); });
			ImGui::EndDisabled();
			ImGui::SetCursorScreenPos({rowTop.x, std::max(blockBottom, ImGui::GetItemRectMax().y) + 6});
		}
		auto labelled = [&](const char* id, const Sheet::LabelledField& labelledField, float fieldWidth,
							const std::function<std::string(std::string_view)>& edit) {
			const ImVec2 rowTop = ImGui::GetCursorScreenPos();
			DrawTextAt(ImGui::GetWindowDrawList(), font(), 20, {rowTop.x, rowTop.y + 6},
				ImGui::GetColorU32(ImGuiCol_Text), labelledField.label);
			ImGui::SetCursorScreenPos({rowTop.x + rowWidth - fieldWidth, rowTop.y});
			FormField(id, labelledField.field, fieldWidth, edit);
		};
		if (hosting.displayName)
			labelled("##display-name", *hosting.displayName, std::min(200.0f, rowWidth / 2),
				[&sheet](std::string_view text) {
					sheet.editHostDisplayName(text);
					return sheet.hostDisplayName;
				});
		if (hosting.numPlayers)
		{
			const float labelWidth = MeasureText(font(), 20, hosting.numPlayers->label).x + 16;
			labelled("##num-players", *hosting.numPlayers, rowWidth - labelWidth, [&sheet](std::string_view text) {
				sheet.editNumPlayers(text);
				return sheet.numPlayers;
			});
		}
		if (hosting.startMap)
			FormField("##start-map", *hosting.startMap, rowWidth, [&sheet](std::string_view text) {
				sheet.editStartMap(text);
				return sheet.startMap;
			});
		if (hosting.skillLevel)
			FormField("##skill-level", *hosting.skillLevel, rowWidth, [&sheet](std::string_view text) {
				sheet.editSkillLevel(text);
				return sheet.skillLevel;
			});
		if (hosting.deathmatch)
		{
			if (SwitchRow("##deathmatch", hosting.deathmatch->label, hosting.deathmatch->on, font(), rowWidth))
			{
				const bool on = !hosting.deathmatch->on;
				later([&sheet, on]() { sheet.setDeathmatch(on); });
			}
		}
		EndGroup(top, width);
	}

	// The games announced on the local network.
	if (content.local)
	{
		const Sheet::LocalSection& local = *content.local;
		const ImVec2 top = BeginGroup(local.header.text, font(16));
		WrappedText(local.explanation, font(16), fonts, rowWidth, 4);
		if (local.searchUnavailable)
		{
			ImGui::Dummy({0, 4});
			WrappedText(*local.searchUnavailable, font(16), fonts, rowWidth, 4);
		}
		ImGui::Dummy({0, 4});
		if (FormField("##hostname", local.hostname, rowWidth, [&sheet](std::string_view text) {
				sheet.editHostname(text);
				return sheet.hostname;
			}))
			later([&sheet]() { sheet.commitHostname(); });
		if (local.hostnameRefusal)
			WrappedText(*local.hostnameRefusal, font(16), fonts, rowWidth);
		EndGroup(top, width);
		for (const Sheet::LocalServiceRow& service : local.services)
		{
			ImGui::PushID(service.id.c_str());
			const ImVec2 serviceTop = BeginGroup(service.sectionHeader.text, font(16));
			const ImVec2 rowTop = ImGui::GetCursorScreenPos();
			ImGui::BeginGroup();
			ScreenTextItem(service.name, font(), fonts);
			ScreenTextItem(service.hostName, font(16), fonts);
			if (service.iwad)
			{
				ColoredTextStyle style;
				style.font = fonts.of(service.iwad->font);
				style.size = float(service.iwad->font.pointSize);
				style.defaultColor = ToImColor(screen::yellow());
				style.opacity = alpha;
				ColoredTextItem(*service.iwad, style, rowWidth - 40);
			}
			if (service.modsHeading)
				ScreenTextItem(*service.modsHeading, font(16), fonts);
			for (const ScreenText& mod : service.mods)
				ScreenTextItem(mod, font(16), fonts);
			ImGui::EndGroup();
			const ImVec2 rowEnd(rowTop.x + rowWidth, ImGui::GetItemRectMax().y);
			if (service.checkmark)
				DrawSymbol(ImGui::GetWindowDrawList(), "checkmark", {rowEnd.x - 12, (rowTop.y + rowEnd.y) / 2}, 18,
					ToImColor(AccentBlue, alpha));
			if (service.checkmark && CurrentFrameRecord() != nullptr)
				CurrentFrameRecord()->texts.push_back({"symbol:checkmark", ToImColor(AccentBlue, alpha),
					{rowEnd.x - 21, (rowTop.y + rowEnd.y) / 2 - 9}, {rowEnd.x - 3, (rowTop.y + rowEnd.y) / 2 + 9}, {}});
			// The whole row is the button, over what it shows.
			ImGui::SetCursorScreenPos(rowTop);
			if (ImGui::InvisibleButton("##service", {rowWidth, rowEnd.y - rowTop.y}) && service.choosable)
			{
				const std::string id = service.id;
				later([&sheet, id]() { sheet.chooseService(id); });
			}
			EndGroup(serviceTop, width);
			ImGui::PopID();
		}
	}
	ImGui::Dummy({0, 12});
}

void LauncherDrawing::drawRegistryGame(MultiplayerSheetView& sheet, size_t index,
	const RegistryGameRow::Content& game, float width)
{
	const float alpha = ImGui::GetStyle().Alpha;
	ImDrawList* list = ImGui::GetWindowDrawList();
	ImGui::Dummy({0, 6});
	if (index > 0)
	{
		const ImVec2 divider = ImGui::GetCursorScreenPos();
		list->AddLine({divider.x, divider.y - 4}, {divider.x + width, divider.y - 4}, IM_COL32(255, 255, 255, 30));
	}
	const ImVec2 top = ImGui::GetCursorScreenPos();
	// The trailing column: the Join button over the check's state, both
	// flush with the trailing edge.
	ImFont* statusFont = game.status.text.font ? fonts.of(*game.status.text.font) : font(16);
	const float dotWidth = float(StatusDotModifier::spacing) + float(game.status.dotSize);
	const float statusWidth = MeasureText(statusFont, statusFont->FontSize, game.status.text.text).x + dotWidth;
	const float buttonWidth = MeasureText(font(16), 16, game.joinButton.label.text).x + 32;
	const float columnWidth = std::max(buttonWidth, statusWidth);
	const float blockWidth = width - columnWidth - 16;
	ImGui::BeginGroup();
	ColoredTextStyle style;
	style.font = fonts.of(game.title.font);
	style.size = float(game.title.font.pointSize);
	style.defaultColor = ToImColor(screen::yellow());
	style.opacity = alpha;
	ColoredTextItem(game.title, style, blockWidth);
	ScreenTextItem(game.hostName, font(), fonts);
	ScreenTextItem(game.address, font(16), fonts);
	if (game.joinRefusal)
		WrappedText(*game.joinRefusal, font(16), fonts, blockWidth);
	ImGui::EndGroup();
	const float blockBottom = ImGui::GetItemRectMax().y;

	ImGui::SetCursorScreenPos({top.x + width - buttonWidth, top.y});
	ImGui::BeginDisabled(!game.joinButton.enabled);
	if (FilledButton("##join", {}, game.joinButton.label, game.joinButton.background, font(16), buttonWidth,
			float(game.joinButton.opacity)))
		later([&sheet, index]() {
			if (index < sheet.registryRows().size())
				sheet.registryRows()[index]->pressJoin();
		});
	ImGui::EndDisabled();
	const ImVec2 statusPlace(top.x + width - statusWidth, ImGui::GetItemRectMax().y + 4);
	const ImVec2 statusExtent = DrawTextAt(list, statusFont, statusFont->FontSize, statusPlace,
		ToImColor(game.status.text.color.value_or(Color::systemGray()), alpha), game.status.text.text);
	StatusDot(list, game.status.dot, float(game.status.dotSize),
		{statusPlace.x + statusExtent.x + float(StatusDotModifier::spacing) + float(game.status.dotSize) / 2,
			statusPlace.y + statusExtent.y / 2},
		seconds(), game.status.text.text);
	float bottom = std::max(blockBottom, statusPlace.y + statusExtent.y);

	if (game.modsHeading)
	{
		ImGui::SetCursorScreenPos({top.x, bottom + 4});
		ScreenTextItem(*game.modsHeading, font(16), fonts);
		for (const ModListItem::Content& mod : game.mods)
		{
			const ImVec2 place = ImGui::GetCursorScreenPos();
			ScreenTextItem(mod.name, font(16), fonts);
			const ImVec2 end = ImGui::GetItemRectMax();
			const float dotSize = float(mod.dot.size());
			StatusDot(list, mod.dot.dot(), dotSize,
				{end.x + float(StatusDotModifier::spacing) + dotSize / 2, (place.y + end.y) / 2}, seconds(),
				mod.name.text);
		}
		bottom = ImGui::GetItemRectMax().y;
	}
	ImGui::SetCursorScreenPos({top.x, bottom + 4});
	ImGui::Dummy({width, 0});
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
		// The game folder's path stays in view under the text, to be copied.
		const float pathHeight = content.folderPath ? font()->FontSize + 24 : 0;
		ImGui::BeginChild("##help-text", {0, ImGui::GetContentRegionAvail().y - pathHeight}, false,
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
		if (content.folderPath)
		{
			ImGui::Dummy({0, 4});
			CopyableText("##help-folder", *content.folderPath, font(), width);
		}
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
