#pragma once
// The factory-default set of on-screen controls: eight buttons and the
// D-pad, placed against the container's edges and against each other. The
// tree has no constraint solver, so the placement is a rule turned into
// frames from the container's size and the controls' own sizes, applied when
// the controls are made and again at every layout pass of the container
// while they are laid out by constraints.

#include <memory>
#include <span>
#include <vector>

#include "views/view.h"

class GamepadButtonDelegate;
class DPadDelegate;

// The controls' values in creation order: A, B, RT, Y, R, LT, RT, the
// D-pad and L; X is not among them.
inline constexpr int64_t DefaultControlValues[] = {0, 1, 7, 3, 5, 6, 7, 12, 4};

// Adds the nine controls after the container's subviews, each with its
// value as its tag and the delegates given (none leaves them without one),
// and places them. Prints "Creating default control positions..." first.
// The controls are returned in creation order.
std::vector<std::shared_ptr<View>> createDefaultControls(View& container,
	std::weak_ptr<GamepadButtonDelegate> buttonDelegate = {}, std::weak_ptr<DPadDelegate> dPadDelegate = {});

// Places the nine controls of createDefaultControls, in creation order, for
// a container of the size given; each keeps its own size.
void placeDefaultControls(Size container, std::span<const std::shared_ptr<View>> controls);
