#pragma once

#include "app/Platform/WindowFocus.h"

#include <memory>

namespace pelk {

// WindowFocus over Qt's own X connection (EWMH properties on the root and
// the clients). Without an X connection (offscreen, Wayland) it answers
// none and empty, and its requests do nothing.
class X11WindowFocus final : public WindowFocus {
public:
    X11WindowFocus();
    ~X11WindowFocus() override;
    X11WindowFocus(const X11WindowFocus&) = delete;
    X11WindowFocus& operator=(const X11WindowFocus&) = delete;

    bool isAvailable() const;

    std::optional<std::uint64_t> activeWindow() const override;
    std::optional<std::uint32_t> windowPid(std::uint64_t window) const override;
    std::optional<std::uint32_t> currentDesktop() const override;
    std::vector<ClientWindow> clients() const override;
    void activate(std::uint64_t window) override;
    void setInputFocus(std::uint64_t window) override;
    std::uint64_t inputFocus() const override;
    std::uint64_t rootWindow() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pelk
