#pragma once
// A reference to a content table that may be absent, with the table's own initialisation.
//
// The manager that holds slots (GameDataMgr) sits below the libraries that define most
// tables, so it cannot call their functions itself: whoever fills a slot (where T is
// complete) passes the table's initialisation along, and the manager runs it in order.
#include <functional>
#include <memory>
#include <utility>

namespace kestrel {

template <class T>
class ContentSlot {
public:
    using Hook = std::function<void(T&)>;

    // `initiate` builds the table's lookups; `initiateData` resets its data for a new account.
    void Set(std::shared_ptr<T> table, Hook initiate = {}, Hook initiateData = {}) {
        table_ = std::move(table);
        initiate_ = std::move(initiate);
        initiateData_ = std::move(initiateData);
    }
    void Reset() { Set(nullptr); }

    T* get() const { return table_.get(); }
    T* operator->() const { return table_.get(); }
    T& operator*() const { return *table_; }
    explicit operator bool() const { return table_ != nullptr; }
    const std::shared_ptr<T>& shared() const { return table_; }

    // Each runs its hook only when the table is present.
    void Initiate() {
        if (table_ && initiate_) initiate_(*table_);
    }
    void InitiateData() {
        if (table_ && initiateData_) initiateData_(*table_);
    }

private:
    std::shared_ptr<T> table_;
    Hook initiate_;
    Hook initiateData_;
};

}  // namespace kestrel
