#pragma once

#include "app/HUD/State/HUDActions.h"
#include "app/HUD/State/HUDScreen.h"

#include <functional>
#include <map>

class QWidget;

namespace pelk {

class HUDState;
struct HUDContext;

// Makes the body of each panel screen. The areas that build the screens
// register theirs; the root view asks it each time the screen or the view
// tree changes. A screen nobody registered gets an empty body. The request
// carries the whole controller; each maker hands its view only the roles it
// takes.
class HUDScreenFactory {
public:
    struct Request {
        HUDScreen screen;
        HUDState& state;
        HUDActions actions;
        const HUDContext& context;
        QWidget* parent;
    };
    using Maker = std::function<QWidget*(const Request&)>;

    // Replaces an earlier maker of the same screen.
    void add(HUDScreen screen, Maker maker) { m_makers[screen] = std::move(maker); }
    bool has(HUDScreen screen) const { return m_makers.contains(screen); }
    // The maker's body, or an empty widget of no height.
    QWidget* make(const Request& request) const;

private:
    std::map<HUDScreen, Maker> m_makers;
};

} // namespace pelk
