#pragma once
// The pointer-event vocabulary the window's handlers are written in: which
// button changed, and the set of buttons and modifier keys held at that
// moment (for a press, the pressed button is already in the set).

#include <cstdint>

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : std::uint8_t {
    ssShift = 1 << 0,
    ssAlt = 1 << 1,
    ssCtrl = 1 << 2,
    ssLeft = 1 << 3,
    ssRight = 1 << 4,
    ssMiddle = 1 << 5,
    ssDouble = 1 << 6,
};

class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::uint8_t bits)
        : bits_(bits)
    { }
    constexpr bool Contains(TShiftFlag flag) const { return (bits_ & flag) != 0; }
    constexpr std::uint8_t Bits() const { return bits_; }
    constexpr bool operator==(const TShiftState&) const = default;

private:
    std::uint8_t bits_ = 0;
};
