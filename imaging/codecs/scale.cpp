#include "imaging/codecs/scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace slidora::imaging {

namespace {

/// The source pixels one target pixel reads along one axis, and their integer weights.
struct Taps {
    int first = 0;
    int count = 0;
    std::size_t weightStart = 0;
};

/// Weights of every target index along one axis; each target's weights sum to `denominator`.
struct AxisTable {
    std::vector<Taps> taps;
    std::vector<std::uint32_t> weights;
    std::uint32_t denominator = 1;
};

/// Shrinking (or equal size): target i covers [i·src, (i+1)·src) and source j covers
/// [j·dst, (j+1)·dst) in a common unit, so the overlaps are exact integer weights summing
/// to src.
AxisTable boxTable(int src, int dst) {
    AxisTable table;
    table.denominator = std::uint32_t(src);
    table.taps.resize(dst);
    for (int i = 0; i < dst; ++i) {
        const std::int64_t start = std::int64_t(i) * src, end = start + src;
        const int first = int(start / dst), last = int((end - 1) / dst);
        table.taps[i] = {first, last - first + 1, table.weights.size()};
        for (int j = first; j <= last; ++j) {
            const std::int64_t lo = std::max<std::int64_t>(start, std::int64_t(j) * dst);
            const std::int64_t hi = std::min<std::int64_t>(end, std::int64_t(j + 1) * dst);
            table.weights.push_back(std::uint32_t(hi - lo));
        }
    }
    return table;
}

/// Growing: pixel centres aligned, target i samples source position (i + ½)·src/dst − ½,
/// kept in units of 1/(2·dst) so the two weights are exact integers; edges clamp.
AxisTable linearTable(int src, int dst) {
    AxisTable table;
    const std::int64_t unit = 2 * std::int64_t(dst);
    table.denominator = std::uint32_t(unit);
    table.taps.resize(dst);
    for (int i = 0; i < dst; ++i) {
        const std::int64_t pos = (2 * std::int64_t(i) + 1) * src - dst;
        const std::int64_t j = pos < 0 ? -1 : pos / unit;
        if (j < 0 || j >= src - 1) {
            table.taps[i] = {j < 0 ? 0 : src - 1, 1, table.weights.size()};
            table.weights.push_back(std::uint32_t(unit));
            continue;
        }
        const std::int64_t frac = pos % unit;
        table.taps[i] = {int(j), 2, table.weights.size()};
        table.weights.push_back(std::uint32_t(unit - frac));
        table.weights.push_back(std::uint32_t(frac));
    }
    return table;
}

AxisTable axisTable(int src, int dst) {
    return dst <= src ? boxTable(src, dst) : linearTable(src, dst);
}

bool opaque(const Image& image) {
    std::uint32_t all = 0xFFFFFFFFu;
    for (const std::uint32_t px : image.pixels)
        all &= px;
    return (all >> 24) == 0xFF;
}

/// Colour channels multiplied by alpha (alpha itself kept), so averages weight by coverage.
void premultiplyRow(const std::uint32_t* src, int width, std::uint16_t* out) {
    for (int x = 0; x < width; ++x, out += 4) {
        const std::uint32_t px = src[x], a = px >> 24;
        out[0] = std::uint16_t((px & 0xFF) * a);
        out[1] = std::uint16_t(((px >> 8) & 0xFF) * a);
        out[2] = std::uint16_t(((px >> 16) & 0xFF) * a);
        out[3] = std::uint16_t(a);
    }
}

/// Rounded division by a fixed denominator, by multiplying with its reciprocal: a 64-bit
/// division per channel would dominate large enlargements. Exact: numerators stay below
/// 2^53, so the product is within 1e-13 of the quotient, while a quotient's fraction is 0 or
/// at least 1/denominator (> 1e-10 for denominators up to 60000²); the 1e-12 nudge only
/// lifts a whole quotient that came out a hair low.
class RoundedDivider {
public:
    explicit RoundedDivider(std::uint64_t denominator)
        : mHalf(denominator / 2), mInverse(1.0 / double(denominator)) {}
    std::uint32_t operator()(std::uint64_t numerator) const {
        return std::uint32_t(double(numerator + mHalf) * mInverse + 1e-12);
    }

private:
    std::uint64_t mHalf;
    double mInverse;
};

/// Works one target row at a time: the vertical taps are summed into a row of per-channel
/// accumulators (as wide as the source), which the horizontal taps then reduce.
class Resampler {
public:
    Resampler(const Image& src, int width, int height)
        : mSrc(src), mOpaque(opaque(src)), mH(axisTable(src.width, width)),
          mV(axisTable(src.height, height)), mAcc(std::size_t(src.width) * 4),
          mPremultiplied(mOpaque ? 0 : std::size_t(src.width) * 4) {}

    Image run(int width, int height) {
        Image out(width, height);
        for (int y = 0; y < height; ++y) {
            accumulateColumn(mV.taps[y]);
            reduceRow(out.row(y));
        }
        return out;
    }

private:
    template <typename T>
    static void addWeighted(const T* src, std::uint32_t weight, std::uint32_t* acc, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k)
            acc[k] += std::uint32_t(src[k]) * weight;
    }

    void accumulateColumn(const Taps& taps) {
        std::fill(mAcc.begin(), mAcc.end(), 0u);
        for (int t = 0; t < taps.count; ++t) {
            const std::uint32_t weight = mV.weights[taps.weightStart + t];
            const std::uint32_t* row = mSrc.row(taps.first + t);
            if (weight == 0)
                continue;
            if (mOpaque) {
                addWeighted(reinterpret_cast<const std::uint8_t*>(row), weight, mAcc.data(),
                            mAcc.size());
            } else {
                premultiplyRow(row, mSrc.width, mPremultiplied.data());
                addWeighted(mPremultiplied.data(), weight, mAcc.data(), mAcc.size());
            }
        }
    }

    void reduceRow(std::uint32_t* dst) const {
        const RoundedDivider divide(std::uint64_t(mV.denominator) * mH.denominator);
        for (std::size_t x = 0; x < mH.taps.size(); ++x) {
            const Taps& taps = mH.taps[x];
            std::uint64_t sum[4] = {0, 0, 0, 0};
            const std::uint32_t* acc = mAcc.data() + std::size_t(taps.first) * 4;
            const std::uint32_t* weights = mH.weights.data() + taps.weightStart;
            for (int t = 0; t < taps.count; ++t, acc += 4)
                for (int c = 0; c < 4; ++c)
                    sum[c] += std::uint64_t(acc[c]) * weights[t];
            dst[x] = mOpaque ? pack(sum, divide) : unpremultiply(sum, divide);
        }
    }

    /// Channels are summed in memory byte order; writing them back in that order keeps the
    /// pixel layout whatever the machine's endianness.
    static std::uint32_t pack(const std::uint64_t sum[4], const RoundedDivider& divide) {
        std::uint8_t bytes[4];
        for (int c = 0; c < 4; ++c)
            bytes[c] = std::uint8_t(divide(sum[c]));
        std::uint32_t px;
        std::memcpy(&px, bytes, 4);
        return px;
    }

    static std::uint32_t unpremultiply(const std::uint64_t sum[4], const RoundedDivider& divide) {
        const std::uint64_t alphaSum = sum[3];
        if (alphaSum == 0)
            return 0;
        const auto channel = [&](int c) {
            return std::uint8_t(std::min<std::uint64_t>(255, (sum[c] + alphaSum / 2) / alphaSum));
        };
        const auto alpha = std::uint8_t(divide(alphaSum));
        return argb(channel(2), channel(1), channel(0), alpha);
    }

    const Image& mSrc;
    bool mOpaque;
    AxisTable mH;
    AxisTable mV;
    std::vector<std::uint32_t> mAcc;
    std::vector<std::uint16_t> mPremultiplied;
};

} // namespace

Image scaleArea(const Image& src, int width, int height) {
    // The size limits also keep the 32-bit accumulators from overflowing.
    if (src.isNull() || !dimensionsAllowed(src.width, src.height) ||
        src.pixels.size() != std::size_t(src.width) * src.height ||
        !dimensionsAllowed(width, height))
        return {};
    if (width == src.width && height == src.height)
        return src;
    return Resampler(src, width, height).run(width, height);
}

} // namespace slidora::imaging
