#include "multiplayer/txt_record.h"

#include <cstdio>

#include <utf8proc.h>

#include "shared/diagnostics.h"
#include "shared/launcher_view_model.h"
#include "shared/velmor_file.h"

TXTRecordData EncodeTXTRecord(const TXTDictionary& dictionary)
{
	TXTRecordData data;
	for (const auto& [key, value] : dictionary)
	{
		const size_t size = key.size() + 1 + value.size();
		if (key.empty() || key.find('=') != std::string::npos || size > MaxTXTEntrySize)
		{
			LauncherLog("TXT entry \"" + key + "\" left out: a key of its own and at most 255 bytes with its value are needed");
			continue;
		}
		data.push_back(uint8_t(size));
		data.insert(data.end(), key.begin(), key.end());
		data.push_back('=');
		data.insert(data.end(), value.begin(), value.end());
	}
	return data;
}

TXTDictionary DecodeTXTRecord(std::span<const uint8_t> data)
{
	TXTDictionary dictionary;
	size_t position = 0;
	while (position < data.size())
	{
		const size_t size = data[position++];
		if (size > data.size() - position)
			break;
		const std::string_view entry(reinterpret_cast<const char*>(data.data() + position), size);
		position += size;
		const size_t equals = entry.find('=');
		if (equals == std::string_view::npos || equals == 0)
			continue;
		// emplace keeps an existing key: the first occurrence wins.
		dictionary.emplace(std::string(entry.substr(0, equals)), std::string(entry.substr(equals + 1)));
	}
	return dictionary;
}

bool IsPrintableUTF8(std::string_view text)
{
	auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
	utf8proc_ssize_t rest = utf8proc_ssize_t(text.size());
	while (rest > 0)
	{
		utf8proc_int32_t codepoint = 0;
		const utf8proc_ssize_t used = utf8proc_iterate(bytes, rest, &codepoint);
		if (used <= 0 || codepoint < 0x20 || codepoint == 0x7F || (codepoint >= 0x80 && codepoint < 0xA0))
			return false;
		bytes += used;
		rest -= used;
	}
	return true;
}

namespace
{

// Printable UTF-8 as it is, every other byte as \xNN; quotes and
// backslashes escaped so that the form reads back unambiguously.
std::string Quoted(std::string_view bytes)
{
	std::string text = "\"";
	auto next = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
	utf8proc_ssize_t rest = utf8proc_ssize_t(bytes.size());
	while (rest > 0)
	{
		utf8proc_int32_t codepoint = 0;
		utf8proc_ssize_t used = utf8proc_iterate(next, rest, &codepoint);
		if (used <= 0 || codepoint < 0x20 || codepoint == 0x7F || (codepoint >= 0x80 && codepoint < 0xA0))
		{
			char escaped[8];
			snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(*next));
			text += escaped;
			used = 1;
		}
		else
		{
			if (codepoint == '"' || codepoint == '\\')
				text += '\\';
			text.append(reinterpret_cast<const char*>(next), size_t(used));
		}
		next += used;
		rest -= used;
	}
	return text + "\"";
}

}

std::string DescribeTXTDictionary(const TXTDictionary& dictionary)
{
	if (dictionary.empty())
		return "[:]";
	std::string text = "[";
	for (const auto& [key, value] : dictionary)
	{
		if (text.size() > 1)
			text += ", ";
		text += Quoted(key) + ": " + Quoted(value);
	}
	return text + "]";
}

std::string GameName(const VelmorFile& file)
{
	return file.displayName();
}

std::vector<std::string> SplitModList(std::string_view value)
{
	std::vector<std::string> names;
	if (value.empty())
		return names;
	for (;;)
	{
		const size_t comma = value.find(',');
		names.emplace_back(value.substr(0, comma));
		if (comma == std::string_view::npos)
			return names;
		value.remove_prefix(comma + 1);
	}
}

std::optional<TXTRecordData> AnnouncementTXTRecord(const LauncherViewModel* launcherVM)
{
	if (launcherVM == nullptr || !launcherVM->selectedIWAD.get())
		return std::nullopt;
	TXTDictionary dictionary;
	dictionary.emplace(IWADKey, GameName(*launcherVM->selectedIWAD.get()));

	const std::vector<VelmorFile>& addOns = launcherVM->selectedExternalFiles.get();
	if (!addOns.empty())
	{
		// A longer entry cannot be written at all; the names that fit still
		// tell a guest most of what it needs.
		const size_t room = MaxTXTEntrySize - ModsKey.size() - 1;
		std::string mods;
		size_t kept = 0;
		for (const VelmorFile& file : addOns)
		{
			const std::string name = GameName(file);
			const size_t grown = mods.size() + (kept > 0 ? 1 : 0) + name.size();
			if (grown > room)
				break;
			if (kept > 0)
				mods += ',';
			mods += name;
			kept++;
		}
		if (kept < addOns.size())
			LauncherLog("The announced add-on list is cut to fit its TXT entry: " +
				std::to_string(addOns.size() - kept) + " of " + std::to_string(addOns.size()) +
				" names left out");
		if (kept > 0)
			dictionary.emplace(ModsKey, std::move(mods));
	}
	return EncodeTXTRecord(dictionary);
}
