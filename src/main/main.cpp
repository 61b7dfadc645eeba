#include "main/entry.h"

int main(int argc, char** argv)
{
	return I_Main(argc, argv);
}
