// The main function of the GoogleTest programs: the program's hook fills for
// the folders the program links, then the tests, as GoogleTest's own main
// runs them.

#include <gtest/gtest.h>

#include "support/linked_hooks.h"

int main(int argc, char** argv)
{
	InstallLinkedHooks();
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
