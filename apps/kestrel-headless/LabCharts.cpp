/*
 * Draws three PNG charts from the lab's JSON report on an off-screen surface. WriteLabCharts calls
 * one function per picture, and each makes its own Chart, lets Frame draw the title, grid and
 * axes, and uses the value-to-pixel function Frame returns for its bars and labels. Frame has to
 * come first, since later shapes are painted over its grid. The layout constants are shared by all
 * three, which leaves a plot of 840 by 400 pixels.
 */
#include "LabCharts.h"

#include "render/FontCache.h"
#include "render/RenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace kestrel {

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kLeft = 90, kRight = 30, kTop = 60, kBottom = 80;

struct Colour {
    Uint8 r, g, b, a = 255;
};
constexpr Colour kBackground{250, 250, 247};
constexpr Colour kInk{40, 40, 48};
constexpr Colour kGrid{215, 215, 210};
constexpr Colour kBar{70, 130, 180};
// Partly transparent, so the grid lines under the band stay visible; this needs the blend mode set
// in Chart's constructor.
constexpr Colour kBand{120, 200, 120, 70};
constexpr Colour kWhisker{200, 60, 50};

std::string Format(const char* pattern, double value) {
    // snprintf cuts longer text to 63 characters. The pattern must hold exactly one conversion for
    // a double.
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

class Chart {
public:
    Chart() : device_(Options()), fonts_(device_.renderer()) {
        SDL_SetRenderDrawBlendMode(device_.renderer(), SDL_BLENDMODE_BLEND);
        Fill(0, 0, kWidth, kHeight, kBackground);
    }

    void Fill(int x, int y, int w, int h, Colour c) {
        SDL_SetRenderDrawColor(device_.renderer(), c.r, c.g, c.b, c.a);
        SDL_Rect rect{x, y, w, h};
        SDL_RenderFillRect(device_.renderer(), &rect);
    }
    // A wider line is drawn as parallel lines, growing to the right when it is vertical and
    // downwards otherwise; callers shift the start to centre it.
    void Line(int x0, int y0, int x1, int y1, Colour c, int width = 1) {
        SDL_SetRenderDrawColor(device_.renderer(), c.r, c.g, c.b, c.a);
        for (int i = 0; i < width; ++i) {
            if (x0 == x1)
                SDL_RenderDrawLine(device_.renderer(), x0 + i, y0, x1 + i, y1);
            else
                SDL_RenderDrawLine(device_.renderer(), x0, y0 + i, x1, y1 + i);
        }
    }
    // anchor: 0 left, 1 centre, 2 right of x.
    void Text(const std::string& text, int x, int y, int size, Colour c, int anchor = 0, bool bold = false) {
        FontCache::TextPicture picture = fonts_.Text(text, size, bold);
        if (!picture.texture) return;
        // The colour modulation stays on a texture until it is set again, so it is set before each
        // copy.
        SDL_SetTextureColorMod(picture.texture, c.r, c.g, c.b);
        SDL_Rect to{x - (anchor == 1   ? picture.width / 2
                         : anchor == 2 ? picture.width
                                       : 0),
                    y, picture.width, picture.height};
        SDL_RenderCopy(device_.renderer(), picture.texture, nullptr, &to);
    }

    // Axes, title and a value grid from 0 to `top` with `step`; returns the y of a value.
    std::function<int(double)> Frame(const std::string& title, const std::string& yLabel, double top,
                                     double step, const std::function<std::string(double)>& tick) {
        Text(title, kWidth / 2, 16, 22, kInk, 1, true);
        Text(yLabel, 12, kTop - 30, 14, kInk);
        const int plotH = kHeight - kTop - kBottom;
        // Pixel rows grow downwards, so larger values get smaller y. With top 0.25, the value 0.10
        // lies at 60 + 400 - 160 = 300 and 0 on the axis at 460. The lambda copies plotH and top,
        // since it outlives this call; top must not be 0.
        auto y = [plotH, top](double v) { return kTop + plotH - int(std::lround(v / top * plotH)); };
        // The small margin keeps the top grid line when repeated adding of `step` lands just above
        // `top`.
        for (double v = 0; v <= top + 1e-9; v += step) {
            Line(kLeft, y(v), kWidth - kRight, y(v), kGrid);
            Text(tick(v), kLeft - 8, y(v) - 9, 13, kInk, 2);
        }
        // The axes come after the grid, so the grey line for 0 does not cover them.
        Line(kLeft, kTop, kLeft, kHeight - kBottom, kInk);
        Line(kLeft, kHeight - kBottom, kWidth - kRight, kHeight - kBottom, kInk);
        return y;
    }

    void Write(const std::filesystem::path& path) { device_.ReadPixels().WritePng(path); }

private:
    static RenderOptions Options() {
        RenderOptions o;
        o.target = RenderOptions::Target::Surface;
        o.width = kWidth;
        o.height = kHeight;
        return o;
    }
    // Must stay declared before fonts_, which is built from this device's renderer.
    RenderDevice device_;
    FontCache fonts_;
};

int PlotWidth() {
    return kWidth - kLeft - kRight;
}

void WinShare(const nlohmann::json& report, const std::filesystem::path& path) {
    Chart chart;
    // The report must hold "heroes": operator[] on a const json does not check for a missing key.
    const auto& heroes = report["heroes"];
    double top = 0.25;
    for (const auto& h : heroes) top = std::max(top, h.value("winShareHigh", 0.0));
    // Rounds up to the next 5 % so the top falls on a grid line: an upper bound of 0.31 gives
    // ceil(6.2) / 20 = 0.35. The scale starts at 0.25, so the target band always fits.
    top = std::ceil(top * 20) / 20;
    auto y = chart.Frame(
        "Win share per hero (" + std::to_string(report.value("battles", 0)) + " battles, 95 % interval)",
        "share of battles won", top, 0.05, [](double v) { return Format("%.0f %%", v * 100); });
    chart.Fill(kLeft + 1, y(0.15), PlotWidth(), y(0.10) - y(0.15), kBand);
    chart.Text("target 10-15 %", kLeft + 6, y(0.15) - 18, 12, Colour{40, 110, 40});
    // At least 1, so an empty list does not divide by zero. Ten heroes get slots of 84 pixels,
    // each with a bar of 42 that starts 21 pixels in.
    const int n = std::max<int>(1, int(heroes.size()));
    const int slot = PlotWidth() / n;
    for (int i = 0; i < int(heroes.size()); ++i) {
        const auto& h = heroes[i];
        const int x = kLeft + i * slot + slot / 4;
        const int w = slot / 2;
        const double share = h.value("winShare", 0.0);
        chart.Fill(x, y(share), w, y(0) - y(share), kBar);
        const int cx = x + w / 2;
        const int lo = y(h.value("winShareLow", 0.0)), hi = y(h.value("winShareHigh", 0.0));
        // Three pixels from cx - 1 put the middle of the whisker on cx.
        chart.Line(cx - 1, hi, cx - 1, lo, kWhisker, 3);
        chart.Line(cx - 8, hi, cx + 8, hi, kWhisker, 2);
        chart.Line(cx - 8, lo, cx + 8, lo, kWhisker, 2);
        chart.Text(Format("%.1f %%", share * 100), cx, hi - 20, 13, kInk, 1);
        chart.Text(h.value("hero", std::string()), cx, kHeight - kBottom + 10, 15, kInk, 1, true);
    }
    chart.Write(path);
}

void Lengths(const nlohmann::json& report, const std::filesystem::path& path) {
    Chart chart;
    const auto& bins = report["length"]["histogram"];
    // Starts at 1, so a histogram without battles still has a scale above 0.
    double most = 1;
    for (const auto& b : bins) most = std::max(most, b.value("battles", 0.0));
    // Keeps the number of grid lines readable: a fullest bin of 37 battles gives step 5 and top
    // ceil(7.4) * 5 = 40.
    const double step = most > 200 ? 50 : most > 50 ? 10 : most > 10 ? 5 : 1;
    const double top = std::ceil(most / step) * step;
    const auto& length = report["length"];
    auto y = chart.Frame("Battle length (median " + Format("%.0f", length.value("median", 0.0)) +
                             " s, 90 % within " + Format("%.0f", length.value("p90", 0.0)) + " s, longest " +
                             Format("%.0f", length.value("max", 0.0)) + " s)",
                         "battles", top, step, [](double v) { return Format("%.0f", v); });
    // The x axis runs to 390 s at least, so the 2-4 minute target and the 6 minute limit show.
    const double xMax = std::max(390.0, bins.empty() ? 0.0 : bins.back().value("to", 0.0));
    auto x = [xMax](double seconds) { return kLeft + int(std::lround(seconds / xMax * PlotWidth())); };
    chart.Fill(x(120), kTop, x(240) - x(120), y(0) - kTop, kBand);
    chart.Line(x(360), kTop, x(360), y(0), kWhisker, 2);
    chart.Text("6 min", x(360) + 4, kTop + 2, 12, kWhisker);
    for (const auto& b : bins) {
        const double from = b.value("from", 0.0), to = b.value("to", 0.0), n = b.value("battles", 0.0);
        // One pixel is left free on each side, so neighbouring bins stay apart.
        chart.Fill(x(from) + 1, y(n), x(to) - x(from) - 2, y(0) - y(n), kBar);
    }
    for (double s = 0; s <= xMax + 1e-9; s += 60) {
        chart.Line(x(s), y(0), x(s), y(0) + 5, kInk);
        chart.Text(Format("%.0f s", s), x(s), y(0) + 10, 13, kInk, 1);
    }
    chart.Write(path);
}

void Damage(const nlohmann::json& report, const std::filesystem::path& path) {
    Chart chart;
    const auto& sources = report["sources"];
    double most = 1;
    for (const auto& s : sources) most = std::max(most, s.value("damage", 0.0));
    const double battles = std::max(1.0, report.value("battles", 0.0));
    // Damage per battle, in thousands.
    const double topK = std::max(1.0, std::ceil(most / battles / 1000 / 5) * 5);
    auto y = chart.Frame("Damage by source (per battle)", "thousand points per battle", topK, topK / 5,
                         [](double v) { return Format("%.0f", v); });
    const int n = std::max<int>(1, int(sources.size()));
    const int slot = PlotWidth() / n;
    for (int i = 0; i < int(sources.size()); ++i) {
        const auto& s = sources[i];
        const double perBattleK = s.value("damage", 0.0) / battles / 1000;
        const int x = kLeft + i * slot + slot / 4;
        const int w = slot / 2;
        chart.Fill(x, y(perBattleK), w, y(0) - y(perBattleK), kBar);
        chart.Text(Format("%.1f k", perBattleK), x + w / 2, y(perBattleK) - 20, 13, kInk, 1);
        chart.Text(s.value("source", std::string()), x + w / 2, kHeight - kBottom + 10, 15, kInk, 1, true);
        chart.Text("used in " + Format("%.0f %%", s.value("battlesUsedShare", 0.0) * 100) + " of battles",
                   x + w / 2, kHeight - kBottom + 32, 12, kInk, 1);
    }
    chart.Write(path);
}

}  // namespace

std::vector<std::string> WriteLabCharts(const nlohmann::json& report, const std::filesystem::path& folder) {
    WinShare(report, folder / "win-share.png");
    Lengths(report, folder / "battle-length.png");
    Damage(report, folder / "damage-by-source.png");
    // These names must match the ones written above; RunLab passes them on to the Markdown page.
    return {"win-share.png", "battle-length.png", "damage-by-source.png"};
}

}  // namespace kestrel
