#include "defaults/property_value.h"

#include <algorithm>
#include <chrono>

Date Date::now()
{
	const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
	return fromUnixTime(std::chrono::duration<double>(sinceEpoch).count());
}

PropertyDictionary::PropertyDictionary(std::initializer_list<Entry> initial)
{
	for (const Entry& entry : initial)
		set(entry.first, entry.second);
}

std::vector<PropertyDictionary::Entry>::iterator PropertyDictionary::lowerBound(std::string_view key)
{
	return std::lower_bound(entries.begin(), entries.end(), key,
		[](const Entry& entry, std::string_view wanted) { return entry.first < wanted; });
}

std::vector<PropertyDictionary::Entry>::const_iterator PropertyDictionary::lowerBound(std::string_view key) const
{
	return std::lower_bound(entries.begin(), entries.end(), key,
		[](const Entry& entry, std::string_view wanted) { return entry.first < wanted; });
}

const PropertyValue* PropertyDictionary::find(std::string_view key) const
{
	const auto found = lowerBound(key);
	return found != entries.end() && found->first == key ? &found->second : nullptr;
}

PropertyValue* PropertyDictionary::find(std::string_view key)
{
	const auto found = lowerBound(key);
	return found != entries.end() && found->first == key ? &found->second : nullptr;
}

void PropertyDictionary::set(std::string_view key, PropertyValue value)
{
	const auto found = lowerBound(key);
	if (found != entries.end() && found->first == key)
		found->second = std::move(value);
	else
		entries.emplace(found, std::string(key), std::move(value));
}

bool PropertyDictionary::erase(std::string_view key)
{
	const auto found = lowerBound(key);
	if (found == entries.end() || found->first != key)
		return false;
	entries.erase(found);
	return true;
}

bool PropertyDictionary::operator==(const PropertyDictionary& other) const
{
	return entries == other.entries;
}

std::optional<double> PropertyValue::asReal() const
{
	if (const Real* real = std::get_if<Real>(&value))
		return real->number;
	return std::nullopt;
}

bool PropertyValue::isSinglePrecision() const
{
	const Real* real = std::get_if<Real>(&value);
	return real != nullptr && real->singlePrecision;
}

bool PropertyValue::operator==(const PropertyValue& other) const
{
	return value == other.value;
}
