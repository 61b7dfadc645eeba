#include "controls/select_profile_view.h"

#include <algorithm>
#include <cstdlib>

#include <utf8proc.h>

#include "controls/filled_button.h"
#include "defaults/user_defaults.h"

namespace
{

const char* const DefaultProfileName = "Default";

// The case folding of the text in composed form; text that is not UTF-8
// compares as its bytes.
std::string Folded(const std::string& text)
{
	utf8proc_uint8_t* result = nullptr;
	const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
		utf8proc_ssize_t(text.size()), &result,
		utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
	if (length < 0)
		return text;
	std::string folded(reinterpret_cast<const char*>(result), size_t(length));
	std::free(result);
	return folded;
}

GamepadButtonProfileManager ManagerOf(UserDefaults* store)
{
	return store != nullptr ? GamepadButtonProfileManager(*store) : GamepadButtonProfileManager();
}

}

bool ContainsIgnoringCase(const std::string& text, const std::string& part)
{
	return Folded(text).find(Folded(part)) != std::string::npos;
}

SelectProfileView::SelectProfileView(UserDefaults* store) : store(store), stored(ManagerOf(store).allProfiles())
{
	setBackgroundColor(Color::black());
	const Font font = Font::named(ScreenFontName, fontSize);
	title->setText(navigationTitle);
	title->setFont(font);
	title->setTextColor(Color::white());
	title->setTextAlignment(TextAlignment::center);
	addSubview(title);
	field->setFont(font);
	field->setTextAlignment(TextAlignment::left);
	field->setBackgroundColor(DarkGrayColor);
	addSubview(field);
	cancel->setTitle(cancelTitle);
	cancel->setTitleFont(font);
	cancel->setTitleColor(Color::white());
	cancel->addTouchUpInsideAction([this](Button&) {
		if (onCancel)
			onCancel();
	});
	addSubview(cancel);
	setSearchText("");
}

void SelectProfileView::setSearchText(std::string text)
{
	search = std::move(text);
	field->setText(search.empty() ? searchPlaceholder : search);
	field->setTextColor(search.empty() ? Color::systemGray() : Color::white());
	rebuildRows();
}

std::vector<GamepadButtonLayoutProfile> SelectProfileView::filteredProfiles() const
{
	std::vector<GamepadButtonLayoutProfile> shown;
	for (const GamepadButtonLayoutProfile& profile : stored)
		if (search.empty() || ContainsIgnoringCase(profile.name, search))
			shown.push_back(profile);
	const auto first = std::find_if(shown.begin(), shown.end(),
		[](const GamepadButtonLayoutProfile& profile) { return profile.name == DefaultProfileName; });
	if (first != shown.end())
		std::rotate(shown.begin(), first, first + 1);
	return shown;
}

void SelectProfileView::rebuildRows()
{
	for (const std::shared_ptr<Button>& row : rowButtons)
		row->removeFromSuperview();
	rowButtons.clear();
	const Font font = Font::named(ScreenFontName, fontSize);
	for (const GamepadButtonLayoutProfile& profile : filteredProfiles())
	{
		auto row = std::make_shared<Button>();
		row->setTitle(profile.name);
		row->setTitleFont(font);
		row->setTitleColor(profile.name == DefaultProfileName ? SystemBlueColor : SystemCyanColor);
		row->addTouchUpInsideAction([this, profile](Button&) {
			if (onSelect)
				onSelect(profile);
		});
		addSubview(row);
		rowButtons.push_back(std::move(row));
	}
	setNeedsLayout();
}

std::vector<SelectProfileView::SwipeAction> SelectProfileView::swipeActions(const std::string& name)
{
	if (name == DefaultProfileName)
		return {};
	const auto shown = filteredProfiles();
	const auto found = std::find_if(
		shown.begin(), shown.end(), [&](const GamepadButtonLayoutProfile& profile) { return profile.name == name; });
	if (found == shown.end())
		return {};
	return {{deleteSymbol, true, [this, profile = *found] { deleteProfileRow(profile); }}};
}

bool SelectProfileView::fullSwipe(const std::string& name)
{
	const std::vector<SwipeAction> actions = swipeActions(name);
	if (actions.empty())
		return false;
	actions.front().handler();
	return true;
}

void SelectProfileView::deleteProfileRow(const GamepadButtonLayoutProfile& profile)
{
	GamepadButtonProfileManager manager = ManagerOf(store);
	GamepadButtonProfileManager::ProfilesByName byName = manager.loadProfilesByName();
	byName.erase(profile.name);
	manager.saveProfiles(byName);
	stored = manager.allProfiles();
	rebuildRows();
}

void SelectProfileView::layoutSubviews()
{
	// A navigation bar with the title and Cancel, the search field, then the
	// rows.
	const Rect area = bounds();
	const double barHeight = 44;
	const Size cancelSize = TextSize(cancelTitle, cancel->titleFont());
	cancel->setFrame(Rect(area.maxX() - 16 - cancelSize.width, (barHeight - cancelSize.height) / 2, cancelSize.width,
		cancelSize.height));
	title->setFrame(Rect(area.minX(), 0, area.width(), barHeight));
	field->setFrame(Rect(area.minX() + 16, barHeight + 8, std::max(0.0, area.width() - 32), 36));
	double y = field->frame().maxY() + 8;
	for (const std::shared_ptr<Button>& row : rowButtons)
	{
		row->setFrame(Rect(area.minX() + 16, y, std::max(0.0, area.width() - 32), rowHeight));
		y += rowHeight;
	}
}
