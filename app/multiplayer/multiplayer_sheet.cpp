#include "multiplayer/multiplayer_sheet.h"

MultiplayerSheetView::MultiplayerSheetView(LauncherViewModel& viewModel, std::function<void()> dismiss)
	: viewModel(viewModel), dismiss(std::move(dismiss))
{
}

void MultiplayerSheetView::confirm(std::optional<MultiplayerConfig> choice)
{
	viewModel.multiplayerConfig.set(std::move(choice));
	if (dismiss)
		dismiss();
}
