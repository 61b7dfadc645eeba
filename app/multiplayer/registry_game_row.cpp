#include "multiplayer/registry_game_row.h"

#include "shared/launch_check.h"

namespace
{

std::string_view Trimmed(std::string_view text)
{
	constexpr std::string_view blanks = " \t\n\r\v\f";
	const size_t first = text.find_first_not_of(blanks);
	if (first == std::string_view::npos)
		return {};
	return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

template <typename Take>
std::vector<std::string> SplitAtCommas(std::string_view text, Take take)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= text.size())
	{
		size_t end = text.find(',', start);
		if (end == std::string_view::npos)
			end = text.size();
		const std::string_view part = take(text.substr(start, end - start));
		if (!part.empty())
			parts.emplace_back(part);
		start = end + 1;
	}
	return parts;
}

std::optional<std::string> Metadata(const RegisteredGame& game, const char* key)
{
	const auto found = game.metadata.find(key);
	if (found == game.metadata.end())
		return std::nullopt;
	return found->second;
}

}

std::vector<std::string> parseModList(std::optional<std::string_view> mods)
{
	if (!mods)
		return {};
	return SplitAtCommas(*mods, Trimmed);
}

std::vector<std::string> ShownModList(std::string_view mods)
{
	return SplitAtCommas(mods, [](std::string_view part) { return part; });
}

std::optional<std::string> RegistryJoinRefusal(const RegisteredGame& game)
{
	if (auto refused = CheckJoinHost(game.ip_address))
		return refused;
	return CheckJoinPort(game.port);
}

bool RegistryGameRow::isShown(const RegisteredGame& game)
{
	return game.metadata.count("iwad") != 0 && game.metadata.count("iwadFilename") != 0;
}

RegistryGameRow::RegistryGameRow(RegisteredGame game, Join join)
	: registered(std::move(game)),
	  joinButton(registered.game_id, [this, join = std::move(join)]() { join(registered, checkedMods); }),
	  indicator(registered.game_id)
{
	const std::optional<std::string> mods = Metadata(registered, "mods");
	checkedMods = parseModList(mods);
	if (checkedMods.empty())
		return;
	for (const std::string& shown : ShownModList(*mods))
		items.push_back(std::make_unique<ModListItem>(shown, std::string(Trimmed(shown)), registered.game_id));
}

void RegistryGameRow::appear(ModFileChecker& checker)
{
	checker.checkGameFiles(registered.game_id, Metadata(registered, "iwadFilename").value_or(""), checkedMods);
	joinButton.appear(checker);
	indicator.appear(checker);
	// A list that long is never joined; its names are not looked up.
	const bool tooMany = checkedMods.size() > ModFileChecker::LargestModCount;
	for (const auto& item : items)
	{
		if (tooMany)
			item->markMissing();
		else
			item->appear(checker);
	}
}

void RegistryGameRow::disappear()
{
	joinButton.disappear();
	indicator.disappear();
}

RegistryGameRow::Content RegistryGameRow::content() const
{
	Content shown;
	shown.title = ColoredText::make("^[%@](colored: 'red')", {Metadata(registered, "iwad").value_or("")});
	shown.title.font = statusviews::dosFont(20);
	shown.hostName = {registered.host_name, std::nullopt, statusviews::dosFont(16)};
	shown.address = {registered.ip_address + ":" + std::to_string(registered.port),
		ColorFor(ColoredAttribute::Value::gray), statusviews::dosFont(16)};
	shown.joinButton = joinButton.content();
	if (const auto refused = RegistryJoinRefusal(registered))
		shown.joinRefusal = ScreenText{"Cannot join: " + *refused, ColorFor(ColoredAttribute::Value::red),
			statusviews::dosFont(16)};
	shown.status = indicator.content();
	if (!checkedMods.empty())
	{
		shown.modsHeading = ScreenText{modsHeading, ColorFor(ColoredAttribute::Value::yellow), Font::system(17)};
		for (const auto& item : items)
			shown.mods.push_back(item->content());
	}
	return shown;
}
