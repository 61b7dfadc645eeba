#pragma once
// What the registry game row shows of the file check, as descriptions for
// the drawing: the dot beside each add-on, the game's overall state, and the
// Join button, which shows and may be pressed only while the game is
// available. Each follows the checker's published state for its game from
// the moment it comes on screen until it goes. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "multiplayer/mod_file_checker.h"
#include "runloop/cancellable.h"
#include "shared/screen_text.h"

namespace statusviews
{
// The caption font of the state texts.
Font caption();
// "PerfectDOSVGA437" at the size.
Font dosFont(double pointSize);
}

// The dot laid 6 points after its content, centred vertically: a spinner of
// 12 points while unknown, else a green or red circle of 10.
struct StatusDotModifier
{
	enum class Dot
	{
		spinner,
		green,
		red,
	};

	std::optional<bool> exists;

	static constexpr double spacing = 6;
	Dot dot() const;
	double size() const { return exists ? 10 : 12; }
};

class ModListItem
{
public:
	struct Content
	{
		ScreenText name;
		StatusDotModifier dot;
	};

	// modName is shown as written; checkName is the name looked up (the
	// host's name without the blanks around it).
	ModListItem(std::string modName, std::string checkName, std::optional<std::string> gameId);

	// Starts the check; its answer arrives on the main run loop.
	void appear(ModFileChecker& checker);
	// Shown missing without any check (a list too long to be joined).
	void markMissing() { state->exists = false; }

	const std::string& modName() const { return shownName; }
	std::optional<bool> exists() const { return state->exists; }
	Content content() const;

private:
	struct State
	{
		std::optional<bool> exists;
	};

	std::string shownName;
	std::string checkName;
	std::optional<std::string> gameId;
	// The check's completion holds it weakly: an item gone meanwhile is not
	// told.
	std::shared_ptr<State> state = std::make_shared<State>();
};

// The game's published state, followed from appear until the view goes.
class GameStatusFollower
{
public:
	explicit GameStatusFollower(std::string gameId) : id(std::move(gameId)) {}
	// The subscription points at this object.
	GameStatusFollower(const GameStatusFollower&) = delete;
	GameStatusFollower& operator=(const GameStatusFollower&) = delete;
	void appear(ModFileChecker& checker);
	void disappear() { subscription.cancel(); }

	const std::string& gameId() const { return id; }
	std::optional<bool> status() const { return current; }

private:
	std::string id;
	std::optional<bool> current;
	Cancellable subscription;
};

class GameStatusIndicator : public GameStatusFollower
{
public:
	static constexpr const char* checkingText = "Checking files...";
	static constexpr const char* availableText = "All files available";
	static constexpr const char* missingText = "Missing files";

	struct Content
	{
		StatusDotModifier::Dot dot;
		double dotSize;
		ScreenText text;
	};

	using GameStatusFollower::GameStatusFollower;
	Content content() const;
};

class JoinGameButton : public GameStatusFollower
{
public:
	static constexpr const char* label = "Join Game";

	struct Content
	{
		ScreenText label;
		Color background;
		// 0 hides the button but keeps its place.
		double opacity;
		bool enabled;
	};

	JoinGameButton(std::string gameId, std::function<void()> onJoinGame)
		: GameStatusFollower(std::move(gameId)), onJoinGame(std::move(onJoinGame))
	{
	}

	bool enabled() const { return status() == true; }
	Content content() const;
	// Runs the join only while the button is enabled.
	void press();

private:
	std::function<void()> onJoinGame;
};
