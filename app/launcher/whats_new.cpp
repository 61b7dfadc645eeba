#include "launcher/whats_new.h"

#include <cmath>

#include "launcher/bundle_text.h"
#include "utility/version.h"

std::string ReleaseVersion()
{
	return GetVersionString();
}

WhatsNewView::WhatsNewView(LauncherPaths paths, std::function<void()> closeClosure, std::string content,
	UserDefaults& defaults, const LocalizationTable& table)
	: folders(std::move(paths)), closeClosure(std::move(closeClosure)), text(std::move(content)), defaults(defaults),
	  table(table)
{
}

void WhatsNewView::appear()
{
	// Only a stored true counts: another release's marker is a text, and
	// reading it as true would leave the panel empty.
	if (defaults.boolean(viewedKey).value_or(false))
		return;
	BundleText file = ReadBundleText(folders.bundle, "whats-new", "md");
	if (file.status != BundleText::Status::read)
		return;
	text = std::move(file.text);
}

void WhatsNewView::pressClose()
{
	if (closeClosure)
		closeClosure();
	defaults.set(viewedKey, ReleaseVersion());
}

WhatsNewView::Panel WhatsNewView::panel() const
{
	Panel shown;
	shown.text = ColoredText::make(text, {ReleaseVersion()}, table);
	return shown;
}

double FadingTextView::Fade::valueAt(Clock::TimePoint now) const
{
	if (duration <= 0 || now >= start + ToDuration(duration))
		return to;
	if (now <= start)
		return from;
	const double t = ToSeconds(now - start) / duration;
	// The ease-in-out curve: slow at both ends.
	const double eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
	return from + (to - from) * eased;
}

FadingTextView::FadingTextView(std::vector<std::string> texts, RunLoop& loop, const LocalizationTable& table)
	: state(std::make_shared<State>()), table(table)
{
	state->texts = std::move(texts);
	state->loop = &loop;
	state->fade.start = loop.clock().now();
}

FadingTextView::~FadingTextView()
{
	// The timers would otherwise go on for the rest of the process with
	// nothing to show.
	for (const auto& timer : timers)
		timer->invalidate();
}

void FadingTextView::State::animateOpacity(double to)
{
	fade = {fade.valueAt(loop->clock().now()), to, loop->clock().now(), fadeDuration};
	opacity = to;
}

void FadingTextView::State::tick(const std::shared_ptr<State>& self)
{
	animateOpacity(0);
	std::weak_ptr<State> weak = self;
	loop->postAfter(fadeDuration, [weak]() {
		const auto held = weak.lock();
		if (held == nullptr)
			return;
		if (!held->texts.empty())
			held->currentIndex = (held->currentIndex + 1) % held->texts.size();
		held->animateOpacity(1);
	});
}

void FadingTextView::appear()
{
	std::weak_ptr<State> weak = state;
	timers.push_back(state->loop->scheduleTimer(interval, true, [weak](Timer&) {
		if (const auto held = weak.lock())
			held->tick(held);
	}));
}

double FadingTextView::presentedOpacity() const
{
	return state->fade.valueAt(state->loop->clock().now());
}

ColoredText FadingTextView::text() const
{
	if (state->texts.empty())
		return {};
	return ColoredText::make(state->texts[state->currentIndex], table);
}
