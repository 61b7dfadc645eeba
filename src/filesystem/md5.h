#pragma once
// MD5 (RFC 1321) for the archives' identity hashes. The file-system library
// keeps its own so that it needs nothing from the engine.

#include <cstddef>
#include <cstdint>

namespace FileSys::md5
{

struct md5_state_s
{
	uint32_t count[2]; // message length in bits, low word first
	uint32_t abcd[4];
	uint8_t buf[64];
};

void md5_init(md5_state_s* state);
void md5_append(md5_state_s* state, const uint8_t* data, size_t size);
void md5_finish(md5_state_s* state, uint8_t digest[16]);

}
