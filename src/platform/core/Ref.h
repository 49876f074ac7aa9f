#pragma once
// Checked handles. A Ref reads as empty once its target is deleted (objects and
// components are deleted at the end of the frame in which they are destroyed).
// The target and its handles share a small counted control block; it lives as long
// as the target or any handle does. Main thread only: the count is not atomic.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace kestrel {

class RefTarget;

namespace detail {
struct RefControl {
    RefTarget* target;
    std::uint32_t count;  // live handles, plus one while the target exists
};
}  // namespace detail

// Base of everything a Ref may point to (GameObject, Component).
class RefTarget {
public:
    RefTarget() = default;
    RefTarget(const RefTarget&) = delete;
    RefTarget& operator=(const RefTarget&) = delete;

protected:
    ~RefTarget();

private:
    template <class>
    friend class Ref;
    detail::RefControl* AcquireControl();
    detail::RefControl* control_ = nullptr;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : control_(target ? static_cast<RefTarget*>(target)->AcquireControl() : nullptr) {
        Retain();
    }
    Ref(T& target) : Ref(&target) {}
    Ref(const Ref& other) : control_(other.control_) { Retain(); }
    Ref(Ref&& other) noexcept : control_(std::exchange(other.control_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : control_(other.control_) {
        Retain();
    }
    ~Ref() { Release(); }

    Ref& operator=(const Ref& other) {
        if (control_ != other.control_) {
            Release();
            control_ = other.control_;
            Retain();
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Release();
            control_ = std::exchange(other.control_, nullptr);
        }
        return *this;
    }

    // T may be incomplete where a Ref is only declared, stored or copied.
    T* get() const {
        static_assert(std::is_base_of_v<RefTarget, T>, "Ref<T> needs T derived from RefTarget");
        return control_ && control_->target ? static_cast<T*>(control_->target) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        Release();
        control_ = nullptr;
    }

    // Checked downcast: empty when the target is not a U (or gone).
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return get() == other.get();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    template <class>
    friend class Ref;
    void Retain() {
        if (control_) ++control_->count;
    }
    void Release() {
        if (control_ && --control_->count == 0) delete control_;
    }
    detail::RefControl* control_ = nullptr;
};

}  // namespace kestrel
