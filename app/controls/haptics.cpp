#include "controls/haptics.h"

namespace
{

class NoMotor final : public ImpactFeedbackGenerator
{
public:
	void impactOccurred() override {}
};

}

std::unique_ptr<ImpactFeedbackGenerator> MakeLightImpactFeedbackGenerator()
{
	return std::make_unique<NoMotor>();
}

std::unique_ptr<ImpactFeedbackGenerator> MakeMediumImpactFeedbackGenerator()
{
	return std::make_unique<NoMotor>();
}
