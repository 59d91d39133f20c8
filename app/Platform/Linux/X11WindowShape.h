#pragma once

#include "app/Platform/WindowShape.h"

#include <memory>

namespace pelk {

// Window shapes through the SHAPE extension over Qt's own X connection.
// Without an X connection or the extension the requests do nothing and no
// compositor is reported.
class X11WindowShape final : public WindowShape {
public:
    X11WindowShape();
    ~X11WindowShape() override;
    X11WindowShape(const X11WindowShape&) = delete;
    X11WindowShape& operator=(const X11WindowShape&) = delete;

    void setInputShape(std::uint64_t window, const std::optional<QRegion>& region) override;
    void setBoundingShape(std::uint64_t window, const std::optional<QRegion>& region) override;
    bool hasCompositor() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pelk
