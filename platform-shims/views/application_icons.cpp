#include "views/application_icons.h"

namespace
{

DesktopApplicationIcons DesktopIcons;
ApplicationIcons* SharedIcons = &DesktopIcons;

}

void DesktopApplicationIcons::setAlternateIconName(std::optional<std::string>, Completion completion)
{
	if (completion)
		completion(std::string("Alternate icons are not supported."));
}

ApplicationIcons& ApplicationIcons::shared()
{
	return *SharedIcons;
}

ApplicationIcons* ApplicationIcons::replaceShared(ApplicationIcons* icons)
{
	ApplicationIcons* previous = SharedIcons;
	SharedIcons = icons != nullptr ? icons : &DesktopIcons;
	return previous;
}
