// The map view history: recording, stepping back and the capacity limit.
#include "map/zoomlist.h"

#include <algorithm>

TZoomList::TZoomList(int MaxCount) : maxCount_(std::max(MaxCount, 1)) {}

bool TZoomList::Back()
{
    if (!CanGoBack())
        return false;
    --currentIndex_;
    ++backCount_;
    return true;
}

const TZoomRecord& TZoomList::Current() const
{
    static const TZoomRecord none{};
    if (currentIndex_ < 0 || currentIndex_ >= StoredCount())
        return none;
    return records_[static_cast<size_t>(currentIndex_)];
}

void TZoomList::Add(const TZoomRecord& Record)
{
    // The views ahead of the one on screen belong to a path the user left.
    if (currentIndex_ >= 0 && currentIndex_ < StoredCount())
        records_.erase(records_.begin() + currentIndex_, records_.end());
    if (StoredCount() >= maxCount_)
        records_.erase(records_.begin(), records_.begin() + (StoredCount() - maxCount_ + 1));
    records_.push_back(Record);
    currentIndex_ = StoredCount();
    backCount_ = 0;
}

void TZoomList::Clear()
{
    records_.clear();
    records_.shrink_to_fit();
    currentIndex_ = -1;
    backCount_ = 0;
}
