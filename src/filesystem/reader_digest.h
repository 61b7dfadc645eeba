#pragma once
// Feeding a reader's bytes into the engine's MD5 digest.

namespace FileSys
{
class FileReader;
}
struct MD5Context;

// Feeds up to count bytes from the reader into the digest; a reader that ends
// early contributes what it has.
void md5Update(FileSys::FileReader& file, MD5Context& md5, unsigned count);
