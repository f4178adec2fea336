#include "analysis/elementary.h"

#include <array>
#include <cstddef>

namespace quibrex::elementary {

constexpr long double kExp2High[32] = {
    0x8000000000000000p-63L, 0x82cd8698ac2ba1d7p-63L, 0x85aac367cc487b15p-63L,
    0x88980e8092da8527p-63L, 0x8b95c1e3ea8bd6e7p-63L, 0x8ea4398b45cd53c0p-63L,
    0x91c3d373ab11c336p-63L, 0x94f4efa8fef70961p-63L, 0x9837f0518db8a96fp-63L,
    0x9b8d39b9d54e5539p-63L, 0x9ef5326091a111aep-63L, 0xa27043030c496819p-63L,
    0xa5fed6a9b15138eap-63L, 0xa9a15ab4ea7c0ef8p-63L, 0xad583eea42a14ac6p-63L,
    0xb123f581d2ac2590p-63L, 0xb504f333f9de6484p-63L, 0xb8fbaf4762fb9ee9p-63L,
    0xbd08a39f580c36bfp-63L, 0xc12c4cca66709456p-63L, 0xc5672a115506daddp-63L,
    0xc9b9bd866e2f27a3p-63L, 0xce248c151f8480e4p-63L, 0xd2a81d91f12ae45ap-63L,
    0xd744fccad69d6af4p-63L, 0xdbfbb797daf23755p-63L, 0xe0ccdeec2a94e111p-63L,
    0xe5b906e77c8348a8p-63L, 0xeac0c6e7dd24392fp-63L, 0xefe4b99bdcdaf5cbp-63L,
    0xf5257d152486cc2cp-63L, 0xfa83b2db722a033ap-63L};
constexpr long double kExp2Low[32] = {0.0L,
                                      0xf8a91d6d19482ffdp-129L,
                                      -0xe8da91cf7aacf938p-129L,
                                      0xbbf1aed9318ceac6p-128L,
                                      -0x8373af14eb586dfdp-132L,
                                      0xb70051321e0f5317p-129L,
                                      0xfd6d8e0ae5ac9d82p-131L,
                                      0xba2beb4495477951p-129L,
                                      0x8d5a46305c85ededp-128L,
                                      -0xbaafd0bab86781c2p-128L,
                                      -0xbeddc1ec288c045dp-128L,
                                      -0xc90bf620fe6042b1p-128L,
                                      0xe5ebfb10b88380d9p-130L,
                                      0xa83c49d86a63f4e6p-128L,
                                      0x93015191eb345d89p-128L,
                                      -0xf05f902d25bd44e3p-128L,
                                      0xb2fb1366ea957d3ep-128L,
                                      0xdc3cbbc2b35b2d0dp-130L,
                                      -0xaefdc09325e0a10cp-128L,
                                      0xf88afab34a010f6bp-128L,
                                      0xf8ab432593767cdep-129L,
                                      -0xfe3c0dabf5dd2d04p-128L,
                                      -0xee53e3835069c895p-130L,
                                      0x912472be1ef20143p-130L,
                                      0xe69a2ee640b4ff78p-129L,
                                      0xf610356a78a6a991p-129L,
                                      0xcb12a091ba667944p-132L,
                                      0xf2f47a5276dd8765p-130L,
                                      -0xbf4a29323e46ac15p-129L,
                                      0x8cac39ed291b7226p-128L,
                                      0xf73a18f5db301f87p-128L,
                                      0xf84b762862baff99p-128L};
constexpr long double kSinTable[64] = {0.0L,
                                       0xc8bd35e14da15f0fp-67L,
                                       0xc7c5c1e34d3055b2p-66L,
                                       0x94a03176acf82d46p-65L,
                                       0xc3ef1535754b168dp-65L,
                                       0xf15ae9c037b1d8f0p-65L,
                                       0x8e39d9cd73464365p-64L,
                                       0xa267992848eeb0c0p-64L,
                                       0xb504f333f9de6484p-64L,
                                       0xc5e40358a8ba05a7p-64L,
                                       0xd4db3148750d181ap-64L,
                                       0xe1c5978c05ed8692p-64L,
                                       0xec835e79946a3145p-64L,
                                       0xf4fa0ab6316ed2ecp-64L,
                                       0xfb14be7fbae58156p-64L,
                                       0xfec46d1e89292cf0p-64L,
                                       0x8000000000000000p-63L,
                                       0xfec46d1e89292cf0p-64L,
                                       0xfb14be7fbae58156p-64L,
                                       0xf4fa0ab6316ed2ecp-64L,
                                       0xec835e79946a3145p-64L,
                                       0xe1c5978c05ed8692p-64L,
                                       0xd4db3148750d181ap-64L,
                                       0xc5e40358a8ba05a7p-64L,
                                       0xb504f333f9de6484p-64L,
                                       0xa267992848eeb0c0p-64L,
                                       0x8e39d9cd73464365p-64L,
                                       0xf15ae9c037b1d8f0p-65L,
                                       0xc3ef1535754b168dp-65L,
                                       0x94a03176acf82d46p-65L,
                                       0xc7c5c1e34d3055b2p-66L,
                                       0xc8bd35e14da15f0fp-67L,
                                       0x837c7ad6685f9e1bp-319L,
                                       -0xc8bd35e14da15f0fp-67L,
                                       -0xc7c5c1e34d3055b2p-66L,
                                       -0x94a03176acf82d46p-65L,
                                       -0xc3ef1535754b168dp-65L,
                                       -0xf15ae9c037b1d8f0p-65L,
                                       -0x8e39d9cd73464365p-64L,
                                       -0xa267992848eeb0c0p-64L,
                                       -0xb504f333f9de6484p-64L,
                                       -0xc5e40358a8ba05a7p-64L,
                                       -0xd4db3148750d181ap-64L,
                                       -0xe1c5978c05ed8692p-64L,
                                       -0xec835e79946a3145p-64L,
                                       -0xf4fa0ab6316ed2ecp-64L,
                                       -0xfb14be7fbae58156p-64L,
                                       -0xfec46d1e89292cf0p-64L,
                                       -0x8000000000000000p-63L,
                                       -0xfec46d1e89292cf0p-64L,
                                       -0xfb14be7fbae58156p-64L,
                                       -0xf4fa0ab6316ed2ecp-64L,
                                       -0xec835e79946a3145p-64L,
                                       -0xe1c5978c05ed8692p-64L,
                                       -0xd4db3148750d181ap-64L,
                                       -0xc5e40358a8ba05a7p-64L,
                                       -0xb504f333f9de6484p-64L,
                                       -0xa267992848eeb0c0p-64L,
                                       -0x8e39d9cd73464365p-64L,
                                       -0xf15ae9c037b1d8f0p-65L,
                                       -0xc3ef1535754b168dp-65L,
                                       -0x94a03176acf82d46p-65L,
                                       -0xc7c5c1e34d3055b2p-66L,
                                       -0xc8bd35e14da15f0fp-67L};
constexpr long double kCosTable[64] = {
    0x8000000000000000p-63L,   0xfec46d1e89292cf0p-64L,  0xfb14be7fbae58156p-64L,
    0xf4fa0ab6316ed2ecp-64L,   0xec835e79946a3145p-64L,  0xe1c5978c05ed8692p-64L,
    0xd4db3148750d181ap-64L,   0xc5e40358a8ba05a7p-64L,  0xb504f333f9de6484p-64L,
    0xa267992848eeb0c0p-64L,   0x8e39d9cd73464365p-64L,  0xf15ae9c037b1d8f0p-65L,
    0xc3ef1535754b168dp-65L,   0x94a03176acf82d46p-65L,  0xc7c5c1e34d3055b2p-66L,
    0xc8bd35e14da15f0fp-67L,   0x85936645145e38bap-320L, -0xc8bd35e14da15f0fp-67L,
    -0xc7c5c1e34d3055b2p-66L,  -0x94a03176acf82d46p-65L, -0xc3ef1535754b168dp-65L,
    -0xf15ae9c037b1d8f0p-65L,  -0x8e39d9cd73464365p-64L, -0xa267992848eeb0c0p-64L,
    -0xb504f333f9de6484p-64L,  -0xc5e40358a8ba05a7p-64L, -0xd4db3148750d181ap-64L,
    -0xe1c5978c05ed8692p-64L,  -0xec835e79946a3145p-64L, -0xf4fa0ab6316ed2ecp-64L,
    -0xfb14be7fbae58156p-64L,  -0xfec46d1e89292cf0p-64L, -0x8000000000000000p-63L,
    -0xfec46d1e89292cf0p-64L,  -0xfb14be7fbae58156p-64L, -0xf4fa0ab6316ed2ecp-64L,
    -0xec835e79946a3145p-64L,  -0xe1c5978c05ed8692p-64L, -0xd4db3148750d181ap-64L,
    -0xc5e40358a8ba05a7p-64L,  -0xb504f333f9de6484p-64L, -0xa267992848eeb0c0p-64L,
    -0x8e39d9cd73464365p-64L,  -0xf15ae9c037b1d8f0p-65L, -0xc3ef1535754b168dp-65L,
    -0x94a03176acf82d46p-65L,  -0xc7c5c1e34d3055b2p-66L, -0xc8bd35e14da15f0fp-67L,
    -0xc40ad86094f7d9e8p-319L, 0xc8bd35e14da15f0fp-67L,  0xc7c5c1e34d3055b2p-66L,
    0x94a03176acf82d46p-65L,   0xc3ef1535754b168dp-65L,  0xf15ae9c037b1d8f0p-65L,
    0x8e39d9cd73464365p-64L,   0xa267992848eeb0c0p-64L,  0xb504f333f9de6484p-64L,
    0xc5e40358a8ba05a7p-64L,   0xd4db3148750d181ap-64L,  0xe1c5978c05ed8692p-64L,
    0xec835e79946a3145p-64L,   0xf4fa0ab6316ed2ecp-64L,  0xfb14be7fbae58156p-64L,
    0xfec46d1e89292cf0p-64L};

namespace {

// v split into two doubles; a value whose rest would not fit stops the compilation.
constexpr Split SplitOf(long double v) {
  const double high = static_cast<double>(v);
  const double low = static_cast<double>(v - high);
  if (static_cast<long double>(high) + low != v) throw "a value that two doubles do not hold";
  return {high, low};
}

template <std::size_t... j>
constexpr std::array<ExpRow, sizeof...(j)> ExpRowsOf(std::index_sequence<j...>) {
  return {ExpRow{SplitOf(kExp2High[j]), SplitOf(kExp2Low[j])}...};
}

template <std::size_t... j>
constexpr std::array<SinCosRow, sizeof...(j)> SinCosRowsOf(std::index_sequence<j...>) {
  return {SinCosRow{SplitOf(kSinTable[j]), SplitOf(kCosTable[j])}...};
}

}  // namespace

constexpr std::array<ExpRow, 32> kExpRows = ExpRowsOf(std::make_index_sequence<32>());
constexpr std::array<SinCosRow, 64> kSinCosRows = SinCosRowsOf(std::make_index_sequence<64>());

constexpr ExpConstants kExpConstants = {SplitOf(0xb8aa3b295c17f0bcp-58L),
                                        SplitOf(0xd1cf79abc9e3b398p-101L),
                                        SplitOf(1.0L / 5040),
                                        SplitOf(1.0L / 720),
                                        SplitOf(1.0L / 120),
                                        SplitOf(1.0L / 24),
                                        SplitOf(1.0L / 6)};
constexpr SinCosConstants kSinCosConstants = {SplitOf(0xa2f9836e4e44152ap-60L),
                                              SplitOf(0xc4c6628b80dc1cd1p-131L),
                                              SplitOf(1.0L / 362880),
                                              SplitOf(1.0L / 5040),
                                              SplitOf(1.0L / 120),
                                              SplitOf(1.0L / 6),
                                              SplitOf(-1.0L / 3628800),
                                              SplitOf(1.0L / 40320),
                                              SplitOf(1.0L / 720),
                                              SplitOf(1.0L / 24)};

}  // namespace quibrex::elementary
