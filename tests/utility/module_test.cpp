// Loading shared libraries by name and resolving their symbols.
#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <string>

#include "utility/module.h"

namespace
{

TEST(Module, LoadsTheFirstUsableLibrary)
{
	FModule module;
	ModuleSymbol cosine(module, "cos");
	ModuleSymbol missing(module, "velmor_no_such_function", true);
	EXPECT_TRUE(module.Load({ "", "libm.so.6" })) << "an empty name is skipped";
	EXPECT_TRUE(module.IsLoaded());
	ASSERT_NE(cosine.Address, nullptr);
	EXPECT_EQ(reinterpret_cast<double (*)(double)>(cosine.Address)(0.0), 1.0);
	EXPECT_EQ(missing.Address, nullptr) << "an optional symbol may be missing";
	EXPECT_EQ(module.GetSym("sin"), dlsym(RTLD_DEFAULT, "sin"));
	module.Unload();
	EXPECT_FALSE(module.IsLoaded());
	EXPECT_EQ(module.GetSym("sin"), nullptr);
}

TEST(Module, AMissingRequiredSymbolMovesOnToTheNextName)
{
	FModule module;
	// libdl has no cosine (nor has the C library it depends on); libm does.
	ModuleSymbol cosine(module, "cos");
	EXPECT_TRUE(module.Load({ "libdl.so.2", "libm.so.6" }));
	void* libm = dlopen("libm.so.6", RTLD_LAZY | RTLD_NOLOAD);
	ASSERT_NE(libm, nullptr);
	EXPECT_EQ(cosine.Address, dlsym(libm, "cos"));
	dlclose(libm);

	FModule never;
	ModuleSymbol absent(never, "velmor_no_such_function");
	EXPECT_FALSE(never.Load({ "libm.so.6" }));
	EXPECT_FALSE(never.IsLoaded()) << "closed again";
	EXPECT_FALSE(never.Load({}));
	never.Unload();

	FModule unloaded;
	unloaded.Unload();
	EXPECT_FALSE(unloaded.IsLoaded());
}

TEST(Module, OnlyPlainLibraryNamesReachTheLoader)
{
	struct Case
	{
		const char* name;
		bool accepted;
	};
	const Case cases[] = {
		{ "libm.so.6", true },
		{ "libSDL2-2.0.so.0", true },
		{ "libfoo.so", true },
		{ "/usr/lib/x86_64-linux-gnu/libm.so.6", false },
		{ "../libm.so.6", false },
		{ "./libm.so.6", false },
		{ "sub/libm.so", false },
		{ "libm.so.6x", false },
		{ "libm.sox", false },
		{ ".so", false },
		{ "lib\nm.so", false },
		{ "", false },
		{ nullptr, false },
	};
	for (const Case& test : cases)
	{
		EXPECT_EQ(FModule_IsLibraryName(test.name), test.accepted) << (test.name ? test.name : "(null)");
	}
	FModule module;
	EXPECT_FALSE(module.Open("/usr/lib/x86_64-linux-gnu/libm.so.6"));
	EXPECT_FALSE(module.IsLoaded());
	EXPECT_STREQ(module.GetError().GetChars(), "\"/usr/lib/x86_64-linux-gnu/libm.so.6\" is no plain shared-library name");
	EXPECT_TRUE(module.Open("libm.so.6"));
	EXPECT_STREQ(module.GetError().GetChars(), "") << "a success forgets the last failure";
}

TEST(Module, AFailedOpenSaysWhichLibraryAndWhy)
{
	FModule module;
	EXPECT_FALSE(module.Open("libvelmor-no-such-library.so.1"));
	EXPECT_FALSE(module.IsLoaded());
	const std::string error = module.GetError().GetChars();
	EXPECT_NE(error.find("libvelmor-no-such-library.so.1: cannot open shared object file"), std::string::npos) << error;
}

TEST(Module, ProgramDirectory)
{
	EXPECT_STREQ(FModule_GetProgDir().GetChars(), ".");
	FModule_SetProgDir("/opt/velmor");
	EXPECT_STREQ(FModule_GetProgDir().GetChars(), "/opt/velmor");
	FModule_SetProgDir(nullptr);
	EXPECT_STREQ(FModule_GetProgDir().GetChars(), ".");
}

}
