#pragma once

#include <string>

#include <unistd.h>

// The running executable's full path; empty when it cannot be read.
inline std::string ExecutablePath()
{
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
        return {};
    buf.resize(static_cast<size_t>(n));
    return buf;
}
