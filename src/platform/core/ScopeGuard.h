#pragma once

// Scope guards: put things back on every way out of a scope.
//
//   gv::ScopeGuard restore([&] { table.setFiltered(wasFiltered); });
//   gv::ScopedValue keep(table.beforeInsert, nullptr);   // handler off for the scope
//   gv::ScopedValue flag(fUpdatingElevations, true);
//
// A guard that runs while an exception is already unwinding swallows an
// exception of its own (the first failure is the one to report); otherwise
// the exception of the restore step reaches the caller.

#include <exception>
#include <type_traits>
#include <utility>

namespace gv {

template <typename F>
class ScopeGuard {
public:
    explicit ScopeGuard(F f) : f_(std::move(f)), uncaught_(std::uncaught_exceptions()) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    ~ScopeGuard() noexcept(false)
    {
        if (!active_)
            return;
        if (std::uncaught_exceptions() > uncaught_) {
            try {
                f_();
            } catch (...) {
            }
        } else {
            f_();
        }
    }

    // The scope ended well and nothing needs restoring.
    void dismiss() noexcept { active_ = false; }

private:
    F f_;
    int uncaught_;
    bool active_ = true;
};

template <typename F>
ScopeGuard(F) -> ScopeGuard<F>;

// Gives a variable (a flag, a handler, a counter) another value for the scope
// and puts the old value back when the scope ends, however it ends.
template <typename T>
class ScopedValue {
public:
    template <typename U>
    ScopedValue(T& target, U&& value) : target_(target), saved_(target)
    {
        target_ = std::forward<U>(value);
    }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue() { target_ = std::move(saved_); }

    const T& saved() const { return saved_; }

private:
    T& target_;
    T saved_;
};

template <typename T, typename U>
ScopedValue(T&, U&&) -> ScopedValue<T>;

} // namespace gv
