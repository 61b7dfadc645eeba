// The shader cache file: whatever the reader accepts is written back and
// read again to the same entries; whatever it rejects is rejected with the
// engine's recoverable error.

#include <cstdlib>
#include <cstring>

#include "filesystem/files.h"
#include "render/opengl/shader_cache.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	OpenGLRenderer::ShaderCacheMap cache;
	FileSys::FileReader reader;
	reader.OpenMemory(data, int64_t(size));
	try
	{
		OpenGLRenderer::ReadShaderCacheFile(reader, cache);
	}
	catch (const CRecoverableError&)
	{
		return 0;
	}
	const std::string path = (fuzzsupport::ScratchFolder() / "shadercache.qvsc").string();
	if (!OpenGLRenderer::WriteShaderCacheFile(path.c_str(), cache)) abort();
	OpenGLRenderer::ShaderCacheMap again;
	FileSys::FileReader back;
	if (!back.OpenFile(path.c_str())) abort();
	OpenGLRenderer::ReadShaderCacheFile(back, again);
	if (again.size() != cache.size()) abort();
	for (const auto& [key, entry] : cache)
	{
		auto found = again.find(key);
		if (found == again.end() || found->second.format != entry.format) abort();
		const TArray<uint8_t>& a = entry.data;
		const TArray<uint8_t>& b = found->second.data;
		if (a.Size() != b.Size() || (a.Size() > 0 && memcmp(&a[0], &b[0], a.Size()) != 0)) abort();
	}
	return 0;
}
