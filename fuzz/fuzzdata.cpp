// Every fuzz target gets a data folder of its own, made when the process
// starts, so that libFuzzer's parallel workers (-jobs, -workers) and runs of
// the same target at the same time never share the files they write. It lies
// in memory (/dev/shm) where the machine offers that, so the targets that
// save at every run are not bound by the disk, and goes when the process
// ends normally; a crash leaves it for a look at what was written.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string ownFolder;

void RemoveOwnFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(ownFolder, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string base = "/dev/shm";
    std::error_code ec;
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = base + "/kvxfuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return 0;  // the targets then find their files unwritable and skip the input
    ownFolder = buffer.data();
    ::setenv("KVX_DATA_DIR", ownFolder.c_str(), 1);
    std::atexit(RemoveOwnFolder);
    return 0;
}
