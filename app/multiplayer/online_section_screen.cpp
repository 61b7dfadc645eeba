#include "multiplayer/online_section_screen.h"

#include "shared/colored_text.h"

OnlineSectionContent DescribeOnlineSection(const OnlineMultiplayerSection& section,
	const std::vector<std::unique_ptr<RegistryGameRow>>& rows)
{
	OnlineSectionContent shown;
	shown.header = section.header();
	shown.statusColor = ColorFor(
		shown.header.color == StatusColor::green ? ColoredAttribute::Value::green : ColoredAttribute::Value::red);
	shown.available = section.onlineAvailable();
	if (!shown.available)
	{
		shown.unavailableText = ScreenText{OnlineMultiplayerSection::UnavailableText, std::nullopt, std::nullopt};
		return shown;
	}
	shown.explanation = {OnlineMultiplayerSection::ExplanationText, ColorFor(ColoredAttribute::Value::orange), statusviews::dosFont(16)};
	shown.privacyLink = {OnlineSectionContent::privacyLinkText, std::nullopt, std::nullopt};
	shown.appStoreButton = {Image::systemSymbol("arrow.down.app"),
		{OnlineSectionContent::appStoreText, Color::white(), std::nullopt}, ColorFor(ColoredAttribute::Value::green)};
	shown.downloadButton = {Image::systemSymbol("arrow.down.circle"),
		{OnlineSectionContent::downloadText, Color::white(), std::nullopt}, ColorFor(ColoredAttribute::Value::blue)};
	if (const auto& error = section.wireGuardConfigError.get())
		shown.error = ScreenText{*error, ColorFor(ColoredAttribute::Value::red), Font::system(12)};
	shown.savedConfiguration = section.sharedConfigurationPath.get();
	shown.gamesHeading = {OnlineSectionContent::gamesHeadingText, ColorFor(ColoredAttribute::Value::orange), std::nullopt};
	if (section.listArea() != OnlineMultiplayerSection::ListArea::games)
	{
		shown.listText = ScreenText{section.listAreaText(), ColorFor(ColoredAttribute::Value::gray), statusviews::dosFont(16)};
		return shown;
	}
	for (const auto& row : rows)
		shown.games.push_back(row->content());
	return shown;
}
