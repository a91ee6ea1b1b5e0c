// TZoomList: the history of map views the main window keeps so that the
// user can step back to an earlier view. Memory only; nothing is saved.
//
// How it is used: before every view change the main window records the view
// it is about to leave (Add). Stepping back is "if (Back()) restore
// Current()": Back moves to the view recorded before the current position
// and Current is then that view.
//
// Layout: the stored records are in recording order, oldest first.
// CurrentIndex is the position of the view on screen within that order:
// after an Add it is one past the newest record (the live view is not
// stored), after each Back it is the record just restored. So
// - CanGoBack: CurrentIndex > 0 (a record lies before the live position);
// - CanGoForward: the user has stepped back and not recorded since
//   (records lie at or after CurrentIndex);
// - Add on a list that was stepped back first drops every record from
//   CurrentIndex on (the views that lay "ahead"), as a browser history does,
//   then appends; a full list drops its oldest record to make room.
// CurrentIndex is -1 while nothing is stored.
#pragma once
#include <cstdint>
#include <vector>

#include "map/Globe3core.h"

// One recorded view: what TGlobe3::SaveViewState gave, and the map's
// visible rectangle in globe units.
struct TZoomRecord {
    TGlobeViewState ViewState;
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
};

class TZoomList {
public:
    // Room for MaxCount records (a value below 1 is taken as 1).
    explicit TZoomList(int MaxCount);

    int MaxCount() const { return maxCount_; }
    // -1 while empty; see the file comment for its meaning.
    int CurrentIndex() const { return currentIndex_; }
    // Steps taken back since the last Add (BackCount).
    int Count() const { return backCount_; }
    // Records stored, at most MaxCount.
    int StoredCount() const { return static_cast<int>(records_.size()); }

    bool CanGoBack() const { return currentIndex_ > 0; }
    bool CanGoForward() const { return currentIndex_ >= 0 && currentIndex_ < StoredCount(); }

    // One step back: CurrentIndex falls by 1 and the record there becomes
    // Current. False, with nothing changed, when CanGoBack is false.
    bool Back();
    // The record at CurrentIndex. Valid after a successful Back until the
    // next Add; otherwise (nothing stored there) an all-zero record.
    const TZoomRecord& Current() const;

    // Records the view being left: see the file comment.
    void Add(const TZoomRecord& Record);
    // Forgets every record: CurrentIndex -1, Count 0.
    void Clear();

private:
    int maxCount_;
    int currentIndex_ = -1;
    int backCount_ = 0;
    std::vector<TZoomRecord> records_;
};
