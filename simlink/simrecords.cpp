// Copies of the simulator records that travel with posted messages.
#include "simlink/simrecords.h"

namespace {

// This is the release callback handed over with the message. It deletes the record whose address
// lParam holds.
template <class Record>
void ReleaseCopy(LPARAM lParam)
{
    delete reinterpret_cast<Record*>(lParam);
}

template <class Record>
bool PostCopy(HWND Wnd, UINT Msg, const Record& Value)
{
    // The unique_ptr owns the copy until the post succeeds.
    auto copy = std::make_unique<Record>(Value);
    if (!PostMessageOwned(Wnd, Msg, 0, reinterpret_cast<LPARAM>(copy.get()), &ReleaseCopy<Record>))
        return false;  // the window is gone: the copy is freed here
    // From here on, the receiver's Take call or ReleaseCopy deletes the record.
    copy.release();
    return true;
}

} // namespace

bool PostSimSample(HWND Wnd, UINT Msg, const TSimSampleRecord& Sample)
{
    return PostCopy(Wnd, Msg, Sample);
}

bool PostSimPosition(HWND Wnd, UINT Msg, const TSimPositionRecord& Position)
{
    return PostCopy(Wnd, Msg, Position);
}

std::unique_ptr<TSimSampleRecord> TakeSimSample(LPARAM lParam)
{
    // The address is wrapped without any check, so each message's lParam may be taken only once.
    return std::unique_ptr<TSimSampleRecord>(reinterpret_cast<TSimSampleRecord*>(lParam));
}

std::unique_ptr<TSimPositionRecord> TakeSimPosition(LPARAM lParam)
{
    return std::unique_ptr<TSimPositionRecord>(reinterpret_cast<TSimPositionRecord*>(lParam));
}
