#pragma once
// Writes ZIP archives from members that are already compressed: savegames.

#include "filesystem/decompress.h"
#include "filesystem/files.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace FileSys
{

// True when the whole archive was written. On false no file is left that this
// call created, and errno says why (the system's reason, or EINVAL and EFBIG
// for members the format cannot hold). Without ZIP64 records a member or offset of 4 GiB or more, or
// more than 65535 members, cannot be written and is refused.
bool WriteZip(const char* filename, const FCompressedBuffer* content, size_t count);

// One central directory record and its name: 0, or -1 on a short write or a
// method the ZIP format cannot express. dostime is (time, date).
int AppendCentralDirectory(FileWriter* file, const FCompressedBuffer& content, std::pair<uint16_t, uint16_t>& dostime,
	int position);

}
