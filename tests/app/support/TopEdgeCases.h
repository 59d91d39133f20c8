#pragma once

namespace pelk::test {

// Each way the top edge can stand on a desktop, able to open the panel
// there (a native Wayland client's cannot) or not, switched on or not, and
// whether a text may offer it then.
struct TopEdgeCase {
    bool works;
    bool enabled;
    bool offered;
};

inline constexpr TopEdgeCase topEdgeCases[] = {
    {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};

} // namespace pelk::test
