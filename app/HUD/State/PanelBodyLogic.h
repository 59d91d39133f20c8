#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace pelk {

// The rules by which the panel's scroll container keeps its target row in
// view, as plain state and commands: the container measures, forwards the
// screen's requests and the user's hand scrolls, and runs the commands.
class PanelBodyLogic {
public:
    // The identity of a row the container scrolls to.
    using Target = std::int64_t;

    static constexpr double animationSeconds = 0.12; // ease-out
    static constexpr int settleScrolls = 4;
    static constexpr double settleInterval = 0.016;
    // In a lazy list a move of this many rows or more jumps.
    static constexpr std::int64_t jumpDistance = 13;

    struct Request {
        std::optional<Target> target;
        std::optional<std::int64_t> position;
        std::optional<QString> list;
        bool dragging = false;
        friend bool operator==(const Request&, const Request&) = default;
    };

    struct Scroll {
        enum class Anchor { nearest, centre };
        Target target = 0;
        Anchor anchor = Anchor::nearest;
        bool animated = false;
        friend bool operator==(const Scroll&, const Scroll&) = default;
    };

    // What the container does after a change.
    struct Commands {
        std::optional<Scroll> scroll;   // now
        std::optional<Scroll> deferred; // on the next turn of the main queue
        // The settle series: stop the running one; then, when `settleTarget`
        // is set, start four centring scrolls 16 ms apart.
        bool settleChanged = false;
        std::optional<Target> settleTarget;
    };

    PanelBodyLogic(double maxHeight, bool isLazy, Request initial);

    void setMaxHeight(double maxHeight) { m_maxHeight = maxHeight; }
    void setLazy(bool isLazy) { m_isLazy = isLazy; }
    double maxHeight() const { return m_maxHeight; }

    // The container's height: none (unconstrained) until measured, then the
    // content's height up to the maximum.
    std::optional<double> height() const;
    bool isScrollable() const { return m_contentHeight > m_maxHeight; }

    // A new measurement of the content.
    Commands setContentHeight(double height);
    // The screen's current request; an unchanged one does nothing.
    Commands request(const Request& next);
    // The user scrolled by wheel or by the bar.
    Commands handScroll();

    std::optional<Target> settling() const;

private:
    Commands settleCommands(Commands commands);

    double m_maxHeight;
    bool m_isLazy;
    Request m_previous;
    double m_contentHeight = 0;
    std::optional<Target> m_scrolledFrom;
    std::optional<Target> m_jumpedTo;
    std::optional<Target> m_settling;
};

} // namespace pelk
