#pragma once
// The hash of every string-keyed table: SuperFastHash with the running hash
// starting at 0, so that tables built by earlier versions keep their order.

#include <cstddef>
#include <cstdint>

uint32_t SuperFastHash(const char* data, size_t length);
// Same hash over the text folded to lower case (ASCII, "C" locale).
uint32_t SuperFastHashI(const char* data, size_t length);
