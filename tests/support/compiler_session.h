#pragma once
// The start and end of a test that compiles scripts: the class registry and
// type table come up fresh, and afterwards everything the compile made (node
// blocks, collected types and symbols, the mounted archives) goes, so the
// next test starts from nothing. Header only: it needs the engine, which the
// support library does not link.

#include "../objects/objects_support.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "support/print_capture.h"
#include "utility/scanner.h"

namespace testsupport
{

inline void StartCompilerSession()
{
	NetworkEntityManager::NetIDStart = 9;
	PClass::StaticInit();
	PType::StaticInit();
	InitImports();
}

// Bodies a test left queued are built before their types go; what they
// print belongs to no test.
inline void BuildQueuedFunctions()
{
	PrintCapture quiet;
	FunctionBuildList.Build();
}

inline void EndCompilerSession()
{
	FxAlloc.FreeAllBlocks();
	FScriptPosition::OptionalErrorsAreErrors = false;
	FScriptPosition::ErrorsAreFatal = false;
	fileSystem.DeleteAll();
	fileSystem.SetEngineArchiveName(nullptr);
	// Types and dropped symbols are collector objects: freed here as the
	// engine's collector would.
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
}

} // namespace testsupport
