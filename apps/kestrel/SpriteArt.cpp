/*
 * Paints the game's interface pictures in code and delivers them as pairs of key and image. A
 * picture begins as a Painter, and shapes are given as distance functions that are negative
 * inside. Fill blends one colour over what is already there, so the order of the fills is the
 * order of the layers. Helper functions build the families that share a layout (weapons, skills,
 * portraits, flags), while Paint draws the single pictures inline and collects everything in one
 * list. AddTo runs Paint and registers the results with the sprite store.
 */
#include "SpriteArt.h"

#include "render/SpriteTextures.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kestrel {

namespace {

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

using Colour = glm::vec4;

// A square picture painted with distance functions in [-1, 1] coordinates (y up), edges
// smoothed over about one pixel.
class Painter {
public:
    explicit Painter(int size = kSize) : image_(size, size), size_(size) {}

    // `distance` < 0 inside the shape, in picture units.
    void Fill(const std::function<float(glm::vec2)>& distance, Colour colour) {
        // The size of one pixel in picture units, 2 / 128 = 0.015625 at the default size; it also
        // sets the width of the smoothed edge.
        const float pixel = 2.0f / float(size_);
        auto& px = image_.pixels();
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                // Samples the pixel's centre and flips y, because rows run downwards while the
                // shapes use y up. At 128 pixels the first pixel maps to about (-0.992, 0.992).
                glm::vec2 p{(float(x) + 0.5f) * pixel - 1.0f, 1.0f - (float(y) + 0.5f) * pixel};
                // Coverage falls from 1 to 0 across one pixel: half a pixel inside the edge gives
                // 1, on the edge 0.5, half a pixel outside 0. The colour's alpha then scales it.
                float cover = std::clamp(0.5f - distance(p) / pixel, 0.0f, 1.0f) * colour.a;
                if (cover <= 0) continue;
                std::uint8_t* d = &px[(std::size_t(y) * size_ + x) * 4];
                float da = d[3] / 255.0f;
                // Ordinary "over" blending with colour stored unmultiplied, hence the division by
                // oa below. Half-covering white on an empty pixel gives oa 0.5 and colour 0.5 /
                // 0.5 = 1, so the edge stays white and only its alpha drops.
                float oa = cover + da * (1 - cover);
                for (int c = 0; c < 3; ++c) {
                    float src = colour[c], dst = d[c] / 255.0f;
                    float out = oa > 0 ? (src * cover + dst * da * (1 - cover)) / oa : 0;
                    // Colour components must lie in 0 to 1; beyond that the rounded value would
                    // not fit the byte.
                    d[c] = std::uint8_t(std::lround(out * 255));
                }
                d[3] = std::uint8_t(std::lround(oa * 255));
            }
        }
    }
    // Moves the image out, so the painter is finished after this call.
    RgbaImage Take() { return std::move(image_); }

private:
    RgbaImage image_;
    int size_;
};

float Circle(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}
// The width is the full thickness, centred on r: a radius of 0.9 with width 0.08 covers 0.86 to
// 0.94.
float Ring(glm::vec2 p, glm::vec2 c, float r, float width) {
    return std::abs(glm::length(p - c) - r) - width / 2;
}
// `half` includes the rounding: the box is shrunk by `round` and the distance then reduced by the
// same amount, so the straight sides stay at `half`. This holds while `round` is no larger than
// the smaller half extent. The length term measures points outside, the min term gives the
// negative depth inside.
float Box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float round = 0) {
    glm::vec2 q = glm::abs(p - c) - half + glm::vec2(round);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float width) {
    glm::vec2 pa = p - a, ba = b - a;
    // The nearest point along the line is clamped to its ends, which gives round caps. The ends
    // must differ, or the division is by zero.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - width / 2;
}
// Convex or not: even-odd inside test, distance to the nearest edge.
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = 1e9f;
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge is included. With no vertices
    // the index wraps but the loop never runs, and the huge starting distance paints nothing.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        glm::vec2 e = v[j] - v[i], w = p - v[i];
        // Projects the point on the edge and clamps to its ends. Neighbouring vertices must
        // differ, because the edge's squared length is the divisor.
        glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::length(b));
        // Counts edges crossed by a ray going right from the point; an odd count means inside. The
        // strict comparison on both ends counts a shared vertex once, and it skips level edges, so
        // the division by the height difference cannot be by zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}
// Alternates outer and inner vertices, starting straight up. Five points give ten vertices, 36
// degrees apart.
std::vector<glm::vec2> Star(glm::vec2 c, float outer, float inner, int points = 5) {
    std::vector<glm::vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = kPi / 2 + float(i) * kPi / float(points);
        float r = i % 2 ? inner : outer;
        v.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}

const Colour kWhite{1, 1, 1, 1};
const Colour kDark{0.10f, 0.12f, 0.16f, 1};

Colour Grade(const std::string& grade) {
    if (grade == "gold") return {1.0f, 0.80f, 0.25f, 1};
    if (grade == "silver") return {0.80f, 0.85f, 0.92f, 1};
    if (grade == "common") return {0.55f, 0.80f, 1.0f, 1};
    // Any other name gets the grey, including the "none" that Paint passes for weapons without a
    // grade.
    return {0.45f, 0.47f, 0.50f, 1};
}

// A round icon: a dark disc in the grade's ring with the weapon drawn on it.
RgbaImage WeaponIcon(const std::string& weapon, Colour grade) {
    Painter p;
    p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.92f); }, kDark);
    // The ring covers 0.80 to 0.92, so its outer edge meets the disc's edge exactly.
    p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.86f, 0.12f); }, grade);
    if (weapon == "bomb") {
        // The body comes first, then its highlight, the fuse and the spark, since later fills
        // cover earlier ones.
        p.Fill([](glm::vec2 q) { return Circle(q, {-0.08f, -0.1f}, 0.42f); }, {0.2f, 0.2f, 0.24f, 1});
        p.Fill([](glm::vec2 q) { return Circle(q, {-0.2f, 0.02f}, 0.1f); }, {0.6f, 0.6f, 0.65f, 1});
        p.Fill(
            [](glm::vec2 q) {
                return Segment(q, {0.18f, 0.22f}, {0.38f, 0.46f}, 0.1f);
            },
            {0.75f, 0.6f, 0.4f, 1});
        p.Fill(
            [](glm::vec2 q) {
                return Polygon(q, Star({0.44f, 0.54f}, 0.16f, 0.07f, 6));
            },
            {1, 0.75f, 0.2f, 1});
    } else if (weapon == "lg") {
        // The barrel takes the grade's colour as the ring does, while the grip keeps a fixed
        // brown.
        p.Fill([](glm::vec2 q) { return Segment(q, {-0.55f, -0.35f}, {0.6f, 0.4f}, 0.14f); }, grade);
        p.Fill(
            [](glm::vec2 q) {
                return Box(q, {-0.38f, -0.38f}, {0.12f, 0.2f}, 0.04f);
            },
            {0.55f, 0.4f, 0.3f, 1});
    } else {
        // This branch serves any name other than the two above; Paint reaches it with "sg".
        p.Fill([](glm::vec2 q) { return Segment(q, {-0.55f, -0.3f}, {0.1f, 0.1f}, 0.24f); }, grade);
        // Three pellets sit 0.3 away from a point beyond the muzzle, at angles 0.25, 0.6 and 0.95
        // radians. The middle one roughly continues the barrel, which points at about 0.55.
        for (float a : {-0.35f, 0.0f, 0.35f})
            p.Fill(
                [a](glm::vec2 q) {
                    return Circle(
                        q, glm::vec2(0.3f, 0.22f) + glm::vec2(std::cos(a + 0.6f), std::sin(a + 0.6f)) * 0.3f,
                        0.08f);
                },
                {1, 0.85f, 0.4f, 1});
    }
    return p.Take();
}

// The shape number picks the symbol, and a number without a case falls to the swirl. The colour is
// used for the ring and for the symbol's main part.
RgbaImage SkillIcon(int shape, Colour colour) {
    Painter p;
    p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.92f); }, kDark);
    p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.86f, 0.1f); }, colour);
    switch (shape) {
        case 0:  // dash: two chevrons
            // The same four-point outline is drawn twice, shifted by x, with its tips at -0.1 and
            // 0.35. The last vertex cuts the notch in the back.
            for (float x : {-0.3f, 0.15f})
                p.Fill(
                    [x](glm::vec2 q) {
                        return Polygon(q,
                                       {{x - 0.2f, 0.4f}, {x + 0.2f, 0}, {x - 0.2f, -0.4f}, {x - 0.05f, 0}});
                    },
                    colour);
            break;
        case 1:  // horns
            p.Fill(
                [](glm::vec2 q) {
                    return Polygon(q, {{-0.55f, 0.45f},
                                       {-0.2f, -0.1f},
                                       {0.2f, -0.1f},
                                       {0.55f, 0.45f},
                                       {0.2f, 0.1f},
                                       {-0.2f, 0.1f}});
                },
                colour);
            // The circle reaches up to y = -0.05 and so overlaps the band between the horns,
            // joining them into one figure.
            p.Fill([](glm::vec2 q) { return Circle(q, {0, -0.3f}, 0.25f); }, colour);
            break;
        case 2:  // hammer
            p.Fill(
                [](glm::vec2 q) {
                    return Segment(q, {-0.4f, -0.45f}, {0.15f, 0.2f}, 0.12f);
                },
                {0.7f, 0.55f, 0.4f, 1});
            // The head is drawn after the handle and hides its upper end: it spans x from -0.15 to
            // 0.55 and y from 0.10 to 0.46, around the handle's end at (0.15, 0.2).
            p.Fill([](glm::vec2 q) { return Box(q, {0.2f, 0.28f}, {0.35f, 0.18f}, 0.05f); }, colour);
            break;
        case 3:  // spray of drops
            for (int i = 0; i < 6; ++i) {
                // The angles run from -0.6 to 0.6 radians, while the radius cycles through three
                // values (0.40, 0.53 and 0.66 after the factor below), which staggers the drops.
                // The shift of 0.3 to the left brings the fan nearer the middle.
                float a = -0.6f + 0.24f * float(i);
                float r = 0.25f + 0.08f * float(i % 3);
                p.Fill(
                    [a, r](glm::vec2 q) {
                        return Circle(q, glm::vec2(std::cos(a), std::sin(a)) * r * 1.6f - glm::vec2(0.3f, 0),
                                      0.09f);
                    },
                    colour);
            }
            break;
        case 4:  // shield
            p.Fill(
                [](glm::vec2 q) {
                    return Polygon(
                        q, {{-0.45f, 0.45f}, {0.45f, 0.45f}, {0.4f, -0.1f}, {0, -0.55f}, {-0.4f, -0.1f}});
                },
                colour);
            break;
        case 5:  // cross
            p.Fill(
                [](glm::vec2 q) {
                    // The smaller of two distances is the union of the shapes, so both bars are
                    // covered by one Fill and their overlap is blended once. Other pictures below
                    // join shapes the same way.
                    return std::min(Box(q, {0, 0}, {0.15f, 0.45f}), Box(q, {0, 0}, {0.45f, 0.15f}));
                },
                colour);
            break;
        default:  // swirl
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.45f, 0.12f); }, colour);
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.16f); }, colour);
            break;
    }
    return p.Take();
}

RgbaImage Portrait(Colour colour) {
    Painter p;
    p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.95f); }, colour);
    p.Fill([](glm::vec2 q) { return Circle(q, {0, 0.18f}, 0.42f); }, {0.96f, 0.82f, 0.68f, 1});
    p.Fill([](glm::vec2 q) { return Circle(q, {-0.15f, 0.25f}, 0.06f); }, kDark);
    p.Fill([](glm::vec2 q) { return Circle(q, {0.15f, 0.25f}, 0.06f); }, kDark);
    // The shoulders reuse the disc's colour at 70 percent brightness; alpha is multiplied by 1 so
    // that they stay opaque.
    p.Fill(
        [](glm::vec2 q) {
            return Box(q, {0, -0.7f}, {0.55f, 0.3f}, 0.25f);
        },
        colour * glm::vec4(0.7f, 0.7f, 0.7f, 1));
    return p.Take();
}

// Three equal stripes of a 64-pixel picture, in the order a, b, c from the left when vertical and
// from the top otherwise.
RgbaImage Flag(Colour a, Colour b, Colour c, bool vertical) {
    Painter p(64);
    for (int i = 0; i < 3; ++i) {
        Colour col = i == 0 ? a : i == 1 ? b : c;
        // The centres fall at -2/3, 0 and 2/3, and a stripe's half width is 1/3. The extra 0.01
        // makes neighbours overlap, since two smoothed edges that only met would leave a partly
        // transparent seam.
        float centre = -2.0f / 3 + float(i) * 2.0f / 3;
        p.Fill(
            [=](glm::vec2 q) {
                // The centre is negated for horizontal stripes because y points up: the first
                // stripe, at -2/3, has to land at the top.
                return vertical ? Box(q, {centre, 0}, {1.0f / 3 + 0.01f, 1})
                                : Box(q, {0, -centre}, {1, 1.0f / 3 + 0.01f});
            },
            col);
    }
    return p.Take();
}

}  // namespace

// Paints the whole set anew on each call and returns it by value, in the order of the calls below.
std::vector<SpriteArt::Entry> SpriteArt::Paint() {
    std::vector<Entry> out;
    auto add = [&](std::string key, RgbaImage image) { out.push_back({std::move(key), std::move(image)}); };
    // Gives a picture its own painter of the default size and runs `draw` before returning. That
    // is why the drawing lambdas below may capture locals such as kShade or a loop variable by
    // reference.
    auto paint = [](const std::function<void(Painter&)>& draw) {
        Painter p;
        draw(p);
        return p.Take();
    };

    add("ui/joystick_base", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.95f); }, {1, 1, 1, 0.35f});
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.9f, 0.08f); }, kWhite);
        }));
    add("ui/joystick_knob", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.9f); }, kWhite);
        }));
    add("ui/button_skill", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.95f); }, {0.15f, 0.18f, 0.24f, 0.85f});
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.9f, 0.08f); }, kWhite);
        }));
    // Only the ring is filled, from 0.84 to 0.96; the middle is left unpainted.
    for (const char* grade : {"common", "silver", "gold"}) {
        add(std::string("ui/button_frame_") + grade, paint([grade](Painter& p) {
                p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.9f, 0.12f); }, Grade(grade));
            }));
    }
    add("ui/button_common", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Box(q, {0, 0}, {0.95f, 0.95f}, 0.3f); }, {0.2f, 0.24f, 0.32f, 1});
        }));
    // A padlock on a dark translucent disc: the body reaches up to y = 0.02 and covers the lower
    // part of the ring, so what remains visible reads as the shackle.
    add("ui/locked", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.95f); }, {0, 0, 0, 0.7f});
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0.12f}, 0.2f, 0.1f); }, kWhite);
            p.Fill([](glm::vec2 q) { return Box(q, {0, -0.2f}, {0.3f, 0.22f}, 0.05f); }, kWhite);
        }));
    add("ui/cancel_skill", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.9f); }, {1, 1, 1, 0.4f});
            p.Fill(
                [](glm::vec2 q) {
                    return std::min(Segment(q, {-0.4f, -0.4f}, {0.4f, 0.4f}, 0.16f),
                                    Segment(q, {-0.4f, 0.4f}, {0.4f, -0.4f}, 0.16f));
                },
                kWhite);
        }));
    add("ui/item_hp", paint([](Painter& p) {
            p.Fill(
                [](glm::vec2 q) {
                    return Box(q, {0, 0}, {0.9f, 0.9f}, 0.3f);
                },
                {0.75f, 0.15f, 0.18f, 0.95f});
            p.Fill(
                [](glm::vec2 q) {
                    return std::min(Box(q, {0, 0}, {0.15f, 0.5f}), Box(q, {0, 0}, {0.5f, 0.15f}));
                },
                kWhite);
        }));
    add("ui/item_mischief", paint([](Painter& p) {
            p.Fill(
                [](glm::vec2 q) {
                    return Box(q, {0, 0}, {0.9f, 0.9f}, 0.3f);
                },
                {0.2f, 0.45f, 0.25f, 0.95f});
            p.Fill(
                [](glm::vec2 q) {
                    return Polygon(q, {{0, 0.6f}, {0.45f, -0.25f}, {-0.45f, -0.25f}});
                },
                {0.5f, 0.9f, 0.4f, 1});
            // The trunk's top, at y = -0.24, just overlaps the crown's base at -0.25, so no gap
            // shows between them.
            p.Fill([](glm::vec2 q) { return Box(q, {0, -0.42f}, {0.08f, 0.18f}); }, {0.55f, 0.35f, 0.2f, 1});
        }));
    add("ui/star", paint([](Painter& p) {
            // A five-pointed star reaches 0.95 above its centre but only about 0.77 below, so it
            // is moved down by 0.05 to sit more evenly in the picture.
            p.Fill([](glm::vec2 q) { return Polygon(q, Star({0, -0.05f}, 0.95f, 0.4f)); }, kWhite);
        }));
    add("ui/map_arrow", paint([](Painter& p) {
            p.Fill(
                [](glm::vec2 q) {
                    // The third vertex lies above the two beside it and forms the notch in the
                    // tail, which Polygon allows because its inside test also handles concave
                    // outlines.
                    return Polygon(q, {{0, 0.9f}, {0.6f, -0.7f}, {0, -0.35f}, {-0.6f, -0.7f}});
                },
                kWhite);
        }));
    add("ui/warning_blood", paint([](Painter& p) {
            for (int i = 0; i < 6; ++i) {
                // Negating the box's distance fills everything outside it. The six boxes grow from
                // 0.55 to 0.95, so layers pile up towards the border: the middle stays clear, and
                // at the edge all six overlap to an alpha of 1 - 0.82^6, about 0.70.
                float inset = 0.55f + 0.08f * float(i);
                p.Fill(
                    [inset](glm::vec2 q) {
                        return -Box(q, {0, 0}, {inset, inset}, 0.3f);
                    },
                    {1, 1, 1, 0.18f});
            }
        }));
    add("ui/range_circle", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.98f); }, {1, 1, 1, 0.12f});
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.96f, 0.03f); }, {1, 1, 1, 0.8f});
        }));
    add("ui/range_disc", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.95f); }, {1, 1, 1, 0.45f});
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.92f, 0.08f); }, kWhite);
        }));
    add("ui/range_cone", paint([](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.98f); }, {1, 1, 1, 0.5f});
        }));
    // The battle HUD: the skill buttons' cooldown shade (the face of "ui/button_skill"), the
    // counters' icons, the kill feed's mark, the zone's ring and arrow.
    add("ui/cooldown_shade", paint([](Painter& p) {
            // The radius 0.86 is the inner edge of the ring in "ui/button_skill" (0.9 less half of
            // 0.08), so the shade fills the face without covering the ring. Changing one means
            // changing the other.
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.86f); }, kWhite);
        }));
    add("ui/icon_kills", paint([](Painter& p) {
            // A crosshair.
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.6f, 0.16f); }, kWhite);
            // The four arms run from 0.45 to 0.95 from the centre and so cross the ring, which
            // lies between 0.52 and 0.68.
            p.Fill(
                [](glm::vec2 q) {
                    return std::min(
                        std::min(Box(q, {0, 0.7f}, {0.07f, 0.25f}), Box(q, {0, -0.7f}, {0.07f, 0.25f})),
                        std::min(Box(q, {0.7f, 0}, {0.25f, 0.07f}), Box(q, {-0.7f, 0}, {0.25f, 0.07f})));
                },
                kWhite);
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.14f); }, kWhite);
        }));
    add("ui/icon_alive", paint([](Painter& p) {
            // A figure: head and shoulders.
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0.38f}, 0.32f); }, kWhite);
            p.Fill([](glm::vec2 q) { return Box(q, {0, -0.5f}, {0.62f, 0.38f}, 0.3f); }, kWhite);
        }));
    add("ui/kill_mark", paint([](Painter& p) {
            // A skull.
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0.12f}, 0.62f); }, kWhite);
            p.Fill([](glm::vec2 q) { return Box(q, {0, -0.5f}, {0.36f, 0.26f}, 0.08f); }, kWhite);
            // The eyes and the nose are painted dark over the white, not cut out, so a tint that
            // multiplies the picture leaves them dark.
            p.Fill([](glm::vec2 q) { return Circle(q, {-0.25f, 0.1f}, 0.16f); }, kDark);
            p.Fill([](glm::vec2 q) { return Circle(q, {0.25f, 0.1f}, 0.16f); }, kDark);
            p.Fill(
                [](glm::vec2 q) {
                    return Polygon(q, {{0, -0.08f}, {0.09f, -0.26f}, {-0.09f, -0.26f}});
                },
                kDark);
        }));
    add("ui/zone_ring", paint([](Painter& p) {
            // The ring ends at 0.985, a little short of the picture's border, which leaves room
            // for its smoothed outer edge.
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.96f, 0.05f); }, kWhite);
        }));
    add("ui/zone_arrow", paint([](Painter& p) {
            // Points up (+y); the HUD turns it toward the safe area.
            p.Fill(
                [](glm::vec2 q) {
                    return Polygon(q, {{0, 0.95f},
                                       {0.7f, 0.1f},
                                       {0.25f, 0.1f},
                                       {0.25f, -0.9f},
                                       {-0.25f, -0.9f},
                                       {-0.25f, 0.1f},
                                       {-0.7f, 0.1f}});
                },
                kWhite);
        }));
    add("ui/hurt_vignette", paint([](Painter& p) {
            // Clear in the middle, strongest at the edges.
            for (int i = 0; i < 8; ++i) {
                // The same layering as in "ui/warning_blood", but starting nearer the middle and
                // in eight finer, fainter steps: insets from 0.45 to 0.94, reaching 1 - 0.86^8,
                // again about 0.70 at the edge.
                float inset = 0.45f + 0.07f * float(i);
                p.Fill(
                    [inset](glm::vec2 q) {
                        return -Box(q, {0, 0}, {inset, inset}, 0.35f);
                    },
                    {1, 1, 1, 0.14f});
            }
        }));

    // Twelve icons, one for each pair of weapon and grade, under keys such as "skills/bomb_none".
    for (const char* weapon : {"bomb", "lg", "sg"})
        for (const char* grade : {"none", "common", "silver", "gold"})
            add(std::string("skills/") + weapon + "_" + grade, WeaponIcon(weapon, Grade(grade)));
    struct Skill {
        const char* key;
        int shape;
        Colour colour;
    };
    // The number is SkillIcon's shape. The two smash skills share the hammer and differ by colour;
    // "coco" uses 6, which has no case of its own and so gets the default swirl.
    const Skill skills[] = {{"dash", 0, {0.4f, 0.9f, 1, 1}},    {"bull", 1, {1, 0.55f, 0.3f, 1}},
                            {"smash", 2, {1, 0.85f, 0.3f, 1}},  {"smash_long", 2, {1, 0.6f, 0.9f, 1}},
                            {"spray", 3, {0.5f, 1, 0.6f, 1}},   {"immortal", 4, {0.8f, 0.8f, 1, 1}},
                            {"healing", 5, {0.4f, 1, 0.4f, 1}}, {"coco", 6, {0.9f, 0.6f, 1, 1}}};
    for (const Skill& s : skills) add(std::string("skills/") + s.key, SkillIcon(s.shape, s.colour));

    struct Hero {
        const char* name;
        Colour colour;
    };
    const Hero heroes[] = {{"tom", {0.30f, 0.55f, 0.95f, 1}},   {"jenny", {0.95f, 0.45f, 0.65f, 1}},
                           {"guzo", {0.55f, 0.75f, 0.30f, 1}},  {"jubas", {0.95f, 0.65f, 0.25f, 1}},
                           {"copo", {0.60f, 0.40f, 0.85f, 1}},  {"chaipa", {0.30f, 0.80f, 0.75f, 1}},
                           {"poker", {0.85f, 0.30f, 0.30f, 1}}, {"chihiron", {0.75f, 0.75f, 0.80f, 1}}};
    // Both keys of a hero get the same picture, since Portrait depends on the colour alone.
    for (const Hero& h : heroes) {
        add(std::string("heroes/") + h.name + "_portrait", Portrait(h.colour));
        add(std::string("heroes/") + h.name + "_avatar", Portrait(h.colour));
    }
    // Lobby icons, painted light so the lobby's tints give them their colours.
    const Colour kShade{0.72f, 0.72f, 0.72f, 1};
    add("lobby/coin", paint([&](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.9f); }, kWhite);
            p.Fill([](glm::vec2 q) { return Ring(q, {0, 0}, 0.66f, 0.1f); }, kShade);
            p.Fill([](glm::vec2 q) { return Box(q, {0, 0}, {0.12f, 0.38f}, 0.06f); }, kShade);
        }));
    add("lobby/gem", paint([&](Painter& p) {
            p.Fill(
                [](glm::vec2 q) {
                    return Polygon(q,
                                   {{0, -0.9f}, {0.85f, 0.2f}, {0.5f, 0.7f}, {-0.5f, 0.7f}, {-0.85f, 0.2f}});
                },
                kWhite);
            // The shaded facet shares the gem's bottom tip and narrows to it, which suggests a cut
            // stone.
            p.Fill([](glm::vec2 q) { return Polygon(q, {{0, -0.9f}, {0.3f, 0.2f}, {-0.3f, 0.2f}}); }, kShade);
        }));
    add("lobby/trophy", paint([&](Painter& p) {
            // The cup and its handles are all white, so the inner parts of the two rings merge
            // into the cup and only the loops outside it stand out.
            p.Fill([](glm::vec2 q) { return Box(q, {0, 0.35f}, {0.55f, 0.45f}, 0.3f); }, kWhite);
            p.Fill([](glm::vec2 q) { return Ring(q, {-0.6f, 0.45f}, 0.25f, 0.1f); }, kWhite);
            p.Fill([](glm::vec2 q) { return Ring(q, {0.6f, 0.45f}, 0.25f, 0.1f); }, kWhite);
            p.Fill([](glm::vec2 q) { return Box(q, {0, -0.3f}, {0.12f, 0.25f}); }, kWhite);
            p.Fill([](glm::vec2 q) { return Box(q, {0, -0.7f}, {0.45f, 0.14f}, 0.05f); }, kWhite);
        }));
    add("lobby/box", paint([&](Painter& p) {
            p.Fill([](glm::vec2 q) { return Box(q, {0, -0.15f}, {0.85f, 0.65f}, 0.08f); }, kWhite);
            // The lid is drawn over the top of the body and is slightly wider, 0.92 against 0.85,
            // so it overhangs. The clasp painted next ends at the lid's lower edge, y = 0.27.
            p.Fill([](glm::vec2 q) { return Box(q, {0, 0.45f}, {0.92f, 0.18f}, 0.05f); }, kShade);
            p.Fill(
                [](glm::vec2 q) {
                    return Box(q, {0, 0.05f}, {0.14f, 0.22f}, 0.04f);
                },
                {0.35f, 0.35f, 0.35f, 1});
        }));
    // The boxes by their table's picture keys, each in its grade's colours.
    struct BoxArt {
        const char* key;
        Colour body, band;
    };
    const BoxArt boxes[] = {{"box_wood", {0.62f, 0.42f, 0.24f, 1}, {0.45f, 0.3f, 0.16f, 1}},
                            {"box_bronze", {0.8f, 0.5f, 0.25f, 1}, {0.55f, 0.32f, 0.14f, 1}},
                            {"box_silver", {0.78f, 0.82f, 0.88f, 1}, {0.52f, 0.56f, 0.64f, 1}},
                            {"box_gold", {1, 0.8f, 0.22f, 1}, {0.78f, 0.55f, 0.1f, 1}},
                            {"box_epic", {0.62f, 0.32f, 0.88f, 1}, {0.4f, 0.18f, 0.62f, 1}},
                            {"box_legendary", {1, 0.45f, 0.25f, 1}, {0.75f, 0.22f, 0.12f, 1}}};
    // The geometry repeats "lobby/box", with fixed colours in place of the light ones meant for
    // tinting. These keys are used as they stand, without a folder prefix.
    for (const BoxArt& b : boxes)
        add(b.key, paint([&](Painter& p) {
                p.Fill([](glm::vec2 q) { return Box(q, {0, -0.15f}, {0.85f, 0.65f}, 0.08f); }, b.body);
                p.Fill([](glm::vec2 q) { return Box(q, {0, 0.45f}, {0.92f, 0.18f}, 0.05f); }, b.band);
                p.Fill([](glm::vec2 q) { return Box(q, {0, 0.05f}, {0.14f, 0.22f}, 0.04f); }, kDark);
            }));
    add("lobby/hero_card", paint([&](Painter& p) {
            p.Fill([](glm::vec2 q) { return Box(q, {0, 0}, {0.62f, 0.88f}, 0.12f); }, kWhite);
            // The inner panel is 0.12 smaller on all sides, which leaves an even white border, and
            // the star goes on top of it.
            p.Fill([](glm::vec2 q) { return Box(q, {0, 0}, {0.5f, 0.76f}, 0.08f); }, kShade);
            p.Fill([](glm::vec2 q) { return Polygon(q, Star({0, 0.05f}, 0.42f, 0.18f)); }, kWhite);
        }));
    add("lobby/league", paint([&](Painter& p) {
            p.Fill(
                [](glm::vec2 q) {
                    return Polygon(
                        q, {{-0.85f, 0.9f}, {0.85f, 0.9f}, {0.85f, -0.2f}, {0, -0.95f}, {-0.85f, -0.2f}});
                },
                kWhite);
            // A smaller copy of the shield leaves the white one showing as a border, 0.15 wide at
            // the sides and 0.12 at the top.
            p.Fill(
                [](glm::vec2 q) {
                    return Polygon(
                        q, {{-0.7f, 0.78f}, {0.7f, 0.78f}, {0.7f, -0.14f}, {0, -0.8f}, {-0.7f, -0.14f}});
                },
                kShade);
        }));
    add("lobby/point_normal", paint([&](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.9f); }, kShade);
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.55f); }, kWhite);
        }));
    add("lobby/point_unlock", paint([&](Painter& p) {
            p.Fill([](glm::vec2 q) { return Circle(q, {0, 0}, 0.95f); }, kWhite);
            p.Fill([](glm::vec2 q) { return Polygon(q, Star({0, -0.05f}, 0.6f, 0.26f)); }, kShade);
        }));

    const Colour palette[] = {{0.85f, 0.15f, 0.2f, 1}, {1, 1, 1, 1},           {0.15f, 0.3f, 0.75f, 1},
                              {1, 0.8f, 0.1f, 1},      {0.1f, 0.55f, 0.3f, 1}, {0.1f, 0.1f, 0.1f, 1}};
    for (int i = 0; i < 8; ++i) {
        char key[16];
        // Keys run from "flags/flag_01" to "flags/flag_08": 13 characters and the terminator,
        // which fit the 16 bytes.
        std::snprintf(key, sizeof key, "flags/flag_%02d", i + 1);
        // The offsets 0, 1 and 3 stay distinct modulo 6, so a flag takes three different palette
        // entries; i = 5 uses entries 5, 0 and 2. Even i gives vertical stripes, odd i horizontal
        // ones.
        add(key, Flag(palette[i % 6], palette[(i + 1) % 6], palette[(i + 3) % 6], i % 2 == 0));
    }
    return out;
}

// Returns how many pictures the store accepted. A refused one is left out of the count and does
// not stop the rest.
int SpriteArt::AddTo(SpriteTextures& sprites) {
    int added = 0;
    for (const Entry& e : Paint()) added += sprites.Add(e.key, e.image) ? 1 : 0;
    return added;
}

}  // namespace kestrel
