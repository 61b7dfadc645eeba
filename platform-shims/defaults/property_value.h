#pragma once
// The values the user-defaults store keeps and property lists carry:
// booleans, integers, reals, strings, data, dates, and arrays and
// dictionaries of these.
//
// A real remembers whether it came from a single- or a double-precision
// number, because some stored layouts fix the width of certain reals; for
// every other purpose the two are one kind, and they compare by value.

#include <compare>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// A point in time as stored dates count it: seconds since
// 2001-01-01 00:00:00 UTC.
struct Date
{
	double secondsSinceReferenceDate = 0;

	// The reference date in seconds since 1970-01-01 00:00:00 UTC.
	static constexpr double ReferenceDateInUnixTime = 978307200.0;

	static Date fromUnixTime(double seconds) { return {seconds - ReferenceDateInUnixTime}; }
	double unixTime() const { return secondsSinceReferenceDate + ReferenceDateInUnixTime; }
	static Date now();

	auto operator<=>(const Date&) const = default;
};

class PropertyValue;

// Keys are unique and kept in key order, so two dictionaries with the same
// entries compare equal whatever order they were built in.
class PropertyDictionary
{
public:
	using Entry = std::pair<std::string, PropertyValue>;
	using const_iterator = std::vector<Entry>::const_iterator;

	PropertyDictionary() = default;
	PropertyDictionary(std::initializer_list<Entry> entries);

	const PropertyValue* find(std::string_view key) const;
	PropertyValue* find(std::string_view key);
	bool contains(std::string_view key) const { return find(key) != nullptr; }
	// Adds the entry or replaces the value of the key.
	void set(std::string_view key, PropertyValue value);
	bool erase(std::string_view key);

	// Defined below PropertyValue, which they need whole.
	size_t size() const;
	bool empty() const;
	const_iterator begin() const;
	const_iterator end() const;

	bool operator==(const PropertyDictionary& other) const;

private:
	std::vector<Entry>::iterator lowerBound(std::string_view key);
	std::vector<Entry>::const_iterator lowerBound(std::string_view key) const;

	std::vector<Entry> entries;
};

class PropertyValue
{
public:
	using Data = std::vector<uint8_t>;
	using Array = std::vector<PropertyValue>;
	using Dictionary = PropertyDictionary;

	enum class Type
	{
		Boolean,
		Integer,
		Real,
		String,
		Data,
		Date,
		Array,
		Dictionary,
	};

	// False, so that containers can hold values before they are assigned.
	PropertyValue() : value(false) {}
	PropertyValue(bool boolean) : value(boolean) {}
	// Any integer type; integers are held in 64 signed bits.
	template <std::integral Integer>
		requires(!std::same_as<Integer, bool>)
	PropertyValue(Integer integer) : value(int64_t(integer))
	{
	}
	PropertyValue(float real) : value(Real{double(real), true}) {}
	PropertyValue(double real) : value(Real{real, false}) {}
	PropertyValue(std::string text) : value(std::move(text)) {}
	PropertyValue(std::string_view text) : value(std::string(text)) {}
	PropertyValue(const char* text) : value(std::string(text)) {}
	PropertyValue(Data data) : value(std::move(data)) {}
	PropertyValue(Date date) : value(date) {}
	PropertyValue(Array array) : value(std::move(array)) {}
	PropertyValue(Dictionary dictionary) : value(std::move(dictionary)) {}

	Type type() const { return Type(value.index()); }

	// Each gives the value when it is of that type, else nothing.
	const bool* asBoolean() const { return std::get_if<bool>(&value); }
	const int64_t* asInteger() const { return std::get_if<int64_t>(&value); }
	std::optional<double> asReal() const;
	const std::string* asString() const { return std::get_if<std::string>(&value); }
	const Data* asData() const { return std::get_if<Data>(&value); }
	const Date* asDate() const { return std::get_if<Date>(&value); }
	const Array* asArray() const { return std::get_if<Array>(&value); }
	Array* asArray() { return std::get_if<Array>(&value); }
	const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&value); }
	Dictionary* asDictionary() { return std::get_if<Dictionary>(&value); }
	// A real made from a single-precision number, or read from 4 bytes.
	bool isSinglePrecision() const;

	bool operator==(const PropertyValue& other) const;

private:
	struct Real
	{
		double number;
		bool singlePrecision;
		bool operator==(const Real& other) const { return number == other.number; }
	};

	// In the order of Type.
	std::variant<bool, int64_t, Real, std::string, Data, Date, Array, Dictionary> value;
};

inline size_t PropertyDictionary::size() const
{
	return entries.size();
}

inline bool PropertyDictionary::empty() const
{
	return entries.empty();
}

inline PropertyDictionary::const_iterator PropertyDictionary::begin() const
{
	return entries.begin();
}

inline PropertyDictionary::const_iterator PropertyDictionary::end() const
{
	return entries.end();
}
