// The outside libraries of the archive readers (bzip2, xz, 7z through
// libarchive) and of file-name normalisation (utf8proc) have no static
// aarch64 build with all their own dependencies here, and the checks open no
// file. The engine folders still name them from code the linker keeps for
// console commands and registrations, so each name gets a stand-in that
// stops the program, naming itself, should a check ever reach it.

#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void Reached(const char* name)
{
	std::fprintf(stderr, "the cross checks reached %s, which this build leaves out\n", name);
	std::abort();
}

} // namespace

extern "C"
{
void BZ2_bzDecompress() { Reached("BZ2_bzDecompress"); }
void BZ2_bzDecompressEnd() { Reached("BZ2_bzDecompressEnd"); }
void BZ2_bzDecompressInit() { Reached("BZ2_bzDecompressInit"); }
void archive_entry_filetype() { Reached("archive_entry_filetype"); }
void archive_entry_pathname() { Reached("archive_entry_pathname"); }
void archive_entry_pathname_utf8() { Reached("archive_entry_pathname_utf8"); }
void archive_entry_size() { Reached("archive_entry_size"); }
void archive_entry_size_is_set() { Reached("archive_entry_size_is_set"); }
void archive_errno() { Reached("archive_errno"); }
void archive_error_string() { Reached("archive_error_string"); }
void archive_read_data() { Reached("archive_read_data"); }
void archive_read_free() { Reached("archive_read_free"); }
void archive_read_new() { Reached("archive_read_new"); }
void archive_read_next_header() { Reached("archive_read_next_header"); }
void archive_read_open1() { Reached("archive_read_open1"); }
void archive_read_set_callback_data() { Reached("archive_read_set_callback_data"); }
void archive_read_set_read_callback() { Reached("archive_read_set_read_callback"); }
void archive_read_set_seek_callback() { Reached("archive_read_set_seek_callback"); }
void archive_read_set_skip_callback() { Reached("archive_read_set_skip_callback"); }
void archive_read_support_format_7zip() { Reached("archive_read_support_format_7zip"); }
void lzma_code() { Reached("lzma_code"); }
void lzma_end() { Reached("lzma_end"); }
void lzma_properties_decode() { Reached("lzma_properties_decode"); }
void lzma_raw_decoder() { Reached("lzma_raw_decoder"); }
void lzma_stream_decoder() { Reached("lzma_stream_decoder"); }
void utf8proc_encode_char() { Reached("utf8proc_encode_char"); }
void utf8proc_map() { Reached("utf8proc_map"); }
}
