#include "platform/main.h"

int main(int argc, char** argv)
{
	return I_Main(argc, argv);
}
