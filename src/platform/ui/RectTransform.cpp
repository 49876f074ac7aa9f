/*
 * Computes an element's rectangle and its map to screen pixels by walking up the parent chain and
 * composing back down, each time it is asked. The setters take in any direct move of the
 * Transform, change a layout field, then lay out the element and the rects below it, which writes
 * pivot positions into the Transforms. The position last written is remembered, so a later
 * difference is recognised as a move made elsewhere and goes into the anchored position.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>
#include <vector>

namespace kestrel {

namespace {
glm::mat3 Translation(glm::vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}
glm::mat3 Scaling(float s) {
    glm::mat3 m(1.0f);
    m[0][0] = s;
    m[1][1] = s;
    return m;
}
// The area factor of the map. Near zero the rect has collapsed to a line or a point and the matrix
// has no usable inverse.
float Determinant2(const glm::mat3& m) { return m[0][0] * m[1][1] - m[1][0] * m[0][1]; }
}  // namespace

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

RectTransform& RectTransform::CreateChild(std::string name) {
    GameObject& child = gameObject().scene().CreateObject(std::move(name));
    child.transform().SetParent(&transform(), false);
    RectTransform& rt = Of(child);
    // Gives the Transform its first laid-out position; from then on SyncFromTransform has a value
    // to compare with.
    rt.ApplyLayout();
    return rt;
}

glm::vec2 RectTransform::anchoredPosition() const {
    SyncFromTransform();
    return anchoredPosition_;
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    SyncFromTransform();
    anchorMin_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
    SyncFromTransform();
    anchorMax_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    SyncFromTransform();
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyLayout();
}

void RectTransform::SetPivot(glm::vec2 v) {
    SyncFromTransform();
    pivot_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    // A pending direct move must be taken in before the assignment, or the layout below would add
    // it on top of v. With 10 written and the Transform at 15, setting 0 would otherwise end at 5.
    SyncFromTransform();
    anchoredPosition_ = v;
    ApplyLayout();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    SyncFromTransform();
    sizeDelta_ = v;
    ApplyLayout();
}

// Solves the size formula of RectIn for sizeDelta. With a parent 400 wide, anchors 0 to 0.5 and a
// wanted width of 150, sizeDelta becomes 150 - 200 = -50. Without a parent rect the parent size is
// zero and sizeDelta is the size itself.
void RectTransform::SetSize(glm::vec2 size) {
    glm::vec2 parentSize{0, 0};
    if (!drivingCanvas()) {
        if (RectTransform* p = parentRect()) parentSize = p->rect().size();
    }
    SetSizeDelta(size - parentSize * (anchorMax_ - anchorMin_));
}

// The stretched part of the size cancels out of the distance between the rect's corner and the
// anchors' corner, so the parent's rect is not needed.
glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }

glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

// Moves the lower-left corner and keeps offsetMax where it is. With pivot 0.5, sizeDelta 100 and
// position 0, going from -50 to -30 gives offset 20, sizeDelta 80 and position 10, so offsetMax is
// still 50.
void RectTransform::SetOffsetMin(glm::vec2 v) {
    glm::vec2 offset = v - offsetMin();
    SyncFromTransform();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (glm::vec2(1.0f) - pivot_);
    ApplyLayout();
}

// The mirror of SetOffsetMin: the pivot's share of the growth goes into the position, which keeps
// offsetMin fixed.
void RectTransform::SetOffsetMax(glm::vec2 v) {
    glm::vec2 offset = v - offsetMax();
    SyncFromTransform();
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    ApplyLayout();
}

UIRect RectTransform::rect() const { return ComputeFrame().rect; }

glm::mat3 RectTransform::localToScreenMatrix() const { return ComputeFrame().toScreen; }

std::array<glm::vec2, 4> RectTransform::GetWorldCorners() const {
    Frame f = ComputeFrame();
    glm::vec2 lo = f.rect.min();
    glm::vec2 hi = f.rect.max();
    auto map = [&](glm::vec2 p) { return glm::vec2(f.toScreen * glm::vec3(p, 1.0f)); };
    return {map(lo), map({lo.x, hi.y}), map(hi), map({hi.x, lo.y})};
}

// Under rotation any corner can be the extreme one, so all four are compared. The box is then
// larger than the element: a 100 by 100 square turned by 45 degrees gives a box about 141 wide.
UIRect RectTransform::worldRect() const {
    auto corners = GetWorldCorners();
    glm::vec2 lo = corners[0];
    glm::vec2 hi = corners[0];
    for (glm::vec2 c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return UIRect::MinMax(lo, hi);
}

glm::vec2 RectTransform::screenCenter() const {
    Frame f = ComputeFrame();
    return glm::vec2(f.toScreen * glm::vec3(f.rect.center(), 1.0f));
}

// Takes the point back into the element's own units instead of testing the screen box, so a
// rotated element is hit only within its real shape. A collapsed one is never hit.
bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
    Frame f = ComputeFrame();
    if (std::fabs(Determinant2(f.toScreen)) < 1e-12f) return false;
    glm::vec2 local = glm::vec2(glm::inverse(f.toScreen) * glm::vec3(screenPoint, 1.0f));
    return f.rect.Contains(local);
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint) const {
    glm::mat3 m = localToScreenMatrix();
    // On this path localPoint keeps the caller's value.
    if (std::fabs(Determinant2(m)) < 1e-12f) return false;
    localPoint = glm::vec2(glm::inverse(m) * glm::vec3(screenPoint, 1.0f));
    return true;
}

glm::vec2 RectTransform::LocalPointToScreen(glm::vec2 localPoint) const {
    return glm::vec2(localToScreenMatrix() * glm::vec3(localPoint, 1.0f));
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

// The canvas on this same object when it is a root canvas outside world space. Such an element
// takes its rect from the canvas pixels, not from its anchors and sizeDelta.
Canvas* RectTransform::drivingCanvas() const {
    Canvas* c = gameObject().GetComponent<Canvas>();
    return c && c->renderMode != Canvas::RenderMode::WorldSpace && c->isRootCanvas() ? c : nullptr;
}

// Before the first layout there is nothing to compare with. Afterwards written_ holds the same
// floats WriteLayout gave the Transform, so an exact comparison is enough. Updating written_ keeps
// one move from being counted twice.
void RectTransform::SyncFromTransform() const {
    if (!hasWritten_) return;
    glm::vec3 lp = transform().localPosition();
    if (lp.x != written_.x || lp.y != written_.y) {
        anchoredPosition_ += glm::vec2(lp) - written_;
        written_ = glm::vec2(lp);
    }
}

// Along x, with a parent from -200 to 200, anchors 0.25 and 0.75, sizeDelta -20, pivot 0.5 and
// anchoredPosition 10: the anchors lie at -100 and 100, the size is 180, the pivot lands at 10 and
// the rect starts at -90.
UIRect RectTransform::RectIn(const UIRect& parent, glm::vec2& pivotPosition) const {
    glm::vec2 aMin = parent.min() + parent.size() * anchorMin_;
    glm::vec2 aMax = parent.min() + parent.size() * anchorMax_;
    glm::vec2 size = (aMax - aMin) + sizeDelta_;
    pivotPosition = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
    return {-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
}

glm::mat3 RectTransform::LocalLinear() const {
    // The rotated, scaled x and y axes seen on the screen plane: a turn about x or y
    // foreshortens the rect instead of being ignored.
    glm::mat3 r = glm::mat3_cast(transform().localRotation());
    // Depth is dropped, leaving a plain 2-D map: a turn of 60 degrees about y halves the width,
    // since cos 60 is 0.5.
    glm::vec3 s = transform().localScale();
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(r[0].x * s.x, r[0].y * s.x, 0.0f);
    m[1] = glm::vec3(r[1].x * s.y, r[1].y * s.y, 0.0f);
    return m;
}

// Collects the rects from this one upwards, stopping at a canvas that drives its rect or where a
// parent has no RectTransform, then composes from the top down.
RectTransform::Frame RectTransform::ComputeFrame() const {
    std::vector<const RectTransform*> chain;
    for (const RectTransform* r = this; r;) {
        chain.push_back(r);
        if (r->drivingCanvas()) break;
        r = r->parentRect();
    }
    const RectTransform* top = chain.back();
    Frame f;
    if (Canvas* c = top->drivingCanvas()) {
        UIRect px = c->pixelRect();
        float sf = c->scaleFactorInUse();
        // With 1920 pixels and a scale factor of 2 the rect is 960 units wide, and Scaling(sf)
        // below turns units back into pixels.
        glm::vec2 size = px.size() / sf;
        f.rect = {-size.x * top->pivot_.x, -size.y * top->pivot_.y, size.x, size.y};
        f.toScreen = Translation(px.min() + px.size() * top->pivot_) * Scaling(sf);
    } else {
        // Not under a rect: laid out in an empty parent rect, placed by its own Transform.
        glm::vec2 unused;
        f.rect = top->RectIn(UIRect{}, unused);
        f.toScreen = Translation(glm::vec2(top->transform().localPosition())) * top->LocalLinear();
    }
    // Starts just below the top, which is already done, and ends at this element; a chain of one
    // skips the loop.
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        const RectTransform* r = chain[i];
        r->SyncFromTransform();
        glm::vec2 pivotPosition;
        UIRect rr = r->RectIn(f.rect, pivotPosition);
        // Read from right to left: rotate and scale about the pivot, move the pivot to its place
        // in the parent, then apply the parent's own map.
        f.toScreen = f.toScreen * Translation(pivotPosition) * r->LocalLinear();
        f.rect = rr;
    }
    return f;
}

void RectTransform::WriteLayout(const UIRect& parent) {
    // Must come before the position is overwritten, or a direct move made since the last layout
    // would be lost.
    SyncFromTransform();
    glm::vec2 pivotPosition;
    UIRect own = RectIn(parent, pivotPosition);
    glm::vec3 lp = transform().localPosition();
    transform().SetLocalPosition({pivotPosition.x, pivotPosition.y, lp.z});
    written_ = pivotPosition;
    hasWritten_ = true;
    for (int i = 0; i < transform().childCount(); ++i) {
        if (auto* child = transform().GetChild(i)->gameObject().GetComponent<RectTransform>()) child->WriteLayout(own);
    }
}

// Lays out by one of three cases: a driving canvas or a rect without a parent rect only passes its
// own rect to its children, while a rect inside another is placed as well.
void RectTransform::ApplyLayout() {
    UIRect own;
    if (Canvas* c = drivingCanvas()) {
        own = rect();
        // Mirrors the canvas's place and scale into a top-level Transform. ComputeFrame takes both
        // from the canvas itself, so the geometry does not depend on these values.
        if (!transform().parent()) {
            UIRect px = c->pixelRect();
            glm::vec2 at = px.min() + px.size() * pivot_;
            float sf = c->scaleFactorInUse();
            transform().SetLocalPosition({at.x, at.y, transform().localPosition().z});
            transform().SetLocalScale({sf, sf, 1.0f});
        }
    } else if (RectTransform* p = parentRect()) {
        WriteLayout(p->rect());
        return;
    } else {
        own = rect();
    }
    for (int i = 0; i < transform().childCount(); ++i) {
        if (auto* child = transform().GetChild(i)->gameObject().GetComponent<RectTransform>()) child->WriteLayout(own);
    }
}

}  // namespace kestrel
