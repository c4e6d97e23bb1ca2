#pragma once

// A single-subscriber event: one assignable handler, the sender passed last by
// convention. Raising an unassigned event does nothing.
//
//   gv::Event<const std::string&, void*> OnStatusMessageEvent;    // void handler
//   gv::Event<bool(int, void*)>          OnCaption;               // handler returns bool
//
//   ev = [](const std::string& s, void* sender) { ... };          // assign
//   ev.bind(this, &Owner::handler);                               // member function
//   ev = nullptr; / ev.clear();                                   // unassign
//   if (ev) ...  / ev.assigned()                                  // test
//   ev(args...); / ev.raise(args...)                              // raise
//
// For a handler with a result, raise() returns the handler's result, or a
// value-initialised result (false, 0, empty) when nothing is assigned;
// tryRaise() returns std::nullopt then.
//
// A handler may reassign or clear its own event while it runs: the running
// handler is kept alive until it returns.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace gv {

namespace detail {

template <typename R, typename... Args>
class EventBase {
public:
    using Handler = std::function<R(Args...)>;
    using Result = R;

    EventBase() = default;
    EventBase(std::nullptr_t) {}
    template <typename F,
              typename = std::enable_if_t<std::is_constructible_v<Handler, F&&> &&
                                          !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                          !std::is_base_of_v<EventBase, std::decay_t<F>>>>
    EventBase(F&& f) { assign(std::forward<F>(f)); }

    EventBase& operator=(std::nullptr_t)
    {
        clear();
        return *this;
    }
    template <typename F,
              typename = std::enable_if_t<std::is_constructible_v<Handler, F&&> &&
                                          !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                          !std::is_base_of_v<EventBase, std::decay_t<F>>>>
    EventBase& operator=(F&& f)
    {
        assign(std::forward<F>(f));
        return *this;
    }

    // Assigns a handler; an empty std::function clears the event.
    void assign(Handler h)
    {
        if (h)
            handler_ = std::make_shared<const Handler>(std::move(h));
        else
            handler_.reset();
    }

    // Assigns obj->method as the handler (the "method pointer" of the design).
    template <typename T, typename M>
    void bind(T* obj, M method)
    {
        assign([obj, method](Args... args) -> R {
            return std::invoke(method, obj, std::forward<Args>(args)...);
        });
    }

    void clear() { handler_.reset(); }
    bool assigned() const { return handler_ != nullptr; }
    explicit operator bool() const { return assigned(); }

    // The handler as assigned (empty when unassigned), so that it can be read
    // back, saved and put back later.
    Handler handler() const { return handler_ ? *handler_ : Handler{}; }

    R raise(Args... args) const
    {
        auto keep = handler_;
        if (!keep) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return (*keep)(std::forward<Args>(args)...);
    }

    R operator()(Args... args) const { return raise(std::forward<Args>(args)...); }

    // Like raise(), but tells an unassigned event from a handler's result.
    template <typename Q = R, typename = std::enable_if_t<!std::is_void_v<Q>>>
    std::optional<Q> tryRaise(Args... args) const
    {
        auto keep = handler_;
        if (!keep)
            return std::nullopt;
        return (*keep)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const Handler> handler_;
};

} // namespace detail

// Event<Args...>: a handler returning nothing.
template <typename... Args>
class Event : public detail::EventBase<void, Args...> {
    using Base = detail::EventBase<void, Args...>;

public:
    using Base::Base;
    using Base::operator=;
};

// Event<R(Args...)>: a handler returning R.
template <typename R, typename... Args>
class Event<R(Args...)> : public detail::EventBase<R, Args...> {
    using Base = detail::EventBase<R, Args...>;

public:
    using Base::Base;
    using Base::operator=;
};

} // namespace gv
