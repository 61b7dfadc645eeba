#pragma once
// A console variable that lives for one test: created with new, deleted at
// the end unless a command already deleted it.

#include <utility>

#include "console/cvars.h"

template<class CVarType>
class ScopedCVar
{
public:
	template<class... Rest>
	explicit ScopedCVar(const char* name, Rest&&... rest)
		: variable(new CVarType(name, std::forward<Rest>(rest)...)), name(name)
	{
	}
	~ScopedCVar()
	{
		if (FindCVar(name, nullptr) == variable)
		{
			delete variable;
		}
	}
	ScopedCVar(const ScopedCVar&) = delete;
	ScopedCVar& operator=(const ScopedCVar&) = delete;

	CVarType* operator->() const { return variable; }
	CVarType& operator*() const { return *variable; }
	CVarType* get() const { return variable; }

private:
	CVarType* variable;
	const char* name;
};
