// The aircraft file: opening and checking its head, reading whole records,
// and rewriting it through a temporary file. See acftfile.h for the layout
// and the result codes.
#include "core/acftfile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/kvxconst.h"
#include "core/kvxutils.h"
#include "core/packres.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "platform/savefile.h"

namespace {

constexpr char StatusReading[] = "Reading aircraft file...";
constexpr char StatusRecreating[] = "Recreating default aircraft file...";
constexpr char StatusAdding[] = "Adding craft to file...";
constexpr char StatusSaving[] = "Saving aircraft file...";

void ShowInvalidFormat(const std::string& Path)
{
    ShowMessageBox("Can't open file: " + Path + "\rInvalid database format", {}, MB_OK | MB_ICONERROR);
}

// An open, checked aircraft file read by whole records. Every failure has
// been reported in a box by the time a method returns its code.
class TAircraftFileReader {
public:
    ~TAircraftFileReader()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Recreates a missing file, opens it and checks the head.
    int Open(IStatusCaption* StatusWindow)
    {
        path_ = GetAircraftFileName();
        // Only a missing file is recreated; anything else in its place is
        // the user's and is reported, not replaced.
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0 && errno == ENOENT)
            RecreateDefaultAircraftFile(StatusWindow);

        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return OpenFailed(ErrnoToWinError(errno));
        if (::fstat(fd_, &st) != 0)
            return OpenFailed(ErrnoToWinError(errno));
        if (S_ISDIR(st.st_mode))
            return OpenFailed(ERROR_ACCESS_DENIED);  // as Windows answers for a folder

        // A file holding only the head is a valid, empty list: it is what
        // saving an empty list writes.
        if (st.st_size < static_cast<off_t>(AircraftFileHeadSize)) {
            ShowInvalidFormat(path_);
            return -3;
        }
        if (int rc = ReadAt(0, &head_, sizeof head_))
            return rc;
        if (!IsValidAircraftFileHead(head_)) {
            ShowInvalidFormat(path_);
            return -3;
        }
        // Whole records only; a cut record at the end is not read.
        const off_t records = (st.st_size - AircraftFileHeadSize) / AircraftFileRecordSize;
        count_ = records > INT_MAX ? INT_MAX : static_cast<int>(records);
        cutRecord_ = (st.st_size - AircraftFileHeadSize) % AircraftFileRecordSize != 0;
        return 0;
    }

    int ReadRecord(int Index, TAircraftBlock& Record)
    {
        return ReadAt(static_cast<off_t>(AircraftFileHeadSize) + static_cast<off_t>(Index) * AircraftFileRecordSize,
                      &Record, sizeof Record);
    }

    int Count() const { return count_; }
    // The file ends in part of a record, which a rewrite drops.
    bool HasCutRecord() const { return cutRecord_; }
    uint32_t SelectedIndex() const { return head_.SelectedIndex; }
    const std::string& Path() const { return path_; }

private:
    int OpenFailed(int Code)
    {
        ShowOsErrorBox("Can't open file: " + path_, Code);
        return Code;
    }

    // Reads exactly Size bytes at Offset; a file that ends early (another
    // program cut it meanwhile) fails like a read past the end on Windows.
    int ReadAt(off_t Offset, void* Buffer, size_t Size)
    {
        auto* p = static_cast<char*>(Buffer);
        while (Size > 0) {
            const ssize_t n = ::pread(fd_, p, Size, Offset);
            if (n < 0 && errno == EINTR)
                continue;
            const int code = n < 0 ? ErrnoToWinError(errno) : n == 0 ? ERROR_HANDLE_EOF : 0;
            if (code != 0) {
                ShowOsErrorBox("Can't read from file: " + path_, code);
                return code;
            }
            p += n;
            Offset += n;
            Size -= static_cast<size_t>(n);
        }
        return 0;
    }

    std::string path_;
    int fd_ = -1;
    TAircraftFileHead head_ {};
    int count_ = 0;
    bool cutRecord_ = false;
};

// Writes the head and the records to a temporary file and puts it in place
// of the old one. The old file is untouched unless everything succeeded.
int WriteAircraftFile(const std::string& Path, uint32_t SelectedIndex, const std::vector<TAircraftBlock>& Records)
{
    TSafeFileWriter writer(Path);
    if (int rc = writer.Open()) {
        ShowOsErrorBox("Can't create file: " + Path, rc);
        return rc;
    }
    const TAircraftFileHead head = MakeAircraftFileHead(SelectedIndex);
    int rc = writer.Write(&head, sizeof head);
    if (rc == 0 && !Records.empty())
        rc = writer.Write(Records.data(), Records.size() * sizeof(TAircraftBlock));
    if (rc == 0)
        rc = writer.Commit();
    if (rc != 0)
        ShowOsErrorBox("Can't write to file: " + Path, rc);
    return rc;
}

} // namespace

TAircraftFileHead MakeAircraftFileHead(uint32_t SelectedIndex)
{
    TAircraftFileHead head {};
    head.Common = MakeContainerHeader(ckAircraft, ContainerMinorVersionAircraft);
    head.HeadLength = AircraftFileHeadSize;
    head.SelectedIndex = SelectedIndex;
    return head;
}

bool IsValidAircraftFileHead(const TAircraftFileHead& Head)
{
    const TContainerHeader& c = Head.Common;
    return c.HeaderSize == ContainerHeaderSize && c.MajorVersion == ContainerMajorVersion &&
           c.MinorVersion == ContainerMinorVersionAircraft && c.Magic == ContainerMagic && c.Kind == ckAircraft &&
           c.TagLength == ContainerTagLengthByte;
}

std::string GetAircraftFileName()
{
    return GetKvxDataFolder() + AircraftFileName;
}

int RecreateDefaultAircraftFile(IStatusCaption* StatusWindow)
{
    TStatusCaptionScope status(StatusWindow, StatusRecreating);
    const std::string path = GetAircraftFileName();
    try {
        return ExtractPackedResource(path, nullptr, DefaultAircraftResourceId);
    } catch (const std::exception& e) {
        // The extractor raises when the file cannot be written; the caller
        // then finds no file and reports that in turn.
        ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
        return ERROR_WRITE_FAULT;
    }
}

int ReadSelectedAircraft(IStatusCaption* StatusWindow, TAircraftBlock& Block)
{
    TStatusCaptionScope status(StatusWindow, StatusReading);
    TAircraftFileReader file;
    if (int rc = file.Open(StatusWindow))
        return rc;
    if (file.SelectedIndex() >= static_cast<uint32_t>(file.Count()))
        return 0;
    TAircraftBlock record;
    if (int rc = file.ReadRecord(static_cast<int>(file.SelectedIndex()), record))
        return rc;
    // Every block this program writes carries the mark: a record without it
    // is damaged, and its name and figures are not to be flown with.
    if (record.RecordMark != AircraftRecordMark) {
        ShowMessageBox("The selected aircraft in " + file.Path() + " is damaged.", {}, MB_OK | MB_ICONERROR);
        return -3;
    }
    Block = record;
    return 0;
}

int EnumerateAircraftFile(IStatusCaption* StatusWindow, TAircraftEnumProc Callback, void* Context)
{
    if (!Callback)
        return 0;
    TStatusCaptionScope status(StatusWindow, StatusRecreating);
    TAircraftFileReader file;
    if (int rc = file.Open(StatusWindow))
        return rc;
    for (int i = 0; i < file.Count(); ++i) {
        TAircraftBlock record;
        if (int rc = file.ReadRecord(i, record))
            return rc;
        if (!Callback(record, i, static_cast<uint32_t>(i) == file.SelectedIndex(), Context))
            break;
    }
    return 0;
}

int AddAircraftToFile(IStatusCaption* StatusWindow, const TAircraftBlock& Block)
{
    TStatusCaptionScope status(StatusWindow, StatusAdding);
    TAircraftFileReader file;
    if (int rc = file.Open(StatusWindow))
        return rc;

    std::vector<TAircraftBlock> records(static_cast<size_t>(file.Count()));
    const std::string name = FixedString(Block.Name);
    int match = -1;
    for (int i = 0; i < file.Count(); ++i) {
        if (int rc = file.ReadRecord(i, records[static_cast<size_t>(i)]))
            return rc;
        // A damaged record (no mark) is not the aircraft, whatever its name says.
        const TAircraftBlock& record = records[static_cast<size_t>(i)];
        if (match < 0 && record.RecordMark == AircraftRecordMark && FixedString(record.Name) == name)
            match = i;
    }
    // Already selected: nothing to write, unless the file ends in a cut
    // record, which the rewrite drops so that the file holds whole records.
    if (match >= 0 && static_cast<uint32_t>(match) == file.SelectedIndex() && !file.HasCutRecord())
        return 0;
    if (match < 0) {
        match = file.Count();
        records.push_back(Block);
    }
    return WriteAircraftFile(file.Path(), static_cast<uint32_t>(match), records);
}

int SaveAircraftFile(IStatusCaption* StatusWindow, int Count, int SelectedIndex, void* Context,
                     TAircraftSaveProc Callback)
{
    if (!Callback)
        return 0;
    TStatusCaptionScope status(StatusWindow, StatusSaving);
    std::vector<TAircraftBlock> records;
    records.reserve(Count > 0 ? static_cast<size_t>(Count) : 0);
    for (int i = 0; i < Count; ++i) {
        TAircraftBlock record {};
        if (!Callback(record, i, Context))
            return -4;  // nothing has been written: the old file stays whole
        records.push_back(record);
    }
    return WriteAircraftFile(GetAircraftFileName(), static_cast<uint32_t>(SelectedIndex), records);
}
