#pragma once
// What a library call that can fail for reasons of its input returns: the
// value, or the Problem that says, in one sentence ending with a full stop,
// what was wrong. Exceptions stay for faults of the program and for exhausted
// resources.

#include <string>
#include <utility>
#include <variant>

namespace quorvane {

struct Problem {
    std::string message;
    bool operator==(const Problem&) const = default;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value)
        : state_(std::move(value))
    { }
    Result(Problem problem)
        : state_(std::move(problem))
    { }

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    T& operator*() & { return std::get<0>(state_); }
    const T& operator*() const& { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }

    const Problem& Error() const { return std::get<1>(state_); }

private:
    std::variant<T, Problem> state_;
};

} // namespace quorvane
