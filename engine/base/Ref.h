// Ref — intrusive reference count shared by every engine object, and RefPtr, its strong holder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

// Base of every reference-counted object. Starts at a count of 0; the first RefPtr takes it to 1.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() const { ++_refCount; }
    // Drops one reference; the object deletes itself when the last one goes.
    void release() const {
        if (--_refCount == 0) {
            delete this;
        }
    }
    std::uint32_t getReferenceCount() const { return _refCount; }

private:
    mutable std::uint32_t _refCount = 0;
};

// Strong holder of a Ref-derived object. Copy retains, move steals, destruction releases.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : _p(p) {
        if (_p) {
            _p->retain();
        }
    }
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    template <class U> RefPtr(RefPtr<U>&& o) noexcept : _p(static_cast<T*>(o.detach())) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr(p).swap(*this);
        return *this;
    }

    void reset() {
        if (T* p = std::exchange(_p, nullptr)) {
            p->release();
        }
    }
    // Gives up ownership without releasing; the caller takes over the reference.
    T* detach() { return std::exchange(_p, nullptr); }
    void swap(RefPtr& o) noexcept { std::swap(_p, o._p); }

    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    operator T*() const { return _p; }

private:
    T* _p = nullptr;
};

// Allocates a T and hands it back in a RefPtr; the usual body of a create() that has no init step.
template <class T, class... Args> RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace engine
