#pragma once
// The help sheet the main screen opens with its "Help" button: the help
// file or the release notes of the bundle, a button to switch between them
// and "Done". The file is read anew each time the content is built, when the
// sheet shows and after each switch. Its "%@" stands for the game folder in
// the help and for the program's version in the release notes; the help
// also shows the folder's path as text to copy.

#include <functional>
#include <optional>
#include <string>

#include "shared/colored_text.h"
#include "shared/launcher_paths.h"
#include "views/appearance.h"

class HelpSheetView
{
public:
	enum class ViewMode
	{
		help,
		whatsNew,
	};

	static constexpr const char* errorText = "Error loading help file 😖";
	static constexpr const char* doneLabel = "Done";

	// What the sheet shows, top to bottom.
	struct Content
	{
		std::string title;
		std::string modeButtonLabel;
		std::string doneButtonLabel;
		ColoredText text;
		// The help's game folder (the Documents folder), to be copied.
		std::optional<std::string> folderPath;
		// The text's surroundings: the colour of uncoloured runs and the
		// extra space between lines, in points.
		Color defaultTextColor = Color::systemGray();
		double lineSpacing = 4;
	};

	// dismiss is the presenter's way of closing the sheet.
	HelpSheetView(LauncherPaths paths, std::function<void()> dismiss,
		const LocalizationTable& table = LocalizationTable::identity());

	ViewMode viewMode() const { return mode; }
	std::string title() const;
	std::string modeButtonLabel() const;
	// The file of the current mode, read now: empty when the bundle has none,
	// the error text when it cannot be read or is not UTF-8.
	std::string text() const;
	Content content() const;

	// The mode button: to the other file.
	void pressModeButton();
	void pressDone();

private:
	LauncherPaths folders;
	std::function<void()> dismiss;
	const LocalizationTable& table;
	ViewMode mode = ViewMode::help;
};
