#include "ui/message_box.h"

#include "utility/printf.h"

void M_StartMessage(const char* message, int)
{
	if (message == nullptr) return;
	Printf(PRINT_HIGH, "%s\n", message);
}
