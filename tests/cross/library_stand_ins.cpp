// The outside libraries of the archive readers (bzip2, xz, 7z through
// libarchive), of file-name normalisation (utf8proc), of the sound output
// (OpenAL), the movies (libvpx) and WebP pictures (libwebp) have no static
// aarch64 build with all their own dependencies here, and the checks open no
// such file, and play with no sound. The engine folders still name them from code the linker keeps for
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
void WebPDecode() { Reached("WebPDecode"); }
void WebPDemuxDelete() { Reached("WebPDemuxDelete"); }
void WebPDemuxGetChunk() { Reached("WebPDemuxGetChunk"); }
void WebPDemuxInternal() { Reached("WebPDemuxInternal"); }
void WebPDemuxReleaseChunkIterator() { Reached("WebPDemuxReleaseChunkIterator"); }
void WebPFreeDecBuffer() { Reached("WebPFreeDecBuffer"); }
void WebPGetInfo() { Reached("WebPGetInfo"); }
void WebPInitDecoderConfigInternal() { Reached("WebPInitDecoderConfigInternal"); }
void alBufferData() { Reached("alBufferData"); }
void alBufferiv() { Reached("alBufferiv"); }
void alDeleteBuffers() { Reached("alDeleteBuffers"); }
void alDeleteSources() { Reached("alDeleteSources"); }
void alDistanceModel() { Reached("alDistanceModel"); }
void alEnable() { Reached("alEnable"); }
void alGenBuffers() { Reached("alGenBuffers"); }
void alGenSources() { Reached("alGenSources"); }
void alGetBufferi() { Reached("alGetBufferi"); }
void alGetError() { Reached("alGetError"); }
void alGetInteger() { Reached("alGetInteger"); }
void alGetProcAddress() { Reached("alGetProcAddress"); }
void alGetSourcef() { Reached("alGetSourcef"); }
void alGetSourcei() { Reached("alGetSourcei"); }
void alGetString() { Reached("alGetString"); }
void alIsBuffer() { Reached("alIsBuffer"); }
void alIsExtensionPresent() { Reached("alIsExtensionPresent"); }
void alListener3f() { Reached("alListener3f"); }
void alListenerf() { Reached("alListenerf"); }
void alListenerfv() { Reached("alListenerfv"); }
void alSource3f() { Reached("alSource3f"); }
void alSource3i() { Reached("alSource3i"); }
void alSourcePause() { Reached("alSourcePause"); }
void alSourcePausev() { Reached("alSourcePausev"); }
void alSourcePlay() { Reached("alSourcePlay"); }
void alSourcePlayv() { Reached("alSourcePlayv"); }
void alSourceQueueBuffers() { Reached("alSourceQueueBuffers"); }
void alSourceRewind() { Reached("alSourceRewind"); }
void alSourceStop() { Reached("alSourceStop"); }
void alSourceUnqueueBuffers() { Reached("alSourceUnqueueBuffers"); }
void alSourcef() { Reached("alSourcef"); }
void alSourcei() { Reached("alSourcei"); }
void alSpeedOfSound() { Reached("alSpeedOfSound"); }
void alcCloseDevice() { Reached("alcCloseDevice"); }
void alcCreateContext() { Reached("alcCreateContext"); }
void alcDestroyContext() { Reached("alcDestroyContext"); }
void alcGetCurrentContext() { Reached("alcGetCurrentContext"); }
void alcGetError() { Reached("alcGetError"); }
void alcGetIntegerv() { Reached("alcGetIntegerv"); }
void alcGetProcAddress() { Reached("alcGetProcAddress"); }
void alcGetString() { Reached("alcGetString"); }
void alcIsExtensionPresent() { Reached("alcIsExtensionPresent"); }
void alcMakeContextCurrent() { Reached("alcMakeContextCurrent"); }
void alcOpenDevice() { Reached("alcOpenDevice"); }
void alcProcessContext() { Reached("alcProcessContext"); }
void alcSuspendContext() { Reached("alcSuspendContext"); }
void vpx_codec_control_() { Reached("vpx_codec_control_"); }
void vpx_codec_dec_init_ver() { Reached("vpx_codec_dec_init_ver"); }
void vpx_codec_decode() { Reached("vpx_codec_decode"); }
void vpx_codec_destroy() { Reached("vpx_codec_destroy"); }
void vpx_codec_get_frame() { Reached("vpx_codec_get_frame"); }
void vpx_codec_vp8_dx() { Reached("vpx_codec_vp8_dx"); }
void vpx_codec_vp9_dx() { Reached("vpx_codec_vp9_dx"); }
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
}
