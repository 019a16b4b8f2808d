// A non-owning reference to a callable, for walk callbacks that must not allocate.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

template <class Signature>
class TFunctionRef;

template <class R, class... Args>
class TFunctionRef<R(Args...)> {
public:
    // A null reference: callers that take optional procedures test it with operator bool.
    TFunctionRef(std::nullptr_t) noexcept // NOLINT: implicit on purpose
        : Object(nullptr)
        , Call(nullptr)
    {
    }

    template <class F,
        class = std::enable_if_t<
            !std::is_same_v<std::remove_cvref_t<F>, TFunctionRef> && std::is_invocable_r_v<R, F&, Args...>>>
    TFunctionRef(F&& Callable) noexcept // NOLINT: implicit on purpose, like a function pointer
        : Object(const_cast<void*>(static_cast<const void*>(std::addressof(Callable))))
        , Call([](void* O, Args... A) -> R {
            return (*static_cast<std::add_pointer_t<std::remove_reference_t<F>>>(O))(std::forward<Args>(A)...);
        })
    {
    }

    R operator()(Args... A) const { return Call(Object, std::forward<Args>(A)...); }
    explicit operator bool() const noexcept { return Call != nullptr; }

private:
    void* Object;
    R (*Call)(void*, Args...);
};
