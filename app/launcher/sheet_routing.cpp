#include "launcher/sheet_routing.h"

PresentationChain PresentationChain::extended(SheetBinding presenterSheet) const
{
	PresentationChain chain = *this;
	chain.bindings.push_back(std::move(presenterSheet));
	return chain;
}

void PresentationChain::closeAll() const
{
	for (const SheetBinding& binding : bindings)
		binding.set(std::nullopt);
}

const PresentationChain& PresentationKey::defaultValue()
{
	static const PresentationChain empty;
	return empty;
}

HighlightManager& HighlightManager::shared()
{
	// Never released: screens may read it until the process ends.
	static HighlightManager* const instance = new HighlightManager();
	return *instance;
}

std::string_view RawValue(LaunchConfigSortOrder order)
{
	return order == LaunchConfigSortOrder::recent ? "Recent" : "ABC";
}

std::optional<LaunchConfigSortOrder> LaunchConfigSortOrderFromRawValue(std::string_view text)
{
	for (LaunchConfigSortOrder order : AllLaunchConfigSortOrders)
	{
		if (RawValue(order) == text)
			return order;
	}
	return std::nullopt;
}
