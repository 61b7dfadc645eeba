#pragma once
// Two small views of the launcher's main screen: the what's-new panel with
// the bundle's release notes and "Close", which records the release as
// seen; and the hint line at the screen's foot, which every 5 seconds fades
// its text out, moves to the next and fades in again.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "defaults/user_defaults.h"
#include "runloop/run_loop.h"
#include "shared/colored_text.h"
#include "shared/launcher_paths.h"
#include "views/appearance.h"
#include "views/geometry.h"

// The program's own version, which the release notes describe: their "%@"
// stands for it, and closing them records it as seen.
std::string ReleaseVersion();

class WhatsNewView
{
public:
	static constexpr const char* viewedKey = "whats-new-viewed";
	static constexpr const char* closeLabel = "Close";
	// The frame the main screen lays the panel in.
	static constexpr Size frame{600, 330};

	// What the panel shows.
	struct Panel
	{
		ColoredText text;
		Color defaultTextColor = Color::systemGray();
		double lineSpacing = 4;
		std::string closeLabel = WhatsNewView::closeLabel;
		Font closeFont = Font::named("PerfectDOSVGA437", 28);
		Color closeColor = Color::white();
		Color outlineColor = ColorFor(ColoredAttribute::Value::red);
		double outlineWidth = 2;
		double outlineCornerRadius = 15;
		Color background = Color::black();
	};

	WhatsNewView(LauncherPaths paths, std::function<void()> closeClosure = {}, std::string content = {},
		UserDefaults& defaults = UserDefaults::standard(), const LocalizationTable& table = LocalizationTable::identity());

	// The panel comes on screen: the release notes, unless the store holds a
	// true marker or the file is missing, unreadable or not UTF-8.
	void appear();
	void pressClose();

	const std::string& content() const { return text; }
	Panel panel() const;

private:
	LauncherPaths folders;
	std::function<void()> closeClosure;
	std::string text;
	UserDefaults& defaults;
	const LocalizationTable& table;
};

// The rotating hints. Runs on the run loop it is given (the main one), whose
// clock the fades are timed by.
class FadingTextView
{
public:
	static constexpr TimeInterval interval = 5.0;
	static constexpr TimeInterval fadeDuration = 0.5;
	// Every line of the text is centred.
	static constexpr TextAlignment alignment = TextAlignment::center;

	// The opacity's ease-in-out change under way, as drawn.
	struct Fade
	{
		double from = 1;
		double to = 1;
		Clock::TimePoint start{};
		TimeInterval duration = 0;

		double valueAt(Clock::TimePoint now) const;
	};

	// texts must hold at least one text; an empty list shows an empty line.
	explicit FadingTextView(std::vector<std::string> texts, RunLoop& loop = RunLoop::main(),
		const LocalizationTable& table = LocalizationTable::identity());
	~FadingTextView();
	FadingTextView(const FadingTextView&) = delete;
	FadingTextView& operator=(const FadingTextView&) = delete;

	// The view comes on screen: starts the repeating timer.
	void appear();

	size_t currentIndex() const { return state->currentIndex; }
	// The opacity the view is set to (the end of a fade under way).
	double opacity() const { return state->opacity; }
	// The opacity drawn now, part way through a fade.
	double presentedOpacity() const;
	const Fade& fade() const { return state->fade; }
	// The current text, its lines centred, drawn at presentedOpacity.
	ColoredText text() const;

private:
	struct State
	{
		std::vector<std::string> texts;
		size_t currentIndex = 0;
		double opacity = 1.0;
		Fade fade;
		RunLoop* loop;

		void animateOpacity(double to);
		void tick(const std::shared_ptr<State>& self);
	};

	std::shared_ptr<State> state;
	const LocalizationTable& table;
	std::vector<std::shared_ptr<Timer>> timers;
};
