#include "ui/option_values.h"

FOptionMap OptionValues;

void M_ClearOptionValues()
{
	for (auto& pair : OptionValues)
	{
		delete pair.Value;
	}
	OptionValues.Clear();
}
