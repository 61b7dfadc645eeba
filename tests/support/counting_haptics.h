#pragma once
// A haptic motor that counts its taps, for the tests of the touch controls.

#include "controls/haptics.h"

namespace testsupport
{

class CountingImpactFeedback final : public ImpactFeedbackGenerator
{
public:
	void impactOccurred() override { taps++; }

	int taps = 0;
};

}
