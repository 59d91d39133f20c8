#pragma once

#include "tests/doubles/app/NoLessons.h"

#include <string>
#include <vector>

namespace pelk::test {

// Lessons whose values the test sets, as the panel's views see them; steps
// back and forward are written down, and every change announced. What the
// roles tell and ask goes nowhere, as for a panel without lessons.
class ManualOnboarding final : public NoLessons {
public:
    explicit ManualOnboarding(Preferences& preferences) : NoLessons(preferences) { }
    using NoLessons::advance;
    using NoLessons::back;

    bool visible = true;
    bool sensitive = false;
    bool copied = false;
    std::optional<double> measured;
    std::vector<std::string> calls;

    bool isVisible() const override { return visible; }
    bool sensitiveVisible() const override { return sensitive; }
    void setSensitiveVisible(bool value) override
    {
        sensitive = value;
        calls.push_back(value ? "sensitiveVisible(true)" : "sensitiveVisible(false)");
        Q_EMIT changed();
    }
    bool justCopied() const override { return copied; }
    std::optional<double> measuredHeight() const override { return measured; }
    void setMeasuredHeight(double height) override
    {
        measured = height;
        Q_EMIT changed();
    }
    void advance() override { calls.push_back("advance"); }
    void back() override { calls.push_back("back"); }
    void copiedField() override { calls.push_back("copiedField"); }

    void announce() { Q_EMIT changed(); }
};

} // namespace pelk::test
