#pragma once
// The text scanner as a script object ("ScriptScanner"), for mods that parse
// text lumps of their own. The object is nothing but the scanner; it is not
// saved with a game, so whoever uses one reopens its text after a load.

#include "objects/object.h"
#include "utility/scanner.h"

class DScriptScanner : public DObject
{
	DECLARE_CLASS(DScriptScanner, DObject)
public:
	FScanner wrapped;
};
