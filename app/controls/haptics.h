#pragma once
// The short tap of the device's motor that the touch controls give when a
// button is pressed or the D-pad changes cell.

#include <memory>

class ImpactFeedbackGenerator
{
public:
	virtual ~ImpactFeedbackGenerator() = default;

	virtual void impactOccurred() = 0;
};

// The device's light tap. A Linux machine has no motor to tap with, so here
// it does nothing.
std::unique_ptr<ImpactFeedbackGenerator> MakeLightImpactFeedbackGenerator();

// The device's medium tap; nothing here either.
std::unique_ptr<ImpactFeedbackGenerator> MakeMediumImpactFeedbackGenerator();
