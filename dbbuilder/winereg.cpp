// Wine's registry text files and the prefix's drive mapping.
#include "dbbuilder/winereg.h"

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Fold(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded().toStdString();
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a string that starts at text[pos] (just after its opening delimiter)
// up to the unescaped closing delimiter. On return pos is past the closing
// delimiter; false when the line ends first.
bool ReadEscaped(const std::string& text, size_t& pos, char close, std::string& out)
{
    std::u16string units;
    std::string raw;  // UTF-8 bytes not yet converted
    auto flush = [&] {
        if (!raw.empty()) {
            units += QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).toStdU16String();
            raw.clear();
        }
    };
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == close) {
            flush();
            out = QString::fromStdU16String(units).toStdString();
            return true;
        }
        if (c != '\\' || pos >= text.size()) {
            raw += c;
            continue;
        }
        const char e = text[pos++];
        switch (e) {
        case 'n': raw += '\n'; break;
        case 'r': raw += '\r'; break;
        case 't': raw += '\t'; break;
        case 'a': raw += '\a'; break;
        case 'b': raw += '\b'; break;
        case 'e': raw += '\x1b'; break;
        case 'f': raw += '\f'; break;
        case 'v': raw += '\v'; break;
        case 'x': {
            unsigned v = 0;
            int n = 0;
            while (n < 4 && pos < text.size() && HexDigit(text[pos]) >= 0) {
                v = v * 16 + static_cast<unsigned>(HexDigit(text[pos++]));
                ++n;
            }
            if (n == 0) {
                raw += 'x';
                break;
            }
            flush();
            units += static_cast<char16_t>(v);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                unsigned v = static_cast<unsigned>(e - '0');
                for (int n = 1; n < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7'; ++n)
                    v = v * 8 + static_cast<unsigned>(text[pos++] - '0');
                flush();
                units += static_cast<char16_t>(v);
            } else {
                raw += e;  // \\ \" \[ \] and anything else: the character itself
            }
        }
    }
    return false;
}

std::string TrimEnd(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

bool TWineRegistry::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        keys_.clear();
        win64_ = false;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    LoadText(text.str());
    return true;
}

void TWineRegistry::LoadText(const std::string& text)
{
    keys_.clear();
    win64_ = false;
    std::map<std::string, TValue>* current = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = TrimEnd(line);
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (line == "#arch=win64") win64_ = true;
            continue;
        }
        if (line[0] == ';') continue;
        if (line[0] == '[') {
            size_t pos = 1;
            std::string name;
            current = ReadEscaped(line, pos, ']', name) ? &keys_[Fold(name)] : nullptr;
            continue;
        }
        if (!current || (line[0] != '"' && line[0] != '@')) continue;

        std::string name;
        size_t pos = 1;
        if (line[0] == '@') {
            name = "@";
        } else if (!ReadEscaped(line, pos, '"', name)) {
            continue;
        }
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        const std::string data = line.substr(pos);
        // Binary data runs on over lines that end in a backslash.
        std::string tail = data;
        while (!tail.empty() && tail.back() == '\\' && data[0] != '"' && !StartsWith(data, "str")) {
            if (!std::getline(in, tail)) break;
            tail = TrimEnd(tail);
        }
        const std::string key = Fold(name);
        if (data == "-") {
            current->erase(key);
            continue;
        }
        TValue v;
        size_t start = std::string::npos;
        if (StartsWith(data, "\"")) {
            start = 1;
        } else if (StartsWith(data, "str:\"")) {
            start = 5;
        } else if (StartsWith(data, "str(2):\"")) {
            start = 8;
            v.Expand = true;
        }
        if (start != std::string::npos) {
            size_t p = start;
            v.IsString = ReadEscaped(data, p, '"', v.Text);
        }
        (*current)[key] = v;  // a later line replaces an earlier one
    }
}

const TWineRegistry::TValue* TWineRegistry::Find(const std::string& key, const std::string& value) const
{
    const auto k = keys_.find(Fold(key));
    if (k == keys_.end()) return nullptr;
    const auto v = k->second.find(Fold(value));
    return v == k->second.end() ? nullptr : &v->second;
}

std::string TWineRegistry::Expand(const std::string& text) const
{
    static const char* const kEnvironmentKeys[] = {
        "Environment",
        "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
    };
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('%', pos);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        if (close == std::string::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        const std::string name = text.substr(open + 1, close - open - 1);
        std::string value;
        bool found = false;
        for (const char* envKey : kEnvironmentKeys) {
            const TValue* v = Find(envKey, name);
            if (v && v->IsString) {
                value = v->Text;  // not expanded again: no loops through the environment
                found = true;
                break;
            }
        }
        if (!found && Fold(name) == "systemdrive") {
            value = "C:";
            found = true;
        }
        if (found) {
            out += value;
            pos = close + 1;
        } else {
            out += '%';  // unknown names stay as written
            pos = open + 1;
        }
    }
    return out;
}

bool TWineRegistry::ReadString(const std::string& key, const std::string& value, std::string& out) const
{
    const TValue* v = Find(key, value);
    if (!v || !v->IsString) return false;
    out = v->Expand ? Expand(v->Text) : v->Text;
    return true;
}

std::string FindWinePrefix(const std::string& configured)
{
    auto strip = [](std::string p) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    };
    if (const char* env = std::getenv("WINEPREFIX"); env && *env) return strip(env);
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::error_code ec;
        const std::string dotWine = std::string(home) + "/.wine";
        if (fs::is_directory(dotWine, ec)) return dotWine;
    }
    return strip(configured);
}

std::string WindowsPathToPrefix(const std::string& prefix, const std::string& windowsPath)
{
    if (prefix.empty() || windowsPath.size() < 2 || windowsPath[1] != ':') return {};
    const char letter = windowsPath[0];
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return {};
    const char lower = static_cast<char>(letter | 0x20);

    std::error_code ec;
    fs::path base = fs::path(prefix) / "dosdevices" / (std::string(1, lower) + ":");
    if (fs::is_directory(base, ec)) {
        const fs::path resolved = fs::canonical(base, ec);
        if (!ec) base = resolved;
    } else if (lower == 'c') {
        base = fs::path(prefix) / "drive_c";
    } else {
        return {};
    }

    return MatchPathCase(base.string(), windowsPath.substr(2));
}

std::string MatchPathCase(const std::string& base, const std::string& relative)
{
    const bool trailing = !relative.empty() && (relative.back() == '\\' || relative.back() == '/');
    std::vector<std::string> parts;
    std::string part;
    for (char c : relative) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);

    std::error_code ec;
    const fs::path root(base);
    fs::path path = root;
    bool matching = true;  // stop looking once a component is missing
    for (const std::string& p : parts) {
        if (p == ".") continue;
        if (p == "..") {
            // Never above the base, as never above a drive's root on Windows.
            if (path != root) path = path.parent_path();
            continue;
        }
        fs::path next = path / p;
        if (matching && !fs::exists(next, ec)) {
            const std::string want = Fold(p);
            bool found = false;
            for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
                if (Fold(it->path().filename().string()) == want) {
                    next = it->path();
                    found = true;
                    break;
                }
            }
            matching = found;
        }
        path = next;
    }
    std::string out = path.string();
    if (trailing && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

TWinePrefixRegistry::TWinePrefixRegistry(std::string prefix) : prefix_(std::move(prefix))
{
    if (const char* file = std::getenv("KVX_REGISTRY_FILE"); file && *file) {
        user_.LoadFile(file);
        machine_.LoadFile(file);
        return;
    }
    if (prefix_.empty()) return;
    user_.LoadFile(prefix_ + "/user.reg");
    machine_.LoadFile(prefix_ + "/system.reg");
}

bool TWinePrefixRegistry::ReadString(TRoot root, const std::string& key, const std::string& value,
                                     std::string& out) const
{
    const TWineRegistry& hive = root == rkCurrentUser ? user_ : machine_;
    std::string twin;
    if (hive.Is64Bit() && Fold(key.substr(0, 9)) == "software\\")
        twin = "Software\\Wow6432Node\\" + key.substr(9);
    if (twin.empty()) return hive.ReadString(key, value, out);
    if (root == rkLocalMachine)
        return hive.ReadString(twin, value, out) || hive.ReadString(key, value, out);
    return hive.ReadString(key, value, out) || hive.ReadString(twin, value, out);
}
