#include "views/touch.h"

#include "views/view.h"

Point Touch::locationIn(const View* view) const
{
	return view != nullptr ? view->convertFrom(location, nullptr) : location;
}

Point Touch::previousLocationIn(const View* view) const
{
	return view != nullptr ? view->convertFrom(previousLocation, nullptr) : previousLocation;
}
