/*
 * Each callback appends one line of text as it runs, so a test can compare the exact order of
 * events across several objects. The types implement different sets of handler interfaces, which
 * lets a test put press, hover and click handling on different objects and see which one the
 * dispatch picks.
 */
#pragma once
// Test components that write the pointer events they receive into a shared log.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace kestrel::test {

using EventLog = std::vector<std::string>;

class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IDragHandler {
public:
    explicit PointerRecorder(EventLog& log) : log_(log) {}
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }
    void OnDrag(PointerEventData& e) override {
        // Tests compare this text exactly, as in "drag left 0 at 810,250 from 200,250 by 610,0",
        // so changing the format breaks their expectations.
        log_.push_back(fmt::format("drag {} {} at {},{} from {},{} by {},{}", gameObject().name, e.pointerId,
                                   e.position.x, e.position.y, e.pressPosition.x, e.pressPosition.y, e.delta.x,
                                   e.delta.y));
    }

private:
    void Add(const char* what, const PointerEventData& e) {
        log_.push_back(fmt::format("{} {} {}", what, gameObject().name, e.pointerId));
    }
    // Not owned: the log must outlive every callback that reaches this component.
    EventLog& log_;
};

// Kept apart from PointerRecorder, so tests that only follow presses get no enter and exit lines.
class HoverRecorder : public Component, public IPointerEnterHandler, public IPointerExitHandler {
public:
    explicit HoverRecorder(EventLog& log) : log_(log) {}
    void OnPointerEnter(PointerEventData& e) override {
        log_.push_back(fmt::format("enter {} {}", gameObject().name, e.pointerId));
    }
    void OnPointerExit(PointerEventData& e) override {
        log_.push_back(fmt::format("exit {} {}", gameObject().name, e.pointerId));
    }

private:
    EventLog& log_;
};

// Has no down handler, so a press on its object goes to a down handler further up if there is one,
// and to this object only if there is none.
class ClickRecorder : public Component, public IPointerClickHandler {
public:
    explicit ClickRecorder(EventLog& log) : log_(log) {}
    void OnPointerClick(PointerEventData& e) override {
        log_.push_back(fmt::format("click {} {}", gameObject().name, e.pointerId));
    }

private:
    EventLog& log_;
};

}  // namespace kestrel::test
