// Types: TPoint, TSize and TRect, the geometry values of the layer.
//
// TRect keeps Left, Top, Right and Bottom; as everywhere in the layer, a
// rectangle covers the pixels from Left to Right - 1 and from Top to
// Bottom - 1 (its right and bottom edges are outside). TPoint has x and y.
// The Windows names RECT and POINT are the same types.
#pragma once

struct TPoint {
    int x = 0;
    int y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int ax, int ay) : x(ax), y(ay) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int left, int top, int right, int bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom) {}
    constexpr TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : Left(topLeft.x), Top(topLeft.y), Right(bottomRight.x), Bottom(bottomRight.y) {}
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    // Left <= x < Right and Top <= y < Bottom.
    constexpr bool Contains(const TPoint& p) const {
        return p.x >= Left && p.x < Right && p.y >= Top && p.y < Bottom;
    }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

using RECT = TRect;
using POINT = TPoint;

constexpr TPoint Point(int x, int y) {
    return {x, y};
}
constexpr TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}
constexpr TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}
