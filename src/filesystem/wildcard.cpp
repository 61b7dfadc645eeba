#include "filesystem/wildcard.h"
#include <vector>

namespace FileSys
{

namespace
{

// Once a run starting at some input position has failed, it fails from every
// later position too, since it would try a subset of the same ends. Keeping
// that position per run keeps patterns such as "*a*a*b" from backtracking
// exponentially on long names.
struct RunFailure
{
	const char* run;
	const char* patternEnd;
	bool partial;
	const char* failedFrom;
};

struct MatchContext
{
	const WildcardSyntax& syntax;
	const char* inputEnd;
	std::vector<RunFailure> runFailures;

	RunFailure* FindRun(const char* run, const char* patternEnd, bool partial)
	{
		for (RunFailure& failure : runFailures)
		{
			if (failure.run == run && failure.patternEnd == patternEnd && failure.partial == partial)
				return &failure;
		}
		return nullptr;
	}
};

WildcardResult Match(MatchContext& context, const char* input, const char* pattern, const char* patternEnd, bool partial);

// The closing character of a set that starts at pattern (on setOpen), or null
// when no valid set follows. The first member may be setClose itself, so "[]]"
// is the set of ']'.
const char* FindSetClose(const char* pattern, const char* end, const WildcardSyntax& syntax)
{
	const char* p = pattern + 1;
	if (p < end && *p == syntax.setNot)
		++p;
	if (p >= end)
		return nullptr;
	++p;
	for (; p < end; ++p)
	{
		if (*p == syntax.setClose)
			return p;
	}
	return nullptr;
}

bool MatchSet(const char* pattern, const char* close, char input, const WildcardSyntax& syntax)
{
	const char* member = pattern + 1;
	bool negated = *member == syntax.setNot;
	if (negated)
		++member;
	// The first member is read before the close is looked for.
	do
	{
		if (*member == input)
			return !negated;
		++member;
	} while (member < close);
	return negated;
}

// Walks a group that starts at pattern (on altOpen). Returns its altClose, or
// null when the group is not closed. Each altOr at the group's own level is
// handed to onSeparator.
template<class OnSeparator>
const char* ScanGroup(const char* pattern, const char* end, const WildcardSyntax& syntax, OnSeparator&& onSeparator)
{
	int depth = 1;
	for (const char* p = pattern + 1; p < end; ++p)
	{
		if (*p == syntax.escape)
		{
			if (++p >= end)
				break;
			continue;
		}
		if (syntax.setsEnabled && *p == syntax.setOpen)
		{
			if (const char* close = FindSetClose(p, end, syntax))
			{
				p = close;
				continue;
			}
		}
		if (*p == syntax.altOpen)
		{
			++depth;
		}
		else if (*p == syntax.altClose)
		{
			if (--depth == 0)
				return p;
		}
		else if (*p == syntax.altOr && depth == 1)
		{
			onSeparator(p);
		}
	}
	return nullptr;
}

WildcardResult MatchGroup(MatchContext& context, const char* input, const char* pattern, const char* close,
	const char* patternEnd, bool partial)
{
	auto tryAlternative = [&](const char* begin, const char* end, WildcardResult& result) {
		// Each alternative takes its first way of matching; it is not retried
		// with another length when the rest of the pattern fails.
		WildcardResult head = Match(context, input, begin, end, true);
		if (!head.matched)
			return false;
		result = Match(context, head.input, close + 1, patternEnd, partial);
		return result.matched;
	};

	WildcardResult result{false, input, pattern};
	const char* begin = pattern + 1;
	bool found = false;
	ScanGroup(pattern, patternEnd, context.syntax, [&](const char* separator) {
		if (!found)
			found = tryAlternative(begin, separator, result);
		begin = separator + 1;
	});
	if (!found)
		found = tryAlternative(begin, close, result);
	if (!found)
		return WildcardResult{false, input, pattern};
	return result;
}

WildcardResult MatchRun(MatchContext& context, const char* input, const char* pattern, const char* patternEnd, bool partial)
{
	const WildcardSyntax& syntax = context.syntax;
	const RunFailure* known = context.FindRun(pattern, patternEnd, partial);
	const char* failedFrom = known != nullptr ? known->failedFrom : nullptr;
	if (failedFrom != nullptr && input >= failedFrom)
		return WildcardResult{false, input, pattern};

	// A run of stars means the same as one.
	const char* rest = pattern + 1;
	while (rest < patternEnd && *rest == syntax.anyRun)
		++rest;
	const char* start = input;
	for (;;)
	{
		if (failedFrom != nullptr && input >= failedFrom)
			break;
		WildcardResult result = Match(context, input, rest, patternEnd, partial);
		if (result.matched)
			return result;
		if (input >= context.inputEnd)
			break;
		++input;
	}
	// Looked up again: the recursion may have grown the list and moved it.
	RunFailure* failure = context.FindRun(pattern, patternEnd, partial);
	if (failure == nullptr)
		context.runFailures.push_back({pattern, patternEnd, partial, start});
	else if (start < failure->failedFrom)
		failure->failedFrom = start;
	return WildcardResult{false, input, pattern};
}

WildcardResult Match(MatchContext& context, const char* input, const char* pattern, const char* patternEnd, bool partial)
{
	const WildcardSyntax& syntax = context.syntax;
	const char* inputEnd = context.inputEnd;
	bool escaped = false;
	for (;;)
	{
		if (pattern >= patternEnd)
			return WildcardResult{input >= inputEnd || partial, input, pattern};

		const char c = *pattern;
		if (!escaped)
		{
			if (c == syntax.anyRun)
				return MatchRun(context, input, pattern, patternEnd, partial);
			if (c == syntax.anyOne)
			{
				if (input >= inputEnd)
					return WildcardResult{false, input, pattern};
				++input;
				++pattern;
				continue;
			}
			if (c == syntax.escape)
			{
				escaped = true;
				++pattern;
				continue;
			}
			if (syntax.setsEnabled && c == syntax.setOpen)
			{
				if (const char* close = FindSetClose(pattern, patternEnd, syntax))
				{
					if (input >= inputEnd || !MatchSet(pattern, close, *input, syntax))
						return WildcardResult{false, input, pattern};
					++input;
					pattern = close + 1;
					continue;
				}
			}
			if (syntax.alternativesEnabled && c == syntax.altOpen)
			{
				if (const char* close = ScanGroup(pattern, patternEnd, syntax, [](const char*) {}))
					return MatchGroup(context, input, pattern, close, patternEnd, partial);
			}
		}
		if (input >= inputEnd || *input != c)
			return WildcardResult{false, input, pattern};
		++input;
		++pattern;
		escaped = false;
	}
}

}

WildcardResult WildcardMatch(const char* inputBegin, const char* inputEnd, const char* patternBegin,
	const char* patternEnd, const WildcardSyntax& syntax, bool partial)
{
	MatchContext context{syntax, inputEnd, {}};
	return Match(context, inputBegin, patternBegin, patternEnd, partial);
}

}
