#pragma once
// Implemented by pooled objects that return themselves to their pool.
namespace kestrel {

class ObjectPool;

class IItemPool {
public:
    virtual ~IItemPool() = default;
    virtual void CachePool(ObjectPool& pool) = 0;
};

}  // namespace kestrel
