// A coarse spatial index of one layer's point objects, so that a frame
// tests only the objects near the view.
//
// Objects are filed by the south-west corner of their bounds in cells of
// 2 x 2 degrees, the cells grouped in blocks of 8 x 8. Every cell and block
// keeps the union of its objects' bounds; a union the projection's quick
// test puts wholly off the canvas (or on the far side of the globe) holds
// no object that test would let through, so the whole group is skipped.
// Only single-point objects are filed in cells: their visibility test
// starts with that quick test. Other objects and objects more than 16
// degrees wide or tall stay on a list of their own that every query
// returns; objects the layer knows cannot show are left out.
//
// The grid keeps positions in the layer's object list, and the bounds as
// they were when it was built: the layer builds it again whenever objects
// come, go, move in the list or change their bounds.
#pragma once
#include <cstdint>
#include <vector>

#include "map/TGProject.h"

class TLayerGrid {
public:
    // How an object is filed.
    enum TFiling : uint8_t {
        fiNone,    // left out: nothing can show it until it changes
        fiCell,    // a single-point object, in the cell of its bounds
        fiAlways,  // returned by every query
    };
    // Files every object by its bounds and its filing, one entry of each a
    // position of the list.
    void Build(const std::vector<TGeoRect>& bounds, const std::vector<uint8_t>& filing);
    void Clear();
    bool Built() const { return built_; }
    // The number of objects the grid was built over.
    size_t Size() const { return size_; }

    // Sets the bit of every position (want: one bit a position, lowest bit
    // first) whose object the model's quick test may show.
    void Collect(const TPrjModel& model, std::vector<uint64_t>& want) const;

    // The grid's geometry, for tests.
    static constexpr int32_t CellDegrees = 2;
    static constexpr int32_t BlockCells = 8;
    static constexpr int32_t MaxFiledDegrees = 16;

private:
    struct TGroup {
        TGeoRect Union;
        TBoxCap Cap;
        uint32_t First = 0;  // first member (cells) or first cell (blocks)
        uint32_t Count = 0;
    };
    static bool Hidden(const TPrjModel& model, const TGroup& group);

    std::vector<TGroup> blocks_;
    std::vector<TGroup> cells_;     // grouped by block
    std::vector<uint32_t> members_; // positions, grouped by cell, ascending within a cell
    std::vector<uint32_t> always_;  // positions every query returns
    size_t size_ = 0;
    bool built_ = false;
};
