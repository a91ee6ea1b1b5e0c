// Text helpers over zero-terminated 8-bit texts.
#include "modules/modlib/strutil.h"

#include <cstring>
#include <string>

#include "modules/modlib/sysinfo.h"

void copy_chars(char* destination, const char* source, int n)
{
    if (n > 0)
        std::memcpy(destination, source, static_cast<size_t>(n));
}

void copy_n_terminated(char* destination, const char* source, int n)
{
    const size_t len = n > 0 ? strnlen(source, static_cast<size_t>(n)) : 0;
    std::memcpy(destination, source, len);
    destination[len] = '\0';
}

void copy_double_nul(char* destination, const char* source)
{
    const size_t len = std::strlen(source);
    std::memmove(destination, source, len + 1);
    destination[len + 2] = '\0';
}

void concat_double_nul(char* destination, const char* source)
{
    copy_double_nul(destination + std::strlen(destination), source);
}

char* rtrim(char* text)
{
    size_t n = std::strlen(text);
    // Unsigned: bytes from 0x80 up are letters and signs of the code page.
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= 32)
        --n;
    text[n] = '\0';
    return text;
}

char* ltrim(char* text)
{
    size_t skip = 0;
    for (;;) {
        const auto c = static_cast<unsigned char>(text[skip]);
        if (c == 0 || (c >= 33 && c <= 127))
            break;
        ++skip;
    }
    if (skip > 0)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    return text;
}

char* strip_leading_nonprint(char* text) { return ltrim(text); }

void replace_char(char* text, char from, char to)
{
    for (; *text; ++text) {
        if (*text == from)
            *text = to;
    }
}

void insert_text(const char* inserted, char* text, int position)
{
    const size_t len = std::strlen(text);
    if (position < 0 || static_cast<size_t>(position) > len)
        return;
    const size_t add = std::strlen(inserted);
    std::memmove(text + position + add, text + position, len - static_cast<size_t>(position) + 1);
    std::memcpy(text + position, inserted, add);
}

void pad_right(char* destination, const char* source, int width)
{
    if (width <= 0) {
        destination[0] = '\0';
        return;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t len = strnlen(source, w);
    std::memmove(destination, source, len);
    std::memset(destination + len, ' ', w - len);
    destination[w] = '\0';
}

void pad_text(char* destination, const char* source, int alignment, int width)
{
    if (width <= 0) {
        destination[0] = '\0';
        return;
    }
    const size_t len = std::strlen(source);
    if (len >= static_cast<size_t>(width)) {
        copy_n_terminated(destination, source, width);
        return;
    }
    const size_t p = static_cast<size_t>(width) - len;
    size_t left;
    switch (alignment) {
    case 0: left = 0; break;
    case 1: left = p - p / 2; break;
    case 2: left = p; break;
    default: return;
    }
    std::memset(destination, ' ', left);
    std::memcpy(destination + left, source, len);
    std::memset(destination + left + len, ' ', p - left);
    destination[width] = '\0';
}

char* nth_token(char* destination, const char* text, const char* delimiters, int n)
{
    destination[0] = '\0';
    if (!text)
        return destination;
    // strtok_r on a private copy: the caller's text stays intact and no
    // tokenizer state is shared with other users on the thread.
    std::string copy(text);
    char* save = nullptr;
    const char* delims = delimiters ? delimiters : "";
    char* token = strtok_r(copy.data(), delims, &save);
    for (int i = 1; token && i < n; ++i)
        token = strtok_r(nullptr, delims, &save);
    if (token)
        std::strcpy(destination, token);
    return destination;
}

void thousands_text(char* destination, long long value)
{
    // The magnitude as unsigned, so the most negative value needs no special case.
    unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
    const char sep = locale_thousand_sep();
    char rev[32];
    int n = 0;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            rev[n++] = sep;
        rev[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
        ++digits;
    } while (v != 0);
    if (value < 0)
        rev[n++] = '-';
    for (int i = 0; i < n; ++i)
        destination[i] = rev[n - 1 - i];
    destination[n] = '\0';
}
