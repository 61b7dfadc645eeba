#include "filesystem/reader_digest.h"

#include <cstdint>

#include "filesystem/files.h"
#include "utility/md5.h"

void md5Update(FileSys::FileReader& file, MD5Context& md5, unsigned count)
{
	uint8_t buffer[8192];
	while (count > 0)
	{
		const unsigned chunk = count < sizeof(buffer) ? count : unsigned(sizeof(buffer));
		const int64_t got = file.Read(buffer, int64_t(chunk));
		if (got > 0) md5.Update(buffer, uint32_t(got));
		count -= chunk;
	}
}
