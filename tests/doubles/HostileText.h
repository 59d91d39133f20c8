#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelk::test {

// `piece` `times` over, for hostile documents built of one repeated token.
inline std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace pelk::test
