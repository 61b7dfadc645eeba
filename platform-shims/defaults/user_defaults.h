#pragma once
// The user-defaults store: the application's settings and stored layouts,
// one entry per key, kept in one file that is rewritten whole and atomically
// (a temporary file, synced, renamed over the old one) with mode 0600 on
// every change. One store serves the launcher, the controls and the engine's
// side of the bridge; each process reads the file once, when the store is
// made.
//
// Reads are typed. A missing entry and an entry of another type read alike,
// as nothing, and without a message: the callers fall back to their
// defaults. A file that cannot be decoded is moved aside to
// "<file>.corrupt" (one line on standard output says so) and the store
// starts empty, so the next write does not destroy what might be rescued.
//
// Safe to use from any thread.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "defaults/property_value.h"

class UserDefaults
{
public:
	explicit UserDefaults(std::string path);
	UserDefaults(const UserDefaults&) = delete;
	UserDefaults& operator=(const UserDefaults&) = delete;

	// The store of "mirel-defaults" in the configuration folder.
	static UserDefaults& standard();
	static std::string standardPath();

	const std::string& path() const { return filePath; }

	std::optional<PropertyValue> object(std::string_view key) const;
	std::optional<PropertyValue::Data> data(std::string_view key) const;
	std::optional<std::string> string(std::string_view key) const;
	std::optional<bool> boolean(std::string_view key) const;
	std::optional<int64_t> integer(std::string_view key) const;
	// A real of either width.
	std::optional<double> real(std::string_view key) const;
	std::optional<Date> date(std::string_view key) const;
	std::optional<PropertyValue::Array> array(std::string_view key) const;
	std::optional<PropertyDictionary> dictionary(std::string_view key) const;

	// Stores the value and writes the file. False (after one line on
	// standard output) when the file could not be written; the value is then
	// kept for this process only.
	bool set(std::string_view key, PropertyValue value);
	bool remove(std::string_view key);

private:
	template <typename Result, typename Getter>
	std::optional<Result> typed(std::string_view key, Getter getter) const;
	void load();
	bool write();

	std::string filePath;
	mutable std::mutex lock;
	PropertyDictionary entries;
};
