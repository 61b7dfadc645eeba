#pragma once
// The TXT record of a game announcement: DNS-SD's form, a length byte and
// then "key=value" for each entry, and the dictionary of keys to byte
// strings it stands for. Two builds understand each other's games only if
// they agree on it, so the keys and the value format are fixed: "iwad" names
// the base game, "mods" the add-on files in load order, joined by ",".
//
// Records come from any device on the network: the reader accepts any bytes
// and never reads past them.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class LauncherViewModel;
class VelmorFile;

using TXTRecordData = std::vector<uint8_t>;
// Keys to byte strings, in key order.
using TXTDictionary = std::map<std::string, std::string, std::less<>>;

// A length byte cannot count more.
inline constexpr size_t MaxTXTEntrySize = 255;
// The largest record a resource record can carry.
inline constexpr size_t MaxTXTRecordSize = 65535;

inline constexpr std::string_view IWADKey = "iwad";
inline constexpr std::string_view ModsKey = "mods";

// Entries in key order. An entry that cannot be written (an empty key, a key
// holding "=", or "key=value" over 255 bytes) is left out with one line.
TXTRecordData EncodeTXTRecord(const TXTDictionary& dictionary);

// The first occurrence of a key wins; entries without "=" or with an empty
// key are skipped, and a length that runs past the end stops the reading.
TXTDictionary DecodeTXTRecord(std::span<const uint8_t> data);

// The textual form for the log: ["iwad": "DOOM II", "mods": "a.pk3"]. Bytes
// that are not printable UTF-8 are shown as \xNN, so that a hostile record
// can neither break the line nor hide in it.
std::string DescribeTXTDictionary(const TXTDictionary& dictionary);

// Whether the bytes are UTF-8 text without control characters.
bool IsPrintableUTF8(std::string_view text);

// The name under which a file is announced: the title of a known base game
// named by its last path component, else that component as written.
std::string GameName(const VelmorFile& file);

// The add-on names of a "mods" value; an empty value names none.
std::vector<std::string> SplitModList(std::string_view value);

// The announcement's record for the launcher's selection: none without a
// view model or without a selected base game; "mods" only with add-ons. An
// add-on list too long for one entry is cut after the last whole name that
// fits, with one line saying how many names were left out.
std::optional<TXTRecordData> AnnouncementTXTRecord(const LauncherViewModel* launcherVM);
