#include "app/powers_of_ten.h"

#include <limits>

namespace quibrex {

namespace {

// 10^n for n = 0..31, each the extended value nearest to it (exact up to 10^27).
constexpr long double kPowerSmall[32] = {
    0x1p+0L,
    0xAp+0L,
    0x64p+0L,
    0x3E8p+0L,
    0x2710p+0L,
    0x186A0p+0L,
    0xF4240p+0L,
    0x989680p+0L,
    0x5F5E100p+0L,
    0x3B9ACA00p+0L,
    0x2540BE400p+0L,
    0x174876E800p+0L,
    0xE8D4A51000p+0L,
    0x9184E72A000p+0L,
    0x5AF3107A4000p+0L,
    0x38D7EA4C68000p+0L,
    0x2386F26FC10000p+0L,
    0x16345785D8A0000p+0L,
    0xDE0B6B3A7640000p+0L,
    0x8AC7230489E80000p+0L,
    0xAD78EBC5AC620000p+3L,
    0xD8D726B7177A8000p+6L,
    0x878678326EAC9000p+10L,
    0xA968163F0A57B400p+13L,
    0xD3C21BCECCEDA100p+16L,
    0x84595161401484A0p+20L,
    0xA56FA5B99019A5C8p+23L,
    0xCECB8F27F4200F3Ap+26L,
    0x813F3978F8940984p+30L,
    0xA18F07D736B90BE5p+33L,
    0xC9F2C9CD04674EDFp+36L,
    0xFC6F7C4045812296p+39L,
};

// 10^(32 j) for j = 0..15, nearest extended values.
constexpr long double kPowerMiddle[16] = {
    0x1p+0L,
    0x9DC5ADA82B70B59Ep+43L,
    0xC2781F49FFCFA6D5p+149L,
    0xEFB3AB16C59B14A3p+255L,
    0x93BA47C980E98CE0p+362L,
    0xB616A12B7FE617AAp+468L,
    0xE070F78D3927556Bp+574L,
    0x8A5296FFE33CC930p+681L,
    0xAA7EEBFB9DF9DE8Ep+787L,
    0xD226FC195C6A2F8Cp+893L,
    0x81842F29F2CCE376p+1000L,
    0x9FA42700DB900AD2p+1106L,
    0xC4C5E310AEF8AA17p+1212L,
    0xF28A9C07E9B09C59p+1318L,
    0x957A4AE1EBF7F3D4p+1425L,
    0xB83ED8DC0795A262p+1531L,
};

// 10^(512 i) for i = 0..9, nearest extended values.
constexpr long double kPowerLarge[10] = {
    0x1p+0L,
    0xE319A0AEA60E91C7p+1637L,
    0xC976758681750C17p+3338L,
    0xB2B8353B3993A7E4p+5039L,
    0x9E8B3B5DC53D5DE5p+6740L,
    0x8CA554C020A1F0A6p+8441L,
    0xF9895D25D88B5A8Bp+10141L,
    0xDD5DC8A2BF27F3F8p+11842L,
    0xC46052028A20979Bp+13543L,
    0xAE3511626ED559F0p+15244L,
};

// Exponents of ten from this size on give infinity or zero at once.
constexpr int64_t kPowerLimit = 5120;

}  // namespace

long double ScaleByPowerOfTen(long double v, int64_t m, bool divide) {
  const long double steps[3] = {kPowerSmall[m % 32], kPowerMiddle[(m / 32) % 16],
                                kPowerLarge[m / 512]};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && steps[i] == 1.0L) continue;
    v = divide ? v / steps[i] : v * steps[i];
  }
  return v;
}

long double ScaledDecimal(long double digits, int64_t k, bool negative) {
  const int64_t m = k < 0 ? -k : k;
  if (m >= kPowerLimit) {
    if (k > 0 && digits != 0.0L) digits = std::numeric_limits<long double>::infinity();
    if (k < 0) digits = 0.0L;
  } else if (m > 0) {
    digits = ScaleByPowerOfTen(digits, m, k < 0);
  }
  return negative ? -digits : digits;
}

}  // namespace quibrex
