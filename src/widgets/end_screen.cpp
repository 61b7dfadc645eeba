#include "widgets/end_screen.h"

#include "utility/engine_errors.h"

void ST_Endoom()
{
	throw CExitEvent(0);
}
