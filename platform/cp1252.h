// Windows-1252, the 8-bit code page of the files the original program wrote.
// Conversions both ways; bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control characters of the same value, so
// every byte round-trips.
#pragma once
#include <string>
#include <string_view>
#include "platform/kvxplatform_export.h"

// Bytes in Windows-1252 to UTF-8.
KVXPLATFORM_API std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; characters outside the code page and malformed
// UTF-8 become "?".
KVXPLATFORM_API std::string Utf8ToCp1252(std::string_view utf8);
// True when the bytes are well-formed UTF-8: no stray continuation byte, no
// sequence cut short, overlong, beyond U+10FFFF or a surrogate.
KVXPLATFORM_API bool IsWellFormedUtf8(std::string_view bytes);
// The Unicode code point of one Windows-1252 byte.
KVXPLATFORM_API char32_t Cp1252ToUnicode(unsigned char byte);
