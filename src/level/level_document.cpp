#include "level/level_document.h"

#include "utility/engine_errors.h"

void ThrowDifferentLevel()
{
	I_Error("Savegame is from a different level");
}
