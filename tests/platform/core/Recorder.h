/*
 * Gives tests one ordered list of strings to compare against. Each Recorder adds a "label.event"
 * line whenever the world calls it, so the order of the lines is the order of the calls, across
 * all recorders that share a Journal.
 */
#pragma once
// Test helper: components that write their lifecycle calls into a shared journal.
#include "platform/core/World.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel::test {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Index of the first line equal to `line`, or -1.
    int IndexOf(const std::string& line) const {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : int(it - lines.begin());
    }
    int Count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
    void Clear() { lines.clear(); }
};

class Recorder : public Component {
public:
    // The journal is kept by reference and must outlive the component. Passing withUpdates as
    // false silences only the three per-frame calls, which keeps the journal short when a test
    // steps many frames; the other lifecycle calls are still written.
    Recorder(Journal& journal, std::string label, bool withUpdates = true)
        : journal_(journal), label_(std::move(label)), withUpdates_(withUpdates) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        if (withUpdates_) Note("FixedUpdate");
    }
    void Update() override {
        if (withUpdates_) Note("Update");
    }
    void LateUpdate() override {
        if (withUpdates_) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    // Also open to derived classes and tests, whose own events then land in order among the
    // lifecycle lines.
    void Note(const std::string& what) { journal_.Add(label_ + "." + what); }
    Journal& journal() { return journal_; }
    const std::string& label() const { return label_; }

private:
    Journal& journal_;
    std::string label_;
    bool withUpdates_;
};

}  // namespace kestrel::test
