#pragma once
// Record layouts of the ZIP format, shared by the archive reader.

#include "filesystem/probe_helpers.h"

#include <cstdint>

namespace FileSys::zip
{

constexpr uint32_t LocalHeaderSignature = 0x04034b50;
constexpr uint32_t CentralSignature = 0x02014b50;
constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t Zip64EndSignature = 0x06064b50;

constexpr int LocalHeaderSize = 30;
constexpr int CentralRecordSize = 46;
constexpr int EndRecordSize = 22;
constexpr int Zip64EndRecordSize = 58;

constexpr uint16_t FlagEncrypted = 1;
constexpr uint16_t FlagImplodeParameters = 6;

constexpr uint16_t ExtraZip64 = 1;

inline uint16_t Get16(const uint8_t* bytes)
{
	return uint16_t(bytes[0] | (bytes[1] << 8));
}

using probe::Get32;

inline uint64_t Get64(const uint8_t* bytes)
{
	return uint64_t(Get32(bytes)) | (uint64_t(Get32(bytes + 4)) << 32);
}

}
