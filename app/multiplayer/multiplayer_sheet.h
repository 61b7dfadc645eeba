#pragma once
// The sheet in which the user hosts or joins a network game. It shows
// nothing of its own yet; confirming a choice writes it into the launcher's
// view model, where the multiplayer button and the engine command line read
// it, and closes the sheet.

#include <functional>
#include <optional>

#include "launcher/launcher_view_model.h"
#include "launcher/multiplayer_config.h"

class MultiplayerSheetView
{
public:
	// dismiss closes the sheet it is shown in.
	MultiplayerSheetView(LauncherViewModel& viewModel, std::function<void()> dismiss);

	// Writes the choice (nothing: no network game) and closes the sheet.
	void confirm(std::optional<MultiplayerConfig> choice);

private:
	LauncherViewModel& viewModel;
	std::function<void()> dismiss;
};
