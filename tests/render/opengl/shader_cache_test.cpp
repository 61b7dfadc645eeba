// The shader cache file: its reader's limits and damage checks, the writer's
// order, limit and safe replacement, and the binaries it hands to the
// driver (only in a format the driver offers).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "filesystem/files.h"
#include "render/opengl/shader_fixture.h"
#include "render/opengl/shader_program.h"
#include "support/fixtures.h"
#include "support/tempdir.h"

using namespace OpenGLRenderer;

namespace
{

struct Entry
{
	std::string key;
	uint32_t format;
	std::vector<uint8_t> data;
};

std::string Key(int number)
{
	char key[33];
	snprintf(key, sizeof(key), "%032x", number);
	return key;
}

std::vector<uint8_t> CacheFile(const std::vector<Entry>& entries, int count = -1, const char* magic = "QVSC")
{
	std::vector<uint8_t> bytes(magic, magic + 4);
	testsupport::putLE32(bytes, uint32_t(count < 0 ? int(entries.size()) : count));
	for (const Entry& entry : entries)
	{
		bytes.insert(bytes.end(), entry.key.begin(), entry.key.end());
		testsupport::putLE32(bytes, entry.format);
		testsupport::putLE32(bytes, uint32_t(entry.data.size()));
		bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
	}
	return bytes;
}

// The message of the reader's error, empty when it accepted the file.
std::string Read(const std::vector<uint8_t>& bytes, ShaderCacheMap& cache)
{
	FileSys::FileReader reader;
	reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
	try
	{
		ReadShaderCacheFile(reader, cache);
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return std::string();
}

std::vector<Entry> Entries(int count, size_t size = 3)
{
	std::vector<Entry> entries;
	for (int i = 0; i < count; i++) entries.push_back({Key(i), uint32_t(i), std::vector<uint8_t>(size, uint8_t(i))});
	return entries;
}

} // namespace

TEST(ShaderCacheFile, LimitsAndDamageAreChecked)
{
	struct Case
	{
		const char* what;
		std::vector<uint8_t> bytes;
		const char* error;
	};
	std::vector<uint8_t> truncated = CacheFile(Entries(3));
	truncated.pop_back();
	std::vector<uint8_t> shortKey = CacheFile(Entries(1));
	shortKey.resize(8 + 20);
	std::vector<Entry> badKey = Entries(1);
	badKey[0].key[5] = 'G';
	std::vector<Entry> big = Entries(1, 0);
	big[0].data.resize(MaxCachedShaderSize);
	const Case cases[] = {
		{"512 entries", CacheFile(Entries(512)), ""},
		{"a binary of the largest size", CacheFile(big), ""},
		{"no entries", CacheFile({}), ""},
		{"513 entries", CacheFile(Entries(513)), "Too many shaders cached"},
		{"count above the entries", CacheFile(Entries(2), 3), "Read error"},
		{"truncated last binary", truncated, "Read error"},
		{"truncated key", shortKey, "Read error"},
		{"key not hexadecimal", CacheFile(badKey), "Read error"},
		{"wrong magic", CacheFile(Entries(1), -1, "QVSD"), "Not a shader cache file"},
		{"empty file", {}, "Not a shader cache file"},
	};
	for (const Case& test : cases)
	{
		ShaderCacheMap cache;
		EXPECT_EQ(Read(test.bytes, cache), test.error) << test.what;
	}
	// One byte over the size limit is rejected before the binary is read.
	std::vector<uint8_t> over = CacheFile(Entries(1, 0));
	over[8 + 32 + 4] = 0x01;
	over[8 + 32 + 6] = 0x10;
	ShaderCacheMap cache;
	EXPECT_EQ(Read(over, cache), "Shader too big, probably file corruption");

	// A later duplicate replaces an earlier one.
	std::vector<Entry> twice = Entries(2);
	twice[1].key = twice[0].key;
	ShaderCacheMap duplicates;
	EXPECT_EQ(Read(CacheFile(twice), duplicates), "");
	ASSERT_EQ(duplicates.size(), 1u);
	EXPECT_EQ(duplicates.begin()->second.format, 1u);
}

TEST(ShaderCacheFile, TheWriterKeepsKeyOrderTheLimitAndThisRunsEntries)
{
	testsupport::TempDir folder;
	const std::string path = (folder.path() / "shadercache.qvsc").string();
	ShaderCacheMap cache;
	for (int i = 600; i-- > 0;)
	{
		CachedProgramBinary& entry = cache[FString(Key(i).c_str())];
		entry.format = uint32_t(i);
		entry.data.Resize(2);
		entry.data[0] = entry.data[1] = uint8_t(i);
		// This run found or saved the last hundred.
		entry.usedThisRun = i >= 500;
	}
	ASSERT_TRUE(WriteShaderCacheFile(path.c_str(), cache));
	const std::vector<uint8_t> bytes = testsupport::readFile(path);
	ASSERT_GE(bytes.size(), 8u);
	EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QVSC");
	EXPECT_EQ(bytes[4] | bytes[5] << 8, 512);
	ShaderCacheMap back;
	ASSERT_EQ(Read(bytes, back), "");
	ASSERT_EQ(back.size(), 512u);
	// Every entry of this run is kept, then the others by key; in the file
	// all stand in key order.
	EXPECT_EQ(back.count(FString(Key(599).c_str())), 1u);
	EXPECT_EQ(back.count(FString(Key(411).c_str())), 1u);
	EXPECT_EQ(back.count(FString(Key(412).c_str())), 0u);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[8]), 32), Key(0));
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[8 + 42]), 32), Key(1));
	EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(ShaderCacheFile, AWriteThatFailsHalfwayLeavesTheOldFile)
{
	testsupport::TempDir folder;
	const std::string path = (folder.path() / "shadercache.qvsc").string();
	ShaderCacheMap small;
	small[FString(Key(1).c_str())].data.Resize(10);
	ASSERT_TRUE(WriteShaderCacheFile(path.c_str(), small));
	const std::vector<uint8_t> before = testsupport::readFile(path);

	ShaderCacheMap large;
	for (int i = 0; i < 20; i++) large[FString(Key(i).c_str())].data.Resize(100000);
	// The file-size limit stops the write after 64 KiB.
	struct sigaction ignore = {}, previous = {};
	ignore.sa_handler = SIG_IGN;
	sigaction(SIGXFSZ, &ignore, &previous);
	rlimit limit = {}, saved = {};
	getrlimit(RLIMIT_FSIZE, &saved);
	limit.rlim_cur = 65536;
	limit.rlim_max = saved.rlim_max;
	setrlimit(RLIMIT_FSIZE, &limit);
	const bool written = WriteShaderCacheFile(path.c_str(), large);
	setrlimit(RLIMIT_FSIZE, &saved);
	sigaction(SIGXFSZ, &previous, nullptr);

	EXPECT_FALSE(written);
	EXPECT_EQ(testsupport::readFile(path), before);
	EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
	ShaderCacheMap back;
	EXPECT_EQ(Read(before, back), "");

	// A folder that cannot take the file is no error either.
	EXPECT_FALSE(WriteShaderCacheFile((folder.path() / "missing" / "shadercache.qvsc").c_str(), small));
}

namespace
{

int binaryUploads = 0;
PFNGLPROGRAMBINARYPROC realProgramBinary;

void APIENTRY CountProgramBinary(GLuint program, GLenum format, const void* binary, GLsizei length)
{
	binaryUploads++;
	realProgramBinary(program, format, binary, length);
}

class ShaderCacheTest : public gltest::ShaderTest
{
};

} // namespace

TEST_F(ShaderCacheTest, BinariesInAFormatTheDriverLacksAreCompiledFromSource)
{
	Start(45);
	REQUIRE_SHADER_FRAME_BUFFER();
	ForceShaderCacheActive(1);
	ResetShaderCache();
	// A cache file written elsewhere: the right keys, a foreign format.
	glRenderer->mPresentShader->Bind();
	const FString vertex = glRenderer->mPresentShader->mShader->Source(FShaderProgram::Vertex);
	const FString fragment = glRenderer->mPresentShader->mShader->Source(FShaderProgram::Fragment);
	const std::vector<uint8_t> foreign = CacheFile({{ComputeShaderCacheKey(vertex, fragment).GetChars(), 0x7fff1234u, {1, 2, 3, 4}}});
	home->write(std::string(ShaderCacheFilePath(true).GetChars()).substr(home->path().string().size() + 1), foreign);
	ResetShaderCache();
	EXPECT_FALSE(IsProgramBinaryFormatSupported(0x7fff1234u));

	realProgramBinary = glProgramBinary;
	glProgramBinary = &CountProgramBinary;
	binaryUploads = 0;
	delete glRenderer->mPresentShader;
	glRenderer->mPresentShader = new FPresentShader;
	glRenderer->mPresentShader->Bind();
	glProgramBinary = realProgramBinary;
	EXPECT_EQ(binaryUploads, 0);
	GLint status = 0;
	glGetProgramiv(glRenderer->mPresentShader->mShader->Handle(), GL_LINK_STATUS, &status);
	EXPECT_EQ(status, GL_TRUE);
}

TEST_F(ShaderCacheTest, ADamagedCacheFileIsRebuiltFromWhatIsLinked)
{
	Start(45);
	REQUIRE_SHADER_FRAME_BUFFER();
	GLint formats = 0;
	glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
	if (formats <= 0) GTEST_SKIP() << "The driver offers no program binary formats";
	ForceShaderCacheActive(1);
	const std::string file = ShaderCacheFilePath(true).GetChars();
	home->write(file.substr(home->path().string().size() + 1), std::string("QVSC\xff\xff\xff\xff", 8));
	ResetShaderCache();
	for (unsigned i = 0; i < 3; i++) Manager().Collection(0)->Material(i);
	// Programs linked in the middle of a frame are written after it, in one go.
	EXPECT_EQ(testsupport::readFile(file).size(), 8u);
	frameBuffer->Swap();
	ShaderCacheMap written;
	ASSERT_EQ(Read(testsupport::readFile(file), written), "");
	EXPECT_EQ(written.size(), 3u);

	// The next run takes the binaries from the file and links them.
	realProgramBinary = glProgramBinary;
	glProgramBinary = &CountProgramBinary;
	binaryUploads = 0;
	ResetShaderCache();
	FShaderCollection collection(NORMAL_PASS);
	for (unsigned i = 0; i < 3; i++) collection.Material(i);
	glProgramBinary = realProgramBinary;
	EXPECT_EQ(binaryUploads, 3);
	for (unsigned i = 0; i < 3; i++)
	{
		EXPECT_EQ(collection.Material(i)->hVertProg, 0u);
		GLint status = 0;
		glGetProgramiv(collection.Material(i)->hShader, GL_LINK_STATUS, &status);
		EXPECT_EQ(status, GL_TRUE);
	}
}
