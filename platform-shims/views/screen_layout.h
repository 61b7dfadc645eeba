#pragma once
// Where the displayed interface lies on the device's screen: the top-left
// corner of the interface as the user sees it, converted into the screen's
// fixed coordinate space (the device held upright in portrait, its top edge
// up). Only the x of that point is asked for.
//
// A desktop window has no device around it to turn, so the desktop layout
// has no such point to give.

#include <optional>

#include "views/geometry.h"

class ScreenLayout
{
public:
	virtual ~ScreenLayout() = default;

	// The x of the interface's (0, 0) in the fixed space of the first
	// window's screen; nothing when there is no connected window scene or no
	// window.
	virtual std::optional<double> interfaceOriginXInFixedSpace() const = 0;

	// The process's layout: the desktop's until replaced; a null pointer
	// puts the desktop's back. Gives the one it replaces.
	static const ScreenLayout& current();
	static const ScreenLayout* replaceCurrent(const ScreenLayout* layout);
};

class DesktopScreenLayout final : public ScreenLayout
{
public:
	std::optional<double> interfaceOriginXInFixedSpace() const override { return std::nullopt; }
};
