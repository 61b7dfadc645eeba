#include "launcher/control_options.h"

namespace
{
float AimSensitivity = 1.0f;
}

float ControlOptionsViewModel::aimSensitivity()
{
	return AimSensitivity;
}

void ControlOptionsViewModel::setAimSensitivity(float value)
{
	AimSensitivity = value;
}
