// Binary conversation scripts: the input is a map's SCRIPT lump in an
// archive named as the game's own, so the string-table keys are built too;
// the shared SCRIPT00 it includes first is the same bytes. A message about
// the lump's format is the loader's answer to a malformed one; anything
// else is a finding.

#include "fuzz/conversation_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::LoadMapConversations("STRIFE1.WAD", { "SCRIPT00", "SCRIPT01" }, data, size);
	return 0;
}
