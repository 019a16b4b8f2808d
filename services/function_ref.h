// A non-owning reference to a callable, for walk callbacks that must not allocate.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

template <class Signature>
class TFunctionRef;

// Refers to a lambda, a function object or a plain function. It must not outlive what it refers to: pass
// lambdas straight to the call that uses them.
template <class R, class... Args>
class TFunctionRef<R(Args...)> {
public:
    // A null reference: callers that take optional procedures test it with operator bool.
    TFunctionRef(std::nullptr_t) noexcept // NOLINT: implicit on purpose
    {
    }

    template <class F,
        class = std::enable_if_t<
            !std::is_same_v<std::remove_cvref_t<F>, TFunctionRef> && std::is_invocable_r_v<R, F&, Args...>>>
    TFunctionRef(F&& Callable) noexcept // NOLINT: implicit on purpose, like a function pointer
    {
        using Target = std::remove_reference_t<F>;
        if constexpr (std::is_function_v<Target> || std::is_pointer_v<std::decay_t<F>>) {
            // Plain functions travel as function pointers (a function pointer is no object pointer).
            using Pointer = std::decay_t<F>;
            Bound.Function = reinterpret_cast<void (*)()>(static_cast<Pointer>(Callable));
            Call = [](TBound B, Args... A) -> R {
                return reinterpret_cast<Pointer>(B.Function)(std::forward<Args>(A)...);
            };
        } else {
            Bound.Object = const_cast<void*>(static_cast<const void*>(std::addressof(Callable)));
            Call = [](TBound B, Args... A) -> R { return (*static_cast<Target*>(B.Object))(std::forward<Args>(A)...); };
        }
    }

    R operator()(Args... A) const { return Call(Bound, std::forward<Args>(A)...); }
    explicit operator bool() const noexcept { return Call != nullptr; }

private:
    union TBound {
        void* Object;
        void (*Function)();
    };
    TBound Bound { nullptr };
    R (*Call)(TBound, Args...) = nullptr;
};
