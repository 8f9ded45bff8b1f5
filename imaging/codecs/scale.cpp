#include "imaging/codecs/scale.h"

#include <algorithm>
#include <array>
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

/// The box table after a [1 2 1] / 4 blur of the source, which takes out the finest detail
/// (one-pixel stripes) an area average at a fractional ratio would fold into bands. Taps past
/// an edge are mirrored onto the pixel beside the edge one, so that such stripes stay even
/// to the edge. Weights sum to 4 · src.
AxisTable smoothBoxTable(int src, int dst) {
    const AxisTable box = boxTable(src, dst);
    AxisTable table;
    table.denominator = 4 * box.denominator;
    table.taps.resize(dst);
    std::vector<std::uint32_t> spread;
    for (int i = 0; i < dst; ++i) {
        const Taps& b = box.taps[i];
        const int first = std::max(0, b.first - 1), last = std::min(src - 1, b.first + b.count);
        spread.assign(std::size_t(last - first + 1), 0);
        const auto add = [&](int j, std::uint32_t w) {
            const int mirrored = j < 0 ? -j : j >= src ? 2 * (src - 1) - j : j;
            spread[std::size_t(mirrored - first)] += w;
        };
        for (int t = 0; t < b.count; ++t) {
            const std::uint32_t w = box.weights[b.weightStart + t];
            add(b.first + t - 1, w);
            add(b.first + t, 2 * w);
            add(b.first + t + 1, w);
        }
        table.taps[i] = {first, last - first + 1, table.weights.size()};
        table.weights.insert(table.weights.end(), spread.begin(), spread.end());
    }
    return table;
}

/// The table of an axis: the box (smoothed when asked, and when the axis has the three pixels
/// the blur needs) where it shrinks, and bilinear interpolation where it grows.
AxisTable axisTable(int src, int dst, ShrinkFilter filter = ShrinkFilter::Area) {
    if (dst > src) return linearTable(src, dst);
    return filter == ShrinkFilter::Smooth && dst < src && src >= 3 ? smoothBoxTable(src, dst)
                                                                   : boxTable(src, dst);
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

/// Adds one source row, times `weight`, to a row of per-channel accumulators (as wide as the
/// source). Opaque rows add their bytes as they are; others add alpha-premultiplied channels,
/// made in `scratch`, so averages weight colours by coverage.
void accumulateRow(const std::uint32_t* row, int width, std::uint32_t weight, bool opaque,
                   std::uint32_t* acc, std::vector<std::uint16_t>& scratch) {
    const std::size_t n = std::size_t(width) * 4;
    if (weight == 0)
        return;
    if (opaque) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
        for (std::size_t k = 0; k < n; ++k)
            acc[k] += std::uint32_t(bytes[k]) * weight;
        return;
    }
    premultiplyRow(row, width, scratch.data());
    for (std::size_t k = 0; k < n; ++k)
        acc[k] += std::uint32_t(scratch[k]) * weight;
}

/// Channels are summed in memory byte order; writing them back in that order keeps the
/// pixel layout whatever the machine's endianness.
std::uint32_t pack(const std::uint64_t sum[4], const RoundedDivider& divide) {
    std::uint8_t bytes[4];
    for (int c = 0; c < 4; ++c)
        bytes[c] = std::uint8_t(divide(sum[c]));
    std::uint32_t px;
    std::memcpy(&px, bytes, 4);
    return px;
}

std::uint32_t unpremultiply(const std::uint64_t sum[4], const RoundedDivider& divide) {
    const std::uint64_t alphaSum = sum[3];
    if (alphaSum == 0)
        return 0;
    const auto channel = [&](int c) {
        return std::uint8_t(std::min<std::uint64_t>(255, (sum[c] + alphaSum / 2) / alphaSum));
    };
    const auto alpha = std::uint8_t(divide(alphaSum));
    return argb(channel(2), channel(1), channel(0), alpha);
}

/// Reduces one row of vertically summed accumulators with the horizontal taps into a target
/// row; `verticalDenominator` is what the vertical weights summed to.
void reduceRow(const std::uint32_t* accRow, const AxisTable& h, std::uint32_t verticalDenominator,
               bool opaque, std::uint32_t* dst) {
    const RoundedDivider divide(std::uint64_t(verticalDenominator) * h.denominator);
    for (std::size_t x = 0; x < h.taps.size(); ++x) {
        const Taps& taps = h.taps[x];
        std::uint64_t sum[4] = {0, 0, 0, 0};
        const std::uint32_t* acc = accRow + std::size_t(taps.first) * 4;
        const std::uint32_t* weights = h.weights.data() + taps.weightStart;
        for (int t = 0; t < taps.count; ++t, acc += 4)
            for (int c = 0; c < 4; ++c)
                sum[c] += std::uint64_t(acc[c]) * weights[t];
        dst[x] = opaque ? pack(sum, divide) : unpremultiply(sum, divide);
    }
}

/// Works one target row at a time: the vertical taps are summed into a row of per-channel
/// accumulators (as wide as the source), which the horizontal taps then reduce.
class Resampler {
public:
    Resampler(const Image& src, int width, int height, ShrinkFilter filter)
        : mSrc(src), mOpaque(opaque(src)), mH(axisTable(src.width, width, filter)),
          mV(axisTable(src.height, height, filter)), mAcc(std::size_t(src.width) * 4),
          mPremultiplied(mOpaque ? 0 : std::size_t(src.width) * 4) {}

    Image run(int width, int height) {
        Image out(width, height);
        for (int y = 0; y < height; ++y) {
            accumulateColumn(mV.taps[y]);
            reduceRow(mAcc.data(), mH, mV.denominator, mOpaque, out.row(y));
        }
        return out;
    }

private:
    void accumulateColumn(const Taps& taps) {
        std::fill(mAcc.begin(), mAcc.end(), 0u);
        for (int t = 0; t < taps.count; ++t)
            accumulateRow(mSrc.row(taps.first + t), mSrc.width, mV.weights[taps.weightStart + t],
                          mOpaque, mAcc.data(), mPremultiplied);
    }

    const Image& mSrc;
    bool mOpaque;
    AxisTable mH;
    AxisTable mV;
    std::vector<std::uint32_t> mAcc;
    std::vector<std::uint16_t> mPremultiplied;
};

} // namespace

Image scaleArea(const Image& src, int width, int height, ShrinkFilter filter) {
    // The size limits also keep the 32-bit accumulators from overflowing.
    if (src.isNull() || !dimensionsAllowed(src.width, src.height) ||
        src.pixels.size() != std::size_t(src.width) * src.height ||
        !dimensionsAllowed(width, height))
        return {};
    if (width == src.width && height == src.height)
        return src;
    return Resampler(src, width, height, filter).run(width, height);
}

// Source row j adds to the target rows whose taps hold it: at most two for the plain box,
// since a target is at least as tall as a source row, and at most four for the smoothed one,
// whose taps reach a row further on either side. Target i is finished with the last row of
// its taps; the targets in progress take turns among the accumulator rows.
//
// Most rows of a large shrink lie wholly inside one target and so carry the full weight
// (the weight of a source row wholly inside one target). Opaque ones are summed unweighted
// into 16-bit lanes (a byte-wide add, far cheaper than a multiply per channel) and folded
// into the accumulators, times the full weight, when the target is finished or before the
// lanes could overflow. Integer sums either way, so the result is the same to the last bit.
struct AreaRowScaler::State {
    State(int srcWidth, int srcHeight, int dstWidth, int dstHeight, RowOrder order, bool opaque,
          ShrinkFilter filter)
        : width(srcWidth), height(srcHeight), bottomUp(order == RowOrder::BottomUp), opaque(opaque),
          h(axisTable(srcWidth, dstWidth, filter)), v(axisTable(srcHeight, dstHeight, filter)),
          fullWeight(v.denominator / std::uint32_t(srcHeight) * std::uint32_t(dstHeight)),
          scratch(std::size_t(srcWidth) * 4), out(dstWidth, dstHeight) {
        for (auto& row : acc)
            row.assign(std::size_t(srcWidth) * 4, 0u);
    }

    void add(const std::uint32_t* row) {
        const int j = seen++;
        if (opaque && onlyIn(finished, j)) {
            addPlain(row);
        } else {
            for (int i = finished; i < out.height && v.taps[i].first <= j; ++i)
                if (const std::uint32_t w = weight(i, j))
                    accumulateRow(row, width, w, opaque, acc[i % acc.size()].data(), scratch);
        }
        while (finished < out.height && j == lastTap(finished))
            finish(finished++);
    }

    /// Whether source row j counts, with the full weight, in target i alone.
    bool onlyIn(int i, int j) const {
        return weight(i, j) == fullWeight && (i + 1 == out.height || weight(i + 1, j) == 0);
    }

    /// The weight of source row j in target i; 0 when it is outside.
    std::uint32_t weight(int i, int j) const {
        const Taps& taps = v.taps[i];
        if (j < taps.first || j >= taps.first + taps.count)
            return 0;
        return v.weights[taps.weightStart + (j - taps.first)];
    }

    int lastTap(int i) const { return v.taps[i].first + v.taps[i].count - 1; }

    /// Unweighted sums of whole rows of the target being filled, in `scratch`.
    void addPlain(const std::uint32_t* row) {
        if (plainRows == MaxPlainRows)
            foldPlain(acc[finished % acc.size()]);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
        for (std::size_t k = 0; k < scratch.size(); ++k)
            scratch[k] = std::uint16_t(scratch[k] + bytes[k]);
        ++plainRows;
    }

    void foldPlain(std::vector<std::uint32_t>& into) {
        for (std::size_t k = 0; k < scratch.size(); ++k)
            into[k] += std::uint32_t(scratch[k]) * fullWeight;
        std::fill(scratch.begin(), scratch.end(), std::uint16_t(0));
        plainRows = 0;
    }

    void finish(int i) {
        std::vector<std::uint32_t>& row = acc[i % acc.size()];
        if (plainRows > 0)
            foldPlain(row);
        reduceRow(row.data(), h, v.denominator, opaque, out.row(bottomUp ? out.height - 1 - i : i));
        std::fill(row.begin(), row.end(), 0u);
    }

    /// 257 × 255 is the most a 16-bit lane holds.
    static constexpr int MaxPlainRows = 257;

    int width;
    int height;
    bool bottomUp;
    bool opaque;
    AxisTable h;
    AxisTable v;
    std::uint32_t fullWeight; // of a source row wholly inside one target
    std::array<std::vector<std::uint32_t>, 4> acc;
    // Opaque: the plain sums; otherwise room for a premultiplied row.
    std::vector<std::uint16_t> scratch;
    int plainRows = 0;
    Image out;
    int seen = 0;     // source rows added
    int finished = 0; // target rows reduced
};

AreaRowScaler::AreaRowScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                             RowOrder order, bool sourceOpaque, ShrinkFilter filter) {
    // The size limits also keep the 32-bit accumulators from overflowing.
    if (dimensionsAllowed(srcWidth, srcHeight) && dimensionsAllowed(dstWidth, dstHeight) &&
        dstHeight <= srcHeight)
        mState = std::make_unique<State>(srcWidth, srcHeight, dstWidth, dstHeight, order,
                                         sourceOpaque, filter);
}

AreaRowScaler::~AreaRowScaler() = default;
AreaRowScaler::AreaRowScaler(AreaRowScaler&&) noexcept = default;
AreaRowScaler& AreaRowScaler::operator=(AreaRowScaler&&) noexcept = default;

void AreaRowScaler::addRow(const std::uint32_t* row) {
    if (mState && mState->seen < mState->height)
        mState->add(row);
}

Image AreaRowScaler::take() {
    if (!mState || mState->seen < mState->height)
        return {};
    Image out = std::move(mState->out);
    mState.reset();
    return out;
}

} // namespace slidora::imaging
