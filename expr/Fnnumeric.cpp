// Fnnumeric: the numeric functions FABS, FSIN, FCOS, FTAN, FASIN, FACOS,
// FATAN, FRAD, FDEG, FSQR, FINT, FMOD, FROUND, FDIST, ROUND, ROUNDUP and
// ROUNDDOWN. They read numbers only (an error operand reads 0, so it is not
// passed on) and leave a number in the first argument's slot: FINT and the
// one-argument FROUND a whole 32-bit value, the others a double. Each checks
// its argument count first (error 8); FSQR refuses a negative value (19),
// FMOD a zero divisor and FROUND a zero step (20), the ROUND family digits
// outside 0..10 (12).
//
// FRAD and FDEG keep their intermediate product in extended precision, so
// FDEG(FRAD(180)) is exactly 180. The ROUND family makes no allowance for
// decimal fractions that doubles cannot hold: ROUND(1.005, 2) is 1.
#include "QuilBase/Baseutils.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"

#include <cmath>
#include <iterator>

namespace zorvan {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr long double kOneOver180 = 1.0L / 180.0L;
constexpr long double kOneOverPi = 1.0L / static_cast<long double>(kPi);
constexpr int kMaxRoundDigits = 10;

// Whole values keep the operand's 32-bit cut (out of range gives the lowest
// value), never an undefined conversion.
std::int32_t ToInt32(double value) {
    return clsOperando(value).GetInt();
}

// x made whole: -1 floor, 0 nearest with halves away from zero, 1 ceiling,
// any other mode 0.
double MakeWhole(double x, int mode) {
    switch (mode) {
    case -1:
        return std::floor(x);
    case 0:
        return std::trunc(x + std::fmod(x, 1.0));
    case 1:
        return std::ceil(x);
    default:
        return 0;
    }
}

// FABS to FATAN: the library's double function of the same name.
int Unary(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    const double x = call.ArgNumber(0);
    double value = 0;
    switch (call.entry.code) {
    case fnFABS:
        value = std::fabs(x);
        break;
    case fnFSIN:
        value = std::sin(x);
        break;
    case fnFCOS:
        value = std::cos(x);
        break;
    case fnFTAN:
        value = std::tan(x);
        break;
    case fnFASIN:
        value = std::asin(x);
        break;
    case fnFACOS:
        value = std::acos(x);
        break;
    default: // fnFATAN
        value = std::atan(x);
        break;
    }
    call.Result().SetNumber(value);
    return kErrOk;
}

// FRAD(degrees): x * pi * (1/180), rounded to double once at the end.
int Frad(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    const long double x = call.ArgNumber(0);
    call.Result().SetNumber(static_cast<double>(x * kPi * kOneOver180));
    return kErrOk;
}

// FDEG(radians): x * 180 * (1/pi), rounded to double once at the end.
int Fdeg(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    const long double x = call.ArgNumber(0);
    call.Result().SetNumber(static_cast<double>(x * 180.0L * kOneOverPi));
    return kErrOk;
}

int Fsqr(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    const double x = call.ArgNumber(0);
    // NaN is no value >= 0 either.
    if (!(x >= 0)) return call.Fail(kErrSqrt);
    call.Result().SetNumber(std::sqrt(x));
    return kErrOk;
}

// FINT(x [, mode]): the mode is read only with exactly two arguments.
int Fint(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    const int mode = call.n == 2 ? call.ArgInt(1) : 0;
    call.Result().SetInt(ToInt32(MakeWhole(call.ArgNumber(0), mode)));
    return kErrOk;
}

int Fmod(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    const double b = call.ArgNumber(1);
    if (b == 0) return call.Fail(kErrDivisionByZero);
    call.Result().SetNumber(std::fmod(call.ArgNumber(0), b));
    return kErrOk;
}

// FROUND(x): FINT(x); FROUND(x, step): x moved toward zero to a multiple of
// the step's magnitude.
int Fround(BuiltinCall& call) {
    if (call.n != 1 && call.n != 2) return call.Fail(kErrParameterCount);
    const double x = call.ArgNumber(0);
    if (call.n == 1) {
        call.Result().SetInt(ToInt32(MakeWhole(x, 0)));
        return kErrOk;
    }
    const double step = call.ArgNumber(1);
    if (step == 0) return call.Fail(kErrDivisionByZero);
    call.Result().SetNumber(x - std::fmod(x, step));
    return kErrOk;
}

// FDIST(x1, y1, z1, x2, y2, z2).
int Fdist(BuiltinCall& call) {
    if (call.n != 6) return call.Fail(kErrParameterCount);
    const double dx = call.ArgNumber(0) - call.ArgNumber(3);
    const double dy = call.ArgNumber(1) - call.ArgNumber(4);
    const double dz = call.ArgNumber(2) - call.ArgNumber(5);
    call.Result().SetNumber(std::sqrt(dx * dx + dy * dy + dz * dz));
    return kErrOk;
}

enum class RoundWay { Nearest, Up, Down };

// ROUND, ROUNDUP, ROUNDDOWN(x, digits): scaled by 10^digits, made whole,
// scaled back.
template <RoundWay Way> int Round(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    double x = call.ArgNumber(0);
    const int digits = call.ArgInt(1);
    if (digits < 0 || digits > kMaxRoundDigits) return call.Fail(kErrParameter2);
    const double p = quilbase::Baseutils::P10(digits);
    if (p > 1) x = x * p;
    if constexpr (Way == RoundWay::Nearest) {
        const double f = std::fmod(x, 1.0);
        if (f >= 0.5)
            x += 1.0;
        else if (f <= -0.5)
            x -= 1.0;
        x -= f;
    } else if constexpr (Way == RoundWay::Up) {
        x = std::ceil(x);
    } else {
        x = std::floor(x);
    }
    if (p > 1) x = x / p;
    call.Result().SetNumber(x);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFABS, &Unary},
    {fnFSIN, &Unary},
    {fnFCOS, &Unary},
    {fnFTAN, &Unary},
    {fnFASIN, &Unary},
    {fnFACOS, &Unary},
    {fnFATAN, &Unary},
    {fnFRAD, &Frad},
    {fnFDEG, &Fdeg},
    {fnFSQR, &Fsqr},
    {fnFINT, &Fint},
    {fnFMOD, &Fmod},
    {fnFROUND, &Fround},
    {fnFDIST, &Fdist},
    {fnROUND, &Round<RoundWay::Nearest>},
    {fnROUNDUP, &Round<RoundWay::Up>},
    {fnROUNDDOWN, &Round<RoundWay::Down>},
};

} // namespace

const BuiltinFamily kNumericFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
