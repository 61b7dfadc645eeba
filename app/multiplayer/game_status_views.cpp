#include "multiplayer/game_status_views.h"

#include "shared/colored_text.h"

namespace statusviews
{

Font caption()
{
	return Font::system(12);
}

Font dosFont(double pointSize)
{
	return Font::named(ColoredText::defaultFontName, pointSize);
}

}

StatusDotModifier::Dot StatusDotModifier::dot() const
{
	if (!exists)
		return Dot::spinner;
	return *exists ? Dot::green : Dot::red;
}

ModListItem::ModListItem(std::string modName, std::string checkName, std::optional<std::string> gameId)
	: shownName(std::move(modName)), checkName(std::move(checkName)), gameId(std::move(gameId))
{
}

void ModListItem::appear(ModFileChecker& checker)
{
	std::weak_ptr<State> weak = state;
	checker.checkModExists(checkName, gameId, false, [weak](bool exists) {
		if (auto held = weak.lock())
			held->exists = exists;
	});
}

ModListItem::Content ModListItem::content() const
{
	return {{shownName, ColorFor(ColoredAttribute::Value::cyan), statusviews::dosFont(16)}, {state->exists}};
}

void GameStatusFollower::appear(ModFileChecker& checker)
{
	current = checker.gameStatus(id);
	subscription = checker.gameStatusPublisher.sink([this](const GameStatusChange& change) {
		if (change.gameId == id)
			current = change.available;
	});
}

GameStatusIndicator::Content GameStatusIndicator::content() const
{
	const StatusDotModifier dot{status()};
	Content shown{dot.dot(), dot.size(), {}};
	if (!status())
		shown.text = {checkingText, ColorFor(ColoredAttribute::Value::gray), statusviews::caption()};
	else if (*status())
		shown.text = {availableText, ColorFor(ColoredAttribute::Value::green), statusviews::caption()};
	else
		shown.text = {missingText, ColorFor(ColoredAttribute::Value::red), statusviews::caption()};
	return shown;
}

JoinGameButton::Content JoinGameButton::content() const
{
	return {{label, Color::white(), statusviews::dosFont(20)}, ColorFor(ColoredAttribute::Value::blue),
		enabled() ? 1.0 : 0.0, enabled()};
}

void JoinGameButton::press()
{
	if (enabled() && onJoinGame)
		onJoinGame();
}
