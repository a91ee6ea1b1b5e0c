// Path and file helpers.
#include "modules/modlib/pathutil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "modules/modlib/exepath.h"
#include "modules/modlib/strutil.h"
#include "modules/modlib/textbuf.h"

namespace {

// The program folder without a trailing "/" (the root stays "/").
std::string ProgramFolder()
{
    std::string folder;
    if (const char* env = std::getenv("KVX_PROGRAM_DIR"); env && *env) {
        folder = env;
    } else {
        const std::string exe = ExecutablePath();
        const size_t slash = exe.rfind('/');
        if (slash == std::string::npos)
            return {};
        folder = exe.substr(0, slash);
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder.empty() ? "/" : folder;
}

// Copies a result into a MODLIB_PATH_SIZE destination, or an empty text when
// it needs more than `reserve` bytes beyond its terminator that are not there.
void StorePath(char* destination, const std::string& path, size_t reserve)
{
    if (path.size() + 1 + reserve > static_cast<size_t>(MODLIB_PATH_SIZE)) {
        std::memset(destination, 0, 1 + reserve);
        return;
    }
    std::memcpy(destination, path.c_str(), path.size() + 1);
}

std::string WithoutTrailingSlash(std::string p)
{
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

} // namespace

int last_delimiter(const char* delimiters, const char* text)
{
    for (size_t i = std::strlen(text); i > 0; --i) {
        if (text[i - 1] != '\0' && std::strchr(delimiters, text[i - 1]))
            return static_cast<int>(i);
    }
    return 0;
}

void extract_file_path(const char* path, char* destination)
{
    const int end = last_delimiter("/", path);
    std::memmove(destination, path, static_cast<size_t>(end));
    destination[end] = '\0';
}

char* exclude_trailing_backslash(char* text)
{
    if (!text || !*text)
        return text;
    const size_t len = std::strlen(text);
    if (len > 1 && text[len - 1] == '/')
        text[len - 1] = '\0';
    return text;
}

char* include_trailing_backslash(char* text)
{
    if (!text || !*text)
        return text;
    const size_t len = std::strlen(text);
    if (text[len - 1] != '/') {
        text[len] = '/';
        text[len + 1] = '\0';
    }
    return text;
}

void change_file_ext(const char* name, char* destination, const char* extension)
{
    const char* slash = std::strrchr(name, '/');
    const char* dot = std::strrchr(slash ? slash + 1 : name, '.');
    const size_t keep = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    std::string out(name, keep);
    if (extension && *extension) {
        if (*extension != '.')
            out += '.';
        out += extension;
    }
    std::memcpy(destination, out.c_str(), out.size() + 1);
}

bool is_directory(const char* path)
{
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool force_directories(const char* path)
{
    if (!path || !*path)
        return false;
    const std::string p = WithoutTrailingSlash(path);
    // The root is this platform's counterpart of a bare drive.
    if (p == "/" || is_directory(p.c_str()))
        return true;
    const size_t slash = p.rfind('/');
    if (slash != std::string::npos) {
        const std::string parent = slash == 0 ? "/" : p.substr(0, slash);
        if (parent == p)
            return true;
        if (!force_directories(parent.c_str()))
            return false;
    }
    // Another process may have made it in the meantime.
    return ::mkdir(p.c_str(), 0777) == 0 || (errno == EEXIST && is_directory(p.c_str()));
}

char* special_folder_path(int folder_code)
{
    std::string folder;
    const char* home = std::getenv("HOME");
    switch (folder_code) {
    case CSIDL_PERSONAL:
        if (home && *home)
            folder = home;
        break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && *xdg == '/')
            folder = xdg;
        else if (home && *home)
            folder = std::string(home) + "/.local/share";
        break;
    default:
        return nullptr;
    }
    if (folder.empty() || !force_directories(folder.c_str()))
        return nullptr;
    if (folder.back() != '/')
        folder += '/';
    auto* block = static_cast<char*>(gmem_alloc(static_cast<int32_t>(folder.size() + 1)));
    if (block)
        std::memcpy(block, folder.c_str(), folder.size() + 1);
    return block;
}

void module_ini_path(char* destination)
{
    const std::string exe = ExecutablePath();
    const std::string folder = ProgramFolder();
    if (exe.empty() || folder.empty()) {
        destination[0] = '\0';
        return;
    }
    std::string name = exe.substr(exe.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    StorePath(destination, (folder == "/" ? folder : folder + "/") + name + ".ini", 0);
}

void program_folder(char* destination)
{
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        std::memset(destination, 0, 3);
        return;
    }
    const std::string text = folder == "/" ? folder : folder + "/";
    // Room for the double-zero end as well.
    if (text.size() + 3 > static_cast<size_t>(MODLIB_PATH_SIZE)) {
        std::memset(destination, 0, 3);
        return;
    }
    copy_double_nul(destination, text.c_str());
}

void shorten_path(char* path)
{
    if (std::strcmp(path, "/") == 0) {
        path[0] = '\0';
        return;
    }
    const bool lead = path[0] == '/';
    std::string rest(path + (lead ? 1 : 0));
    if (rest.compare(0, 4, ".../") == 0)
        rest.erase(0, 4);
    const size_t slash = rest.find('/');
    rest = slash == std::string::npos ? std::string() : ".../" + rest.substr(slash + 1);
    if (lead)
        rest.insert(0, 1, '/');
    std::memcpy(path, rest.c_str(), rest.size() + 1);
}

bool write_all(int file, const void* bytes, int32_t count)
{
    if (count < 0)
        return false;
    auto p = static_cast<const char*>(bytes);
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        const ssize_t n = ::write(file, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
