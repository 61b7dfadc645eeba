#pragma once
// The two render-style settings, in their least form until they are
// registered console variables: a named, typed value with a default and an
// archive flag. Code reads them as values of their type and may assign them.
// Header-only, so that the render-style rules of the utility library need
// nothing linked from the console library.

template<class T>
class TSimpleCVar
{
public:
	constexpr TSimpleCVar(const char* name, T defaultValue, bool archived)
		: m_Name(name), m_Value(defaultValue), m_Default(defaultValue), m_Archived(archived)
	{
	}

	operator T() const { return m_Value; }
	T operator*() const { return m_Value; }
	TSimpleCVar& operator=(T value)
	{
		m_Value = value;
		return *this;
	}

	const char* GetName() const { return m_Name; }
	T GetDefault() const { return m_Default; }
	bool IsArchived() const { return m_Archived; }
	void ResetToDefault() { m_Value = m_Default; }

private:
	const char* m_Name;
	T m_Value;
	T m_Default;
	bool m_Archived;
};

// Fuzz-or-translucent styles may draw translucent.
inline TSimpleCVar<bool> r_drawtrans("r_drawtrans", true, false);
// How fuzz-or-translucent styles draw: 0 translucent, 1 fuzz, 2 shadow.
inline TSimpleCVar<int> r_drawfuzz("r_drawfuzz", 1, true);
