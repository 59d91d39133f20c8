#pragma once

#include "app/Platform/WindowShape.h"

#include <map>

namespace pelk::test {

// Keeps the shapes set per window; the compositor is the test's to say.
class RecordingWindowShape : public WindowShape {
public:
    explicit RecordingWindowShape(bool withCompositor = false) : compositor(withCompositor) { }

    void setInputShape(std::uint64_t window, const std::optional<QRegion>& region) override { input[window] = region; }
    void setBoundingShape(std::uint64_t window, const std::optional<QRegion>& region) override
    {
        bounding[window] = region;
    }
    bool hasCompositor() const override { return compositor; }

    bool compositor;
    // None: the whole window.
    std::map<std::uint64_t, std::optional<QRegion>> input;
    std::map<std::uint64_t, std::optional<QRegion>> bounding;
};

} // namespace pelk::test
