#pragma once

#include "app/HUD/State/HUDScreen.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace pelk::test {

// The log the recording doubles of the panel's roles share: every operation
// run on them, in order, as text: "moveSection(-1)", "dismiss(true,false)",
// "flash(Held,sticky)". A double made of several roles inherits this once
// (it is a virtual base of each), so their calls land in one log.
class CallRecord {
public:
    std::vector<std::string> calls;

    static std::string name(HUDScreen screen)
    {
        static const char* const names[] = {"idle", "locked", "search",  "allCards", "card",
                                            "drop", "edit",   "capture", "trash",    "templates"};
        return names[static_cast<int>(screen)];
    }

protected:
    ~CallRecord() = default;

    static std::string text(const std::string& value) { return value; }
    static std::string text(const char* value) { return value; }
    static std::string text(const QString& value) { return value.toStdString(); }
    static std::string text(bool value) { return value ? "true" : "false"; }
    static std::string text(int value) { return std::to_string(value); }
    static std::string text(std::size_t value) { return std::to_string(value); }
    static std::string text(double value) { return QString::number(value).toStdString(); }

    template <class... Args> void record(const char* operation, const Args&... args)
    {
        std::string line = operation;
        if constexpr (sizeof...(Args) > 0) {
            line += '(';
            bool first = true;
            ((line += (first ? "" : ","), line += text(args), first = false), ...);
            line += ')';
        }
        calls.push_back(std::move(line));
    }
};

} // namespace pelk::test
