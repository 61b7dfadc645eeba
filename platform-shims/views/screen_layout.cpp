#include "views/screen_layout.h"

namespace
{

const DesktopScreenLayout DesktopLayout;
const ScreenLayout* CurrentLayout = &DesktopLayout;

}

const ScreenLayout& ScreenLayout::current()
{
	return *CurrentLayout;
}

const ScreenLayout* ScreenLayout::replaceCurrent(const ScreenLayout* layout)
{
	const ScreenLayout* previous = CurrentLayout;
	CurrentLayout = layout != nullptr ? layout : &DesktopLayout;
	return previous;
}
