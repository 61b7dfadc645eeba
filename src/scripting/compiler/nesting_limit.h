#pragma once
// How deep a tree of statements and expressions may nest. The front ends
// build their trees without recursing in step with them (the Fennic parser
// reduces a chain such as 1+1+1... in its table, the ZOVAVIVO parser in an
// operator loop), but every pass over a tree after that recurses once per
// level: the syntax-tree dump and copy, the conversion, resolve, emission and
// the destructors. A chain of some 100,000 operators ran the stack out long
// before any of them ended. The ZOVAVIVO parser and the conversion refuse a
// deeper tree with a counted script error, resolve refuses deeper operands
// the same way, and the dump and the copy stop at the limit; emission walks
// only what resolve accepted, and the destructors only trees the front ends
// built.

#include "utility/fstring.h"

// Far beyond any script a person writes: the engine's own nest fewer than 30
// levels. The deepest tree allowed goes through every
// recursive pass of the sanitized build within 2 MB of stack (ZOVAVIVO's
// parentheses, fourteen reader frames a level, within 3 MB), a fraction of
// the main thread's 8 MB on Linux.
constexpr int MaxNestingDepth = 1024;

inline FString NestingTooDeepText()
{
	FString text;
	text.Format("expression nested too deeply (limit %d)", MaxNestingDepth);
	return text;
}

// One level of a recursive pass, counted for as long as the guard lives.
class FNestingGuard
{
public:
	explicit FNestingGuard(int& depth) : Depth(depth) { Depth++; }
	~FNestingGuard() { Depth--; }
	FNestingGuard(const FNestingGuard&) = delete;
	FNestingGuard& operator=(const FNestingGuard&) = delete;

	bool TooDeep() const { return Depth > MaxNestingDepth; }

private:
	int& Depth;
};
