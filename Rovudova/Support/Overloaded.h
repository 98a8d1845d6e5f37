#pragma once

// One visitor out of several lambdas, for std::visit over a variant. The deduction guide is
// spelled out: clang before 17 does not deduce an aggregate's template arguments by itself, and
// the fuzz and sanitizer builds use clang.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;
