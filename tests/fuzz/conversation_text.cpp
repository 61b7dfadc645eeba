// Text conversation scripts: the input is a map's DIALOG lump, read in its
// dialect with the page-name linking; it may include itself or the binary
// SCRIPT01 beside it (the same bytes). A script message or error is the
// parser's answer to a malformed lump; anything else is a finding.

#include "fuzz/conversation_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::LoadMapConversations("conversation.wad", { "DIALOG01", "SCRIPT01" }, data, size);
	return 0;
}
