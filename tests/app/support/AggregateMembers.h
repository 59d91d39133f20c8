/*
 * Counts the data members of a plain aggregate at compile time and hands them out as references,
 * so that generic code can walk a struct it knows nothing about. The count comes from testing
 * braced lists of placeholders, longest first, and then selects the structured binding with that
 * many names. The tuple built from those names is what the visiting function steps through.
 * Counting creates no object; the references lead into the caller's own.
 */
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>

namespace pelk::test {

// Visits every data member of a plain aggregate (no base classes) in
// declaration order, without naming them: a member
// added later is visited too, so a test over "every member" cannot go stale.
namespace aggregate {

namespace detail {

// Stands for any member's initialiser, a reference member's too; never
// defined, only named in unevaluated braced initialisations.
struct AnyMember {
    // `T` is deduced from the member being initialised, so one placeholder fits members of
    // different types. Converting to an lvalue reference lets it bind to a member such as `int&`
    // too.
    template <class T> operator T&() const;
};

// The sequence only supplies a count: its values are discarded, and each adds one placeholder to
// the list. The requires-expression turns a list that `T` refuses into false where it would
// otherwise stop the compilation.
template <class T, std::size_t... I> constexpr bool bracedFromCount(std::index_sequence<I...>)
{
    return requires { T{(void(I), std::declval<AnyMember>())...}; };
}

template <class T, std::size_t N> constexpr std::size_t largestBracedCount()
{
    // Zero must end the recursion before `N - 1` is formed, as the unsigned value would wrap
    // round. For a struct of three ints the lists of 24 down to 4 are refused, 3 is accepted, and
    // nothing shorter is tried.
    if constexpr (N == 0)
        return 0;
    else if constexpr (bracedFromCount<T>(std::make_index_sequence<N>()))
        return N;
    else
        return largestBracedCount<T, N - 1>();
}

} // namespace detail

// How many data members `T` has: the longest braced list it accepts (from
// the top, since an aggregate with reference members takes no shorter list).
template <class T> constexpr std::size_t memberCount() { return detail::largestBracedCount<T, 24>(); }

// The members as a tuple of references.
template <class T> auto members(T& value)
{
    constexpr std::size_t n = memberCount<T>();
    // A count of zero stops here. A type with more than 24 members may still be counted as 24; the
    // binding of 24 names then fails to compile, because a structured binding must name exactly as
    // many members as there are.
    static_assert(n >= 1 && n <= 24, "members binds 1 to 24 members");
    // The tests must be `if constexpr`: a binding with the wrong number of names is an error, and
    // only discarded branches are left uninstantiated.
    if constexpr (n == 1) {
        auto& [m0] = value;
        return std::tie(m0);
    } else if constexpr (n == 2) {
        // For `struct { int a; std::string b; }` the result is `std::tuple<int&, std::string&>`.
        // `auto&` makes the names refer into `value` and not into a copy, so the tuple must not
        // outlive `value`.
        auto& [m0, m1] = value;
        return std::tie(m0, m1);
    } else if constexpr (n == 3) {
        auto& [m0, m1, m2] = value;
        return std::tie(m0, m1, m2);
    } else if constexpr (n == 4) {
        auto& [m0, m1, m2, m3] = value;
        return std::tie(m0, m1, m2, m3);
    } else if constexpr (n == 5) {
        auto& [m0, m1, m2, m3, m4] = value;
        return std::tie(m0, m1, m2, m3, m4);
    } else if constexpr (n == 6) {
        auto& [m0, m1, m2, m3, m4, m5] = value;
        return std::tie(m0, m1, m2, m3, m4, m5);
    } else if constexpr (n == 7) {
        auto& [m0, m1, m2, m3, m4, m5, m6] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6);
    } else if constexpr (n == 8) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7);
    } else if constexpr (n == 9) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8);
    } else if constexpr (n == 10) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9);
    } else if constexpr (n == 11) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10);
    } else if constexpr (n == 12) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11);
    } else if constexpr (n == 13) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12);
    } else if constexpr (n == 14) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13);
    } else if constexpr (n == 15) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14);
    } else if constexpr (n == 16) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15);
    } else if constexpr (n == 17) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16);
    } else if constexpr (n == 18) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17);
    } else if constexpr (n == 19) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18);
    } else if constexpr (n == 20) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19);
    } else if constexpr (n == 21) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20);
    } else if constexpr (n == 22) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21] =
            value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                        m21);
    } else if constexpr (n == 23) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
               m22] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                        m21, m22);
    } else if constexpr (n == 24) {
        // A higher limit needs further branches here, and the same number in the assertion above
        // and in memberCount().
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22,
               m23] = value;
        return std::tie(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                        m21, m22, m23);
    }
}

// Calls `visit(member, index)` for each member in order.
template <class T, class Visit> void forEachMember(T& value, Visit&& visit)
{
    std::size_t index = 0;
    // The comma fold runs left to right, so three members get the indexes 0, 1 and 2 in
    // declaration order. `visit` must accept every member's type, and it is not forwarded because
    // it is called repeatedly.
    std::apply([&](auto&... member) { (visit(member, index++), ...); }, members(value));
}

} // namespace aggregate

} // namespace pelk::test
