// Clslinkcell: clsLinkCell, one placement rule of a cell: where it lies
// against another cell (left of, under, aligned with, stretched to, flowing
// inside it, continuing on the next page). A cell owns its links and applies
// them in the order added; each link applies its flags in the order of the
// table below, and every rule sees the result of the ones before it.
//
//   flag        rule (T the target's Rect, gx/gy the gap in pixels, w/h the
//               cell's width and height when the link starts, or the
//               target's with 0x10000 / 0x20000)
//   0x00000001  left of:        right = T.left - gx,   left = right - w
//   0x00000004  above:          bottom = T.top - gy,   top = bottom - h
//   0x00000002  right of:       left = T.right + gx,   right = left + w
//   0x00000008  below:          top = T.bottom + gy,   bottom = top + h
//   0x00000010  lefts aligned:  left = T.left + gx,    right = left + w
//   0x00000040  tops aligned:   top = T.top + gy,      bottom = top + h
//   0x00000020  rights aligned: right = T.right - gx,  left = right - w
//   0x00000080  bottoms:        bottom = T.bottom - gy, top = bottom - h
//   0x00000100 / 0x400 / 0x200 / 0x800   left / top / right / bottom = T's
//   0x00100000 / 0x400000 / 0x200000     left = min, top = min, right = max
//   0x00800000  bottom = max(T.bottom, bottom) }  unless T's page is
//   0x01000000  top = max(T.bottom, top)       }  before the cell's
//   0x00001000 / 0x4000 / 0x2000 / 0x8000  right = T.left - gx, bottom =
//               T.top - gy, left = T.right + gx, top = T.bottom + gy
//   0x00040000  style = T's style
//   any of 0xF, 0x100000, 0x200000, 0x800000, 0x2000000: page = T's page
//   0x04000000  page = T's page + 1
//   0x00080000  flow inside T: first down to T.top; when then past
//               T.bottom, to T.top on the next page
//   0x08000000  Offset added to left, top, right, bottom
//
// Invariants:
//   1. Target is never null (a link to no cell is not made) and is not
//      owned; it is a cell laid out before the one holding the link.
//   2. Offset is zero as made.
#pragma once

#include <cstdint>

class clsCell;

namespace linkflags {
inline constexpr std::uint32_t kLeftOf = 0x00000001;
inline constexpr std::uint32_t kRightOf = 0x00000002;
inline constexpr std::uint32_t kAbove = 0x00000004;
inline constexpr std::uint32_t kBelow = 0x00000008;
inline constexpr std::uint32_t kAlignLeft = 0x00000010;
inline constexpr std::uint32_t kAlignRight = 0x00000020;
inline constexpr std::uint32_t kAlignTop = 0x00000040;
inline constexpr std::uint32_t kAlignBottom = 0x00000080;
inline constexpr std::uint32_t kSameLeft = 0x00000100;
inline constexpr std::uint32_t kSameRight = 0x00000200;
inline constexpr std::uint32_t kSameTop = 0x00000400;
inline constexpr std::uint32_t kSameBottom = 0x00000800;
inline constexpr std::uint32_t kRightToLeft = 0x00001000;
inline constexpr std::uint32_t kLeftToRight = 0x00002000;
inline constexpr std::uint32_t kBottomToTop = 0x00004000;
inline constexpr std::uint32_t kTopToBottom = 0x00008000;
inline constexpr std::uint32_t kTargetWidth = 0x00010000;
inline constexpr std::uint32_t kTargetHeight = 0x00020000;
inline constexpr std::uint32_t kSameStyle = 0x00040000;
inline constexpr std::uint32_t kFlow = 0x00080000;
inline constexpr std::uint32_t kMinLeft = 0x00100000;
inline constexpr std::uint32_t kMaxRight = 0x00200000;
inline constexpr std::uint32_t kMinTop = 0x00400000;
inline constexpr std::uint32_t kMaxBottom = 0x00800000;
inline constexpr std::uint32_t kTopBelow = 0x01000000;
inline constexpr std::uint32_t kSamePage = 0x02000000;
inline constexpr std::uint32_t kNextPage = 0x04000000;
inline constexpr std::uint32_t kOffset = 0x08000000;
// Any of these takes the target's page.
inline constexpr std::uint32_t kTakesPage =
    0x0000000F | kMinLeft | kMaxRight | kMaxBottom | kSamePage;
} // namespace linkflags

class clsLinkCell {
public:
    clsLinkCell(clsCell* target, std::uint32_t flags, int gapDmm)
        : Target(target), Flags(flags), GapDmm(gapDmm) {}

    clsCell* Target;
    std::uint32_t Flags;
    int GapDmm;
    // Added to left, top, right, bottom by kOffset.
    int Offset[4] = {0, 0, 0, 0};
};
