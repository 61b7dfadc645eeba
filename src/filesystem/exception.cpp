#include "filesystem/files.h"

#include <cstdio>

namespace FileSys
{

FileSystemException::FileSystemException(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(message, sizeof(message), format, arguments);
	va_end(arguments);
}

FileSystemException::FileSystemException(const char* format, va_list arguments)
{
	vsnprintf(message, sizeof(message), format, arguments);
}

}
