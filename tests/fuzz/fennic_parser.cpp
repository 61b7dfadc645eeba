// The Fennic parser and compiler: the input is one FENNIC lump of an add-on.
// It is parsed alone, with its version directive, includes (which find
// nothing) and the syntax-tree dump of what was built; then loaded the way
// start-up loads actor definitions (fuzz/actor_loading.h), so that what
// parsed is compiled too: declarations, the conversion of every body, its
// resolve and its emission.

#include "fuzz/actor_loading.h"
#include "scripting/frontend/parser.h"
#include "scripting/frontend/tree_dump.h"

namespace
{

void ParseAndDumpFennic()
{
	int lastLump = 0;
	int lump = -1;
	// The add-on's lump is the last of the name.
	for (int found; (found = fileSystem.FindLump("FENNIC", &lastLump)) != -1;)
	{
		lump = found;
	}
	if (lump < 0)
	{
		return;
	}
	FNXParseState state;
	try
	{
		ParseOneScript(lump, state);
		FNX_PrintAST(state.TopNode);
	}
	catch (const CRecoverableError&)
	{
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::ActorLoadingRun run("FENNIC", data, size);
	if (run.Opened)
	{
		ParseAndDumpFennic();
		run.LoadActorDefinitions();
	}
	return 0;
}
