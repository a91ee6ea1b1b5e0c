// Embedded resources: the packer's head, digest and stream, and the look-up.
#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

#include "core/md5.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "testutil.h"
#include "kvxtestdata.h"

namespace {
uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
} // namespace

TEST(EmbeddedResources, PackedFileHasTheZlbHeadAndInflatesToTheOriginal)
{
    const TResourceEntry* r = FindResourceEntry(999, "BINARY");
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->Size, 32u);
    const unsigned char* d = r->Data;
    EXPECT_EQ(std::memcmp(d, "ZLB\0", 4), 0);
    EXPECT_EQ(U32(d + 4), 0u);
    const std::string original = ReadFileText(KVX_TEST_DATA_DIR "/packed_sample.txt");
    EXPECT_EQ(U32(d + 8), original.size());
    const uint32_t zsize = U32(d + 12);
    ASSERT_EQ(zsize + 32u, r->Size);
    uint8_t digest[16];
    Md5Buffer(d + 32, zsize, digest);
    EXPECT_EQ(std::memcmp(digest, d + 16, 16), 0);
    std::string out(original.size(), '\0');
    uLongf outLen = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen, d + 32, zsize), Z_OK);
    EXPECT_EQ(out, original);
}

TEST(EmbeddedResources, UnknownIdOrTypeGivesTheWindowsCode)
{
    int err = 0;
    EXPECT_EQ(FindResourceEntry(12345, "BINARY", &err), nullptr);
    EXPECT_EQ(err, ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceEntry(999, "ICON", &err), nullptr);
    EXPECT_EQ(err, ERROR_RESOURCE_TYPE_NOT_FOUND);
}
