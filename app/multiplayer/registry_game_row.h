#pragma once
// One game of the registry's list as the online section shows it: the host's
// base game, name and address, the Join button over the state of the file
// check, and the add-ons the host announced, each with its own check. The
// row starts the checks when it comes on screen. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiplayer/game_status_views.h"
#include "multiplayer/mod_file_checker.h"
#include "multiplayer/registered_game.h"
#include "shared/colored_text.h"
#include "shared/screen_text.h"

// The add-on names the check and the join use: the parts between commas
// without the blanks and line breaks around them, empty ones dropped.
std::vector<std::string> parseModList(std::optional<std::string_view> mods);
// The add-on names as shown: the parts between commas as written, empty ones
// dropped.
std::vector<std::string> ShownModList(std::string_view mods);

// Why the game's address and port cannot be joined, or nothing.
std::optional<std::string> RegistryJoinRefusal(const RegisteredGame& game);

class RegistryGameRow
{
public:
	using Join = std::function<void(const RegisteredGame& game, const std::vector<std::string>& mods)>;

	static constexpr const char* modsHeading = "External Mods:";

	struct Content
	{
		// The host's base game in red; the title goes in as plain text.
		ColoredText title;
		ScreenText hostName;
		// Address and port, gray.
		ScreenText address;
		JoinGameButton::Content joinButton;
		// Why Join does nothing, when the address or port cannot be joined.
		std::optional<ScreenText> joinRefusal;
		GameStatusIndicator::Content status;
		// Only when the host announced add-ons.
		std::optional<ScreenText> modsHeading;
		std::vector<ModListItem::Content> mods;
	};

	// Only a game whose metadata names its base game both ways has a row.
	static bool isShown(const RegisteredGame& game);

	RegistryGameRow(RegisteredGame game, Join join);
	RegistryGameRow(const RegistryGameRow&) = delete;
	RegistryGameRow& operator=(const RegistryGameRow&) = delete;

	// Starts the check of the game's files and follows its state.
	void appear(ModFileChecker& checker);
	void disappear();

	const RegisteredGame& game() const { return registered; }
	const std::vector<std::string>& mods() const { return checkedMods; }
	bool joinEnabled() const { return joinButton.enabled(); }
	void pressJoin() { joinButton.press(); }
	Content content() const;

private:
	RegisteredGame registered;
	std::vector<std::string> checkedMods;
	JoinGameButton joinButton;
	GameStatusIndicator indicator;
	std::vector<std::unique_ptr<ModListItem>> items;
};
