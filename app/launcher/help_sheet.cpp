#include "launcher/help_sheet.h"

#include "launcher/bundle_text.h"
#include "launcher/whats_new.h"

HelpSheetView::HelpSheetView(LauncherPaths paths, std::function<void()> dismiss, const LocalizationTable& table)
	: folders(std::move(paths)), dismiss(std::move(dismiss)), table(table)
{
}

std::string HelpSheetView::title() const
{
	return mode == ViewMode::help ? "Mirel" : "What's New";
}

std::string HelpSheetView::modeButtonLabel() const
{
	return mode == ViewMode::help ? "What's New?" : "Help";
}

std::string HelpSheetView::text() const
{
	const BundleText file = ReadBundleText(folders.bundle, mode == ViewMode::help ? "ios-help" : "whats-new", "md");
	switch (file.status)
	{
	case BundleText::Status::missing:
		return {};
	case BundleText::Status::unreadable:
		return errorText;
	case BundleText::Status::read:
		break;
	}
	return file.text;
}

HelpSheetView::Content HelpSheetView::content() const
{
	const bool help = mode == ViewMode::help;
	Content shown{title(), modeButtonLabel(), doneLabel,
		ColoredText::make(text(), {help ? folders.documents : ReleaseVersion()}, table), {}};
	if (help)
		shown.folderPath = folders.documents;
	return shown;
}

void HelpSheetView::pressModeButton()
{
	mode = mode == ViewMode::help ? ViewMode::whatsNew : ViewMode::help;
}

void HelpSheetView::pressDone()
{
	if (dismiss)
		dismiss();
}
