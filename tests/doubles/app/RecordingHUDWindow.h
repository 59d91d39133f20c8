#pragma once

#include "app/HUD/State/HUDWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace pelk::test {

// A panel window that only records: its frame, whether it is on screen and
// has the keyboard, and the slides asked of it. An animated slide stays
// running until the test finishes it (or a newer slide replaces it, whose
// predecessor's completion then runs, as the real panel's does).
class RecordingHUDWindow final : public HUDWindow {
public:
    struct Slide {
        bool revealed;
        double hiddenOffset;
        double seconds;
        Timing timing;
    };

    QRect frame() const override { return frameValue; }
    void setFrame(const QRect& frame) override
    {
        frameValue = frame;
        ++frameSets;
    }
    void setDrawnBlock(const QRect& block) override { drawnBlock = block; }
    void orderFront() override { visible = true; }
    void orderOut() override
    {
        visible = false;
        key = false;
    }
    void setOpacity(double value) override { opacity = value; }
    bool isKey() const override { return key; }
    void makeKey() override { key = keyWorks; }
    void acceptActivation(const QString& token) override { activationTokens.push_back(token); }

    void slide(bool revealed, double hiddenOffset, double seconds, Timing timing,
               std::function<void()> completion) override
    {
        slides.push_back({revealed, hiddenOffset, seconds, timing});
        auto replaced = std::move(m_running);
        m_running = {};
        if (replaced)
            replaced();
        if (seconds <= 0) {
            offset = revealed ? 0 : hiddenOffset;
            if (completion)
                completion();
            return;
        }
        m_target = revealed ? 0 : hiddenOffset;
        m_running = completion ? std::move(completion) : [] {};
    }
    bool isSliding() const override { return static_cast<bool>(m_running); }
    // The running slide reaches its end.
    void finishSlide()
    {
        auto done = std::move(m_running);
        m_running = {};
        offset = m_target;
        if (done)
            done();
    }
    // The running slide's end never comes (its completion is lost).
    void loseSlide() { m_running = {}; }

    void focusFirstTextField() override { focus.push_back("field"); }
    QueryFieldEditor* queryFieldEditor() override { return nullptr; }
    void clearFocus() override { focus.push_back("none"); }
    void layoutAndDraw() override { ++draws; }
    void applyTheme(AppTheme value) override { theme = value; }
    std::optional<TextSelection> focusedTextSelection() const override { return textSelection; }
    void selectInFocusedText(TextSelection selection) override { selected.push_back(selection); }

    QRect frameValue;
    QRect drawnBlock;
    int frameSets = 0;
    // The focused field's selection, as the test sets it; what the
    // controller selected, in order.
    std::optional<TextSelection> textSelection;
    std::vector<TextSelection> selected;
    bool visible = false;
    bool key = false;
    // Whether asking for the keyboard gets it.
    bool keyWorks = true;
    double opacity = 1;
    double offset = 0;
    int draws = 0;
    AppTheme theme = AppTheme::system;
    std::vector<Slide> slides;
    // The activation tokens handed over, in order.
    std::vector<QString> activationTokens;
    std::vector<std::string> focus;

private:
    std::function<void()> m_running;
    double m_target = 0;
};

} // namespace pelk::test
