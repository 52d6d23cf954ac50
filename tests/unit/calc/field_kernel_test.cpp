// Every vector kernel this machine can run must give, lane by lane, exactly
// the bits of the reference scalar loop: for any point count (whole vectors,
// a partial last vector, nothing at all), for points far from and right next
// to charges, and for points on a charge, where the field is inf or NaN.

#include "calc/field_kernel.h"
#include "calc/field_kernel_simd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct ChargeSet {
    std::vector<double> x, y, q;
    ChargeArrays View() const { return { x.data(), y.data(), q.data(), x.size() }; }
};

struct Points {
    std::vector<double> x, y;
};

// Charges where the model puts them: cell centres, odd multiples of 5, with
// positive and negative strengths of the model's size, and one of strength 0.
ChargeSet CellCentreCharges(unsigned seed, int count)
{
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> cell(0, 79);
    std::uniform_real_distribution<double> weight(0.001, 0.5);
    ChargeSet set;
    for (int j = 0; j < count; ++j) {
        set.x.push_back(10 * cell(rng) + 5 - 400);
        set.y.push_back(10 * cell(rng) + 5 - 400);
        set.q.push_back(j == count / 2 ? 0.0 : (j % 3 == 0 ? weight(rng) : -weight(rng)));
    }
    return set;
}

// Charges anywhere, over many binary orders of magnitude, so that r * r
// overflows, underflows into subnormals or to zero in some lanes.
ChargeSet WideRangeCharges(unsigned seed, int count)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-540, 520);
    ChargeSet set;
    for (int j = 0; j < count; ++j) {
        set.x.push_back(std::ldexp(mantissa(rng), exponent(rng)));
        set.y.push_back(std::ldexp(mantissa(rng), exponent(rng)));
        set.q.push_back(std::ldexp(mantissa(rng), exponent(rng) / 4));
    }
    return set;
}

// Points of every kind the tracer produces and worse: on the drawing area,
// a hair away from a charge, exactly on a charge (0/0 and q/0), and the
// wide-range values above.
Points MixedPoints(const ChargeSet& charges, unsigned seed, int count)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> area(-400.0, 400.0);
    std::uniform_int_distribution<std::size_t> pick(0, charges.x.size() - 1);
    std::uniform_int_distribution<int> kind(0, 4);
    Points points;
    for (int i = 0; i < count; ++i) {
        double x = area(rng), y = area(rng);
        const std::size_t j = pick(rng);
        switch (kind(rng)) {
        case 0:
            x = charges.x[j];
            y = charges.y[j];
            break;
        case 1:
            x = std::nextafter(charges.x[j], 1e300);
            y = charges.y[j];
            break;
        case 2:
            x = charges.x[j] + 1e-9;
            y = charges.y[j] - 5.0;
            break;
        default:
            break;
        }
        points.x.push_back(x);
        points.y.push_back(y);
    }
    return points;
}

struct KernelCase {
    std::string name;
    ChargeSet charges;
};

std::vector<KernelCase> KernelCases()
{
    return {
        { "OneCharge", CellCentreCharges(1, 1) },
        { "FewCellCharges", CellCentreCharges(2, 7) },
        { "ManyCellCharges", CellCentreCharges(3, 300) },
        { "WideRange", WideRangeCharges(4, 40) },
    };
}

// Equal bits, except that any NaN matches any NaN: the processor may pass on
// either operand's NaN payload in an addition, in scalar and vector code alike.
bool SameResult(double expected, double actual)
{
    if (std::isnan(expected) || std::isnan(actual)) {
        return std::isnan(expected) && std::isnan(actual);
    }
    return std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual);
}

// Lane by lane against the reference loop, for every count up to two AVX-512
// vectors and a tail.
void ExpectEveryLaneMatchesTheReference(FieldKernel kernel)
{
    constexpr std::size_t kMaxCount = 17; // two AVX-512 vectors and a tail
    constexpr double kUntouched = -12345.0;
    for (const KernelCase& c : KernelCases()) {
        const Points points = MixedPoints(c.charges, 99, kMaxCount + 1);
        for (std::size_t count = 0; count <= kMaxCount; ++count) {
            SCOPED_TRACE(c.name + ", " + std::to_string(count) + " points");
            // Start one element in, so the loads are never vector-aligned.
            const double* px = points.x.data() + 1;
            const double* py = points.y.data() + 1;
            std::vector<double> refX(count), refY(count);
            FieldAtPoints(
                FieldKernel::Reference, c.charges.View(), px, py, refX.data(), refY.data(), count);

            std::vector<double> ex(count + 1, kUntouched), ey(count + 1, kUntouched);
            FieldAtPoints(kernel, c.charges.View(), px, py, ex.data(), ey.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_TRUE(SameResult(refX[i], ex[i])) << "x of point " << i;
                EXPECT_TRUE(SameResult(refY[i], ey[i])) << "y of point " << i;
            }
            EXPECT_EQ(ex[count], kUntouched) << "wrote past the last point";
            EXPECT_EQ(ey[count], kUntouched) << "wrote past the last point";
        }
    }
}

// The kernel small passes use, built into the program, pinned to each width
// this processor runs.
class BuiltInKernelWidth : public testing::TestWithParam<int> {
protected:
    void SetUp() override { SetBuiltInLanesForTest(GetParam()); }
    void TearDown() override { SetBuiltInLanesForTest(0); }
};

TEST_P(BuiltInKernelWidth, EveryLaneMatchesTheReferenceBits)
{
    ExpectEveryLaneMatchesTheReference(FieldKernel::BuiltIn);
}

INSTANTIATE_TEST_SUITE_P(RunnableWidths, BuiltInKernelWidth,
    testing::ValuesIn(RunnableBuiltInLanes()), [](const testing::TestParamInfo<int>& test) {
        std::string name(BuiltInTarget(test.param));
        std::erase(name, '-');
        return name;
    });

// The Auto kernel, as every run but the reference traces with it.
TEST(AutoKernel, EveryLaneMatchesTheReferenceBits)
{
    ExpectEveryLaneMatchesTheReference(FieldKernel::Auto);
}

// Unpinned, the widest width serves; every x86-64 processor has SSE2.
TEST(BuiltInKernel, RunsTheWidestWidthAndSse2OnEveryX86)
{
    const std::vector<int> lanes = RunnableBuiltInLanes();
    ASSERT_FALSE(lanes.empty());
    EXPECT_TRUE(std::is_sorted(lanes.rbegin(), lanes.rend()));
#if defined(__x86_64__)
    EXPECT_EQ(lanes.back(), 2);
    EXPECT_EQ(BuiltInTarget(2), "SSE2");
    EXPECT_EQ(AutoKernelTarget(), BuiltInTarget(lanes.front()));
#endif
}

class FieldKernelTarget : public testing::TestWithParam<std::int64_t> {
protected:
    void SetUp() override { hwy::SetSupportedTargetsForTest(GetParam()); }
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

TEST_P(FieldKernelTarget, HighwayKernelRunsThePinnedTarget)
{
    EXPECT_EQ(SimdKernelTarget(), hwy::TargetName(GetParam()));
}

TEST_P(FieldKernelTarget, EveryLaneMatchesTheReferenceBits)
{
    ExpectEveryLaneMatchesTheReference(FieldKernel::Highway);
}

TEST_P(FieldKernelTarget, NoChargesGiveZeroField)
{
    const std::vector<double> px { 1.0, 2.0, 3.0 }, py { 4.0, 5.0, 6.0 };
    std::vector<double> ex(3, 7.0), ey(3, 7.0);
    FieldAtPointsSimd(ChargeArrays {}, px.data(), py.data(), ex.data(), ey.data(), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ex[i]), 0u);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ey[i]), 0u);
    }
}

std::string TargetTestName(const testing::TestParamInfo<std::int64_t>& info)
{
    return hwy::TargetName(info.param);
}

INSTANTIATE_TEST_SUITE_P(
    AvailableTargets, FieldKernelTarget, testing::ValuesIn(RunnableSimdTargets()), TargetTestName);

} // namespace
