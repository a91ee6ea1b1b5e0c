// The 8-bit BMP texture: loading with every header field checked against the
// file, palette lookups and clamped texel access.
#include "map/globetexture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "map/globeexception.h"
#include "platform/errors.h"
#include "platform/savefile.h"

namespace {

// Header versions after the 40-byte one grow it to 52, 56, 108 or 124 bytes;
// the fields this reader uses sit in the first 40 in every version.
constexpr uint32_t MinInfoHeaderSize = sizeof(TBitmapInfoHeader);
constexpr uint32_t MaxInfoHeaderSize = 124;

[[noreturn]] void Refuse(const std::string& fileName, const std::string& reason)
{
    throw EGlobeException("TTextureData.LoadFromFile: %s in %s", {reason, fileName});
}

} // namespace

TTextureData::TTextureData()
    : Rect{-GlobeUnitsHalfTurn, -GlobeUnitsQuarterTurn, static_cast<int32_t>(GlobeUnitsFullTurn), GlobeUnitsHalfTurn}
{
}

bool TTextureData::LoadFromFile(const std::string& fileName)
{
    if (!FileExists(fileName))
        return false;
    // A bitmap of 16384 x 8192 colour indexes is 128 MiB: room for the
    // largest texture the map could use, and a bound on what is allocated.
    constexpr uint64_t kMaxTextureFileBytes = 256u << 20;
    TMemoryStream file;
    if (const int rc = file.LoadFromFile(fileName, kMaxTextureFileBytes); rc != 0)
        Refuse(fileName, Format("Can't read the file (%s)", {SysErrorMessage(rc)}));

    // Every size below is a 64-bit sum of values taken from the headers, each
    // compared with the bytes really there before anything is copied.
    const std::vector<uint8_t>& bytes = file.Data();
    const uint64_t length = bytes.size();
    if (length < sizeof(TBitmapFileHeader) + MinInfoHeaderSize)
        Refuse(fileName, "File too short for the bitmap headers");
    TBitmapFileHeader fileHeader;
    TBitmapInfoHeader infoHeader;
    std::memcpy(&fileHeader, bytes.data(), sizeof fileHeader);
    std::memcpy(&infoHeader, bytes.data() + sizeof fileHeader, sizeof infoHeader);

    if (fileHeader.bfType != BitmapFileType)
        Refuse(fileName, "Not a bitmap file");
    if (fileHeader.bfSize > length)
        Refuse(fileName, Format("File size %u stated, %u bytes found",
                                {fileHeader.bfSize, static_cast<int64_t>(length)}));
    if (infoHeader.biSize < MinInfoHeaderSize || infoHeader.biSize > MaxInfoHeaderSize)
        Refuse(fileName, Format("Bad information header size %u", {infoHeader.biSize}));
    if (infoHeader.biBitCount != 8)
        Refuse(fileName, Format("Not an 8-bit bitmap (%d bits per pixel)", {infoHeader.biBitCount}));
    if (infoHeader.biCompression != 0)
        Refuse(fileName, Format("Compressed bitmap (method %u)", {infoHeader.biCompression}));
    if (infoHeader.biPlanes != 1)
        Refuse(fileName, Format("Bad plane count %d", {infoHeader.biPlanes}));
    // A negative height would mean rows stored top-down; textures are bottom-up.
    if (infoHeader.biWidth <= 0 || infoHeader.biWidth > MaxTextureSide || infoHeader.biHeight <= 0 ||
        infoHeader.biHeight > MaxTextureSide)
        Refuse(fileName, Format("Bad bitmap size %d x %d", {infoHeader.biWidth, infoHeader.biHeight}));
    const uint32_t colors = infoHeader.biClrUsed == 0 ? 256 : infoHeader.biClrUsed;
    if (colors > 256)
        Refuse(fileName, Format("Bad palette size %u", {infoHeader.biClrUsed}));

    const uint64_t paletteOffset = sizeof(TBitmapFileHeader) + uint64_t{infoHeader.biSize};
    const uint64_t paletteEnd = paletteOffset + uint64_t{colors} * sizeof(TPaletteEntry);
    if (paletteEnd > length)
        Refuse(fileName, "Palette past the end of the file");
    if (fileHeader.bfOffBits < paletteEnd)
        Refuse(fileName, Format("Pixel data offset %u inside the headers", {fileHeader.bfOffBits}));
    // Rows are padded to whole 4-byte groups.
    const uint64_t rowLength = (uint64_t{static_cast<uint32_t>(infoHeader.biWidth)} + 3) & ~uint64_t{3};
    const uint64_t dataSize = rowLength * static_cast<uint32_t>(infoHeader.biHeight);
    if (infoHeader.biSizeImage != 0 && infoHeader.biSizeImage < dataSize)
        Refuse(fileName, Format("Image size %u too small for %d x %d pixels",
                                {infoHeader.biSizeImage, infoHeader.biWidth, infoHeader.biHeight}));
    if (fileHeader.bfOffBits + dataSize > length)
        Refuse(fileName, "Pixel data past the end of the file");

    // Everything checked: the new bitmap replaces the old one.
    std::array<TPaletteEntry, 256> palette{};
    std::memcpy(palette.data(), bytes.data() + paletteOffset, colors * sizeof(TPaletteEntry));
    stream_.Clear();
    stream_.Data() = std::move(file.Data());
    fileHeader_ = fileHeader;
    infoHeader_ = infoHeader;
    palette_ = palette;
    paletteCount_ = static_cast<int>(colors);
    rowLength_ = static_cast<int32_t>(rowLength);
    return true;
}

void TTextureData::Clear()
{
    stream_.Clear();
    fileHeader_ = {};
    infoHeader_ = {};
    palette_ = {};
    paletteCount_ = 0;
    rowLength_ = 0;
}

int TTextureData::IndexOfColor(TColor color) const
{
    if (!HasData())
        return -1;
    const TColor rgb = GlobeColorToRGB(color);
    for (int i = 0; i < paletteCount_; ++i) {
        const TPaletteEntry& e = palette_[static_cast<size_t>(i)];
        if (MakeGlobeColor(e.Red, e.Green, e.Blue) == rgb)
            return i;
    }
    return -1;
}

TColor TTextureData::ColorOfIndex(int index) const
{
    if (!HasData() || index < 0 || index > 255)
        return 0;
    const TPaletteEntry& e = palette_[static_cast<size_t>(index)];
    return MakeGlobeColor(e.Red, e.Green, e.Blue);
}

uint8_t TTextureData::Texel(int64_t column, int64_t row) const
{
    column = std::clamp<int64_t>(column, 0, infoHeader_.biWidth - 1);
    row = std::clamp<int64_t>(row, 0, infoHeader_.biHeight - 1);
    return stream_.Memory()[fileHeader_.bfOffBits + row * rowLength_ + column];
}
