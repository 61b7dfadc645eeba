#include "launcher/screens/launcher_view.h"

#include <filesystem>
#include <utility>

#include "launcher/screens/screen_appearance.h"

#ifndef MIREL_COMMUNITY_CHAT_ADDRESS
#define MIREL_COMMUNITY_CHAT_ADDRESS ""
#endif

namespace
{

LaunchConfigSortOrder StoredSortOrder(const UserDefaults& defaults)
{
	const std::string stored = defaults.string(LaunchConfigSortOrderKey).value_or("Recent");
	return stored == "ABC" ? LaunchConfigSortOrder::alphabetical : LaunchConfigSortOrder::recent;
}

}

const char* LauncherView::communityChatAddress()
{
	return MIREL_COMMUNITY_CHAT_ADDRESS;
}

std::vector<std::string> LauncherView::hintTexts()
{
	// append, not +: GCC 12 at -O2 takes +'s copy of a temporary string for
	// a write past its end (-Warray-bounds).
	return {
		"^[Right-click a configuration to edit or delete it.](colored: 'yellow')",
		std::string("Questions? Chat with the community on [Discord](").append(communityChatAddress()).append(")!"),
		"^[Thank you](colored: 'green') ^[for your support](colored: 'white') ❤️",
	};
}

LauncherView::LauncherView(LauncherViewModel& viewModel, UserDefaults& defaults, RunLoop& loop)
	: viewModel(viewModel), defaults(defaults), loop(loop), sortOrder(StoredSortOrder(defaults)),
	  chain(PresentationKey::defaultValue()), hints(hintTexts()),
	  configs(viewModel, Binding<bool>::to(toastShown), Binding<LaunchConfigSortOrder>::to(sortOrder),
		  PresentationKey::defaultValue(), HighlightManager::shared(), defaults, loop),
	  fadingText(hints, loop),
	  whatsNew(viewModel.paths(), [this]() { whatsNewShown = false; }, {}, defaults),
	  self(std::make_shared<LauncherView*>(this))
{
	ScreenAppearance::shared().segmentedControlTitleFont = screen::launcherFont(20);
	sheetWatch = sheet.sink([this](const std::optional<ActiveSheet>&) { sheetChanged = true; });
	toastWatch = toastShown.sink([this](const bool& shown) { toastChanged(shown); });
}

LauncherView::~LauncherView() = default;

void LauncherView::appear()
{
	viewModel.loadFiles();
	if (defaults.string(WhatsNewView::viewedKey) == ReleaseVersion())
	{
		whatsNewShown = false;
	}
	else
	{
		std::error_code failure;
		whatsNewShown = std::filesystem::exists(viewModel.paths().bundle + "/whats-new.md", failure);
		if (whatsNewShown)
			whatsNew.appear();
	}
	if (!appeared)
	{
		appeared = true;
		// Once per screen: each start adds a timer of its own.
		fadingText.appear();
		gradientAnimated = !gradientAnimated;
	}
}

PresentationChain::SheetBinding LauncherView::sheetBinding()
{
	return PresentationChain::SheetBinding::to(sheet);
}

std::optional<LauncherView::SheetContent> LauncherView::presentedSheet()
{
	if (sheetChanged || presented.kind != sheet.get())
	{
		sheetChanged = false;
		presented = Presented{};
		presented.kind = sheet.get();
		auto close = [this]() { sheet.set(std::nullopt); };
		if (presented.kind == ActiveSheet::addLauncherConfig)
			presented.editor = std::make_unique<CreateLaunchConfigView>(
				viewModel, false, chain.extended(sheetBinding()), close, defaults, loop);
		else if (presented.kind == ActiveSheet::showHelp)
			presented.help = std::make_unique<HelpSheetView>(viewModel.paths(), close);
		else if (presented.kind == ActiveSheet::settings)
			presented.settings = std::make_unique<ControlOptionsView>(viewModel, close);
	}
	if (!presented.kind)
		return std::nullopt;
	if (presented.editor)
		return SheetContent(presented.editor.get());
	if (presented.help)
		return SheetContent(presented.help.get());
	if (presented.settings)
		return SheetContent(presented.settings.get());
	return SheetContent(std::monostate{});
}

void LauncherView::toastChanged(bool shown)
{
	if (!shown)
		return;
	const uint64_t number = ++toastNumber;
	std::weak_ptr<LauncherView*> owner = self;
	loop.postAfter(toastDuration, [owner, number]() {
		if (auto view = owner.lock())
		{
			if ((*view)->toastNumber == number)
				(*view)->toastShown.set(false);
		}
	});
}

LauncherView::Content LauncherView::content() const
{
	Content shown;
	shown.title = {titleText, screen::red(), screen::launcherFont(largeTitleSize)};
	shown.plusButton = {plusSymbol, screen::yellow(), screen::launcherFont(28)};
	shown.gearButton = {gearSymbol, screen::yellow(), std::nullopt};
	shown.helpButton = {helpLabel, screen::yellow(), screen::launcherFont(20)};
	shown.buttonContent = screen::yellow();
	shown.defaultFont = screen::launcherFont(20);
	Color from = screen::red();
	from.alpha = 0.2;
	Color to = screen::orange();
	to.alpha = 0.2;
	shown.gradientFrom = from;
	shown.gradientTo = to;
	if (appeared)
	{
		BasicAnimation swing;
		swing.keyPath = "hueRotation";
		swing.fromValue = 0;
		swing.toValue = gradientHueRotation;
		swing.duration = gradientDuration;
		swing.autoreverses = true;
		swing.repeatCount = BasicAnimation::repeatForever;
		shown.hueAnimation = swing;
	}
	if (whatsNewShown)
		shown.whatsNew = whatsNew.panel();
	if (toastShown.get())
		shown.toast = Toast{Image::systemSymbol(toastSymbol), screen::green(), {toastTitle, screen::gray(), screen::launcherFont(16)}};
	shown.sheetShown = sheet.get().has_value();
	return shown;
}
