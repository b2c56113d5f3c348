// Sets: TSet, the small bit-set behind the VCL's set types (TShiftState,
// TFontStyles, TComponentState, option sets).
//
// Invariants:
//   1. The members are the values 0..63 of one enumeration; a value outside
//      that range is never stored (Include ignores it, Contains is false).
//   2. operator<< adds and operator>> removes a member, as C++Builder's Set.
#pragma once

#include <cstdint>
#include <initializer_list>

template <typename E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E m : members)
            Include(m);
    }

    constexpr bool Contains(E member) const {
        unsigned v = static_cast<unsigned>(member);
        return v < 64 && (bits_ >> v) & 1u;
    }
    constexpr TSet& Include(E member) {
        unsigned v = static_cast<unsigned>(member);
        if (v < 64) bits_ |= std::uint64_t{1} << v;
        return *this;
    }
    constexpr TSet& Exclude(E member) {
        unsigned v = static_cast<unsigned>(member);
        if (v < 64) bits_ &= ~(std::uint64_t{1} << v);
        return *this;
    }
    constexpr TSet& operator<<(E member) { return Include(member); }
    constexpr TSet& operator>>(E member) { return Exclude(member); }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint64_t Bits() const { return bits_; }

    friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
    friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

private:
    static constexpr TSet FromBits(std::uint64_t bits) {
        TSet s;
        s.bits_ = bits;
        return s;
    }
    std::uint64_t bits_ = 0;
};
