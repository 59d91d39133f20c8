#pragma once

#include "app/Platform/WindowShape.h"

#include <map>

namespace pelk::test {

// Keeps the shapes set per window; the compositor is the test's to say.
class RecordingWindowShape : public WindowShape {
public:
    explicit RecordingWindowShape(bool withCompositor = false) : compositor(withCompositor) {}

    void setInputShape(std::uint64_t window, const QRegion& region) override { input[window] = region; }
    void setBoundingShape(std::uint64_t window, const QRegion& region) override { bounding[window] = region; }
    bool hasCompositor() const override { return compositor; }

    bool compositor;
    std::map<std::uint64_t, QRegion> input;
    std::map<std::uint64_t, QRegion> bounding;
};

} // namespace pelk::test
