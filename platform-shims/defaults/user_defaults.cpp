#include "defaults/user_defaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "defaults/store_file.h"
#include "utility/replace_file.h"
#include "utility/user_paths.h"

namespace
{

void Report(const std::string& line)
{
	std::fputs((line + "\n").c_str(), stdout);
	std::fflush(stdout);
}

// The whole file, or nothing with errno set.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path)
{
	FILE* file = std::fopen(path.c_str(), "rb");
	if (file == nullptr)
		return std::nullopt;
	std::vector<uint8_t> bytes;
	uint8_t buffer[65536];
	size_t got;
	while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
		bytes.insert(bytes.end(), buffer, buffer + got);
	const bool failed = std::ferror(file) != 0;
	const int error = errno;
	std::fclose(file);
	if (failed)
	{
		errno = error;
		return std::nullopt;
	}
	return bytes;
}

}

UserDefaults::UserDefaults(std::string path) : filePath(std::move(path))
{
	load();
}

std::string UserDefaults::standardPath()
{
	const std::string configuration = M_GetConfigPath(false).GetChars();
	const size_t slash = configuration.rfind('/');
	return slash == std::string::npos ? "mirel-defaults" : configuration.substr(0, slash + 1) + "mirel-defaults";
}

UserDefaults& UserDefaults::standard()
{
	static UserDefaults store(standardPath());
	return store;
}

void UserDefaults::load()
{
	const auto bytes = ReadWholeFile(filePath);
	if (!bytes)
	{
		if (errno != ENOENT)
			Report("User defaults: cannot read " + filePath + ": " + strerror(errno) + "; starting empty");
		return;
	}
	std::string reason;
	auto decoded = DecodeStoreFile(*bytes, &reason);
	if (decoded)
	{
		entries = std::move(*decoded);
		return;
	}
	const std::string keep = filePath + ".corrupt";
	if (std::rename(filePath.c_str(), keep.c_str()) == 0)
		Report("User defaults: " + filePath + " is unreadable (" + reason + "); kept as " + keep + ", starting empty");
	else
		Report("User defaults: " + filePath + " is unreadable (" + reason + ") and cannot be kept as " + keep + ": " +
			strerror(errno) + "; starting empty");
}

bool UserDefaults::write()
{
	const auto bytes = EncodeStoreFile(entries);
	if (M_ReplaceFileContents(filePath.c_str(), bytes.data(), bytes.size(), {0600, false, true}))
		return true;
	Report("User defaults: cannot write " + filePath + ": " + strerror(errno));
	return false;
}

template <typename Result, typename Getter>
std::optional<Result> UserDefaults::typed(std::string_view key, Getter getter) const
{
	std::lock_guard<std::mutex> guard(lock);
	const PropertyValue* found = entries.find(key);
	if (found == nullptr)
		return std::nullopt;
	const auto* value = getter(*found);
	if (value == nullptr)
		return std::nullopt;
	return Result(*value);
}

std::optional<PropertyValue> UserDefaults::object(std::string_view key) const
{
	return typed<PropertyValue>(key, [](const PropertyValue& value) { return &value; });
}

std::optional<PropertyValue::Data> UserDefaults::data(std::string_view key) const
{
	return typed<PropertyValue::Data>(key, [](const PropertyValue& value) { return value.asData(); });
}

std::optional<std::string> UserDefaults::string(std::string_view key) const
{
	return typed<std::string>(key, [](const PropertyValue& value) { return value.asString(); });
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const
{
	return typed<bool>(key, [](const PropertyValue& value) { return value.asBoolean(); });
}

std::optional<int64_t> UserDefaults::integer(std::string_view key) const
{
	return typed<int64_t>(key, [](const PropertyValue& value) { return value.asInteger(); });
}

std::optional<double> UserDefaults::real(std::string_view key) const
{
	std::lock_guard<std::mutex> guard(lock);
	const PropertyValue* found = entries.find(key);
	return found == nullptr ? std::nullopt : found->asReal();
}

std::optional<Date> UserDefaults::date(std::string_view key) const
{
	return typed<Date>(key, [](const PropertyValue& value) { return value.asDate(); });
}

std::optional<PropertyValue::Array> UserDefaults::array(std::string_view key) const
{
	return typed<PropertyValue::Array>(key, [](const PropertyValue& value) { return value.asArray(); });
}

std::optional<PropertyDictionary> UserDefaults::dictionary(std::string_view key) const
{
	return typed<PropertyDictionary>(key, [](const PropertyValue& value) { return value.asDictionary(); });
}

bool UserDefaults::set(std::string_view key, PropertyValue value)
{
	std::lock_guard<std::mutex> guard(lock);
	entries.set(key, std::move(value));
	return write();
}

bool UserDefaults::remove(std::string_view key)
{
	std::lock_guard<std::mutex> guard(lock);
	if (!entries.erase(key))
		return true;
	return write();
}
