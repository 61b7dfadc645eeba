#pragma once
// What the launcher screens share to open and close their sheets: the sheet
// selector, the chain of sheets open on the way to a screen, the holder of
// the saved configuration to highlight, and the saved-configurations list's
// sort order.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runloop/binding.h"
#include "runloop/observable.h"

// The modal sheets a screen presents; which content a case stands for is the
// presenter's choice. Setting a presenter's value to another case replaces
// its sheet; setting it to nothing closes it.
enum class ActiveSheet
{
	addLauncherConfig,
	showHelp,
	saveLaunchConfig,
	multiplayer,
	settings,
};

// The sheets open on the way to a screen, outermost first: a binding to each
// presenter's sheet state. A screen hands a sheet it presents its own chain
// extended by its own state; the root screen's chain is empty.
class PresentationChain
{
public:
	using SheetBinding = Binding<std::optional<ActiveSheet>>;

	PresentationChain() = default;

	// The chain a sheet opened by the holder of presenterSheet receives.
	PresentationChain extended(SheetBinding presenterSheet) const;
	// Closes every sheet of the chain at once, first to last.
	void closeAll() const;

	size_t size() const { return bindings.size(); }
	const SheetBinding& operator[](size_t index) const { return bindings[index]; }

private:
	std::vector<SheetBinding> bindings;
};

// The environment value that carries the chain down to presented sheets.
struct PresentationKey
{
	// Where no outer screen has set one: the empty chain, made once.
	static const PresentationChain& defaultValue();
};

// The name of the saved configuration whose row the list should light up.
// One for the process, made on first use.
class HighlightManager
{
public:
	static HighlightManager& shared();

	Observable<std::optional<std::string>> nameToHighlight;

private:
	HighlightManager() = default;
};

// The saved-configurations list's order, stored under
// "lastLaunchConfigSortOrder" as its raw value.
enum class LaunchConfigSortOrder
{
	recent,
	alphabetical,
};

inline constexpr const char* LaunchConfigSortOrderKey = "lastLaunchConfigSortOrder";

inline constexpr std::array<LaunchConfigSortOrder, 2> AllLaunchConfigSortOrders = {
	LaunchConfigSortOrder::recent, LaunchConfigSortOrder::alphabetical};

// "Recent" and "ABC", also the sort picker's labels.
std::string_view RawValue(LaunchConfigSortOrder order);
// Exactly "Recent" or "ABC"; nothing for any other text.
std::optional<LaunchConfigSortOrder> LaunchConfigSortOrderFromRawValue(std::string_view text);
