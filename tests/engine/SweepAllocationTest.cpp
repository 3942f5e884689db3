// A sweep in steady state must not touch the heap: every global operator new of this test
// executable is counted while `g_counting` is set.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "analysis/Measurements.h"
#include "engine/AudioFFT.h"
#include "engine/Sweep.h"
#include "engine/SweepTestState.h"

namespace {

// Off by default, so allocations made by the test framework, state setup and the warm-up sweep are
// not counted.
bool g_counting = false;
long g_allocations = 0;

// malloc(0) may return null, so a zero-size request asks for one byte; a real failure throws as
// plain operator new must.
void* Allocate(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Replacing the global forms counts every heap request in the executable, including those made by
// strings and containers inside the code under test.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The nothrow form counts the same way but returns null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting) ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Each new form here gets its memory from malloc, so each delete form hands it back to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Counts lines and keeps nothing, so that the surface itself never allocates.
class CountingSurface : public Surface {
  public:
    void drawLine(double, double, double, double, Color) override { ++lines; }
    void drawLine(double, double, double, double) override { ++lines; }
    void setDrawColor(Color) override {}
    void setLineWidth(int) override {}
    void clear() override {}
    void setBackColor(Color) override {}
    void setBackgroundFromCurrentImage() override {}
    void setBackgroundFrom(const Surface&) override {}
    void clearBackgroundPicture() override {}
    // Counts calls of both drawLine overloads.
    long lines = 0;
};

// For each level format a fresh state runs one sweep to warm up, then a second sweep is counted
// and must allocate nothing. Zoom 1, two traces, filter, trigger, cursors, persistence, grid and
// long level texts make it the heaviest setting.
TEST(SweepAllocation, SecondSweepAtTheHeaviestSettingsAllocatesNothing) {
    // Set up once, before any counting starts.
    InitFFT();
    for (int16_t format : {0, 1, 2}) {
        auto state = MakeSweepTestState();
        ScopeState& s = *state;
        FillFftWindow(s);
        s.bufferBytes = 32768;
        s.zoom = 1;
        // zoomScaled is zoom × 0.932, set together with zoom.
        s.zoomScaled = static_cast<float>(1 * 0.932);
        s.dualMode = 1;
        s.filterOn = 1;
        s.filterBP2 = 1;
        s.triggerOn = 1;
        s.cursorsOn = 1;
        s.cursorFormat = 1;
        s.persistence = 1;
        s.gridOn = 1;
        s.levelFormat = format;
        // A reference of 7 makes every level text run to 15 digits in all three formats.
        s.refSet = 1;
        s.refLeft = 7;
        s.refRight = 7;
        s.gainRight = 1.0f / 128;  // "84729.1429 V/div" outgrows a short string
        // Interleaved stereo: the left sample is a sine of amplitude 12345 with a 37-sample
        // period, the right is −1/3 of it.
        for (int i = 0; i < 16400; ++i) {
            const double v = 12345.0 * std::sin(i * 2.0 * M_PI / 37.0);
            s.samples[2 * i] = static_cast<int16_t>(v);
            s.samples[2 * i + 1] = static_cast<int16_t>(-v / 3);
        }
        PanelView panel;
        CountingSurface picture1;
        CountingSurface picture3;
        Screen screen{picture1, picture3};

        doscope(s, panel, screen);
        // These checks prove the warm-up produced the long texts, so the counted sweep really
        // formats them.
        ASSERT_EQ(panel.Text9.text.size(), 6u) << format;  // a cut 15-digit text
        ASSERT_EQ(panel.Text15.text.substr(6), " ms") << format;

        // Taken before the counted sweep so only its lines are compared with 8000.
        const long linesBefore = picture1.lines;
        g_allocations = 0;
        g_counting = true;
        doscope(s, panel, screen);
        g_counting = false;
        EXPECT_EQ(g_allocations, 0) << "level format " << format;
        EXPECT_GT(picture1.lines - linesBefore, 8000) << format;  // both traces were drawn
    }
}

TEST(SweepAllocation, EveryMeasurementOfBothChannelsAllocatesNothing) {
    auto state = MakeSweepTestState();
    ScopeState& s = *state;
    s.bufferBytes = 32768;
    s.refSet = 1;
    s.refLeft = 5000;
    for (int i = 0; i < 16400; ++i) {
        s.leftTrace[i] = static_cast<int32_t>(12345.0 * std::sin(i * 2.0 * M_PI / 37.0));
        // A square wave, 3000 for 20 of every 50 samples and −3000 for the other 30, gives duty
        // and both edges something to find.
        s.rightTrace[i] = i % 50 < 20 ? 3000 : -3000;
    }
    const MeasureItem items[] = {
        MeasureItem::Frequency, MeasureItem::Period,   MeasureItem::PeakToPeak,
        MeasureItem::Max,       MeasureItem::Min,      MeasureItem::Rms,
        MeasureItem::AcRms,     MeasureItem::Mean,     MeasureItem::Duty,
        MeasureItem::RiseTime,  MeasureItem::FallTime, MeasureItem::CrestFactor,
        MeasureItem::Overload,
    };
    int measured = 0;
    g_allocations = 0;
    g_counting = true;
    for (int channel : {0, 1})
        for (MeasureItem item : items)
            if (Measure(item, LastSweepChannel(s, channel))) ++measured;
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // 13 items on 2 channels: every measurement must succeed as well as allocate nothing.
    EXPECT_EQ(measured, 26);
}

}  // namespace
