#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QDialog;

namespace pelk {

class Strings;

// The modal password question of the backup, export, import and snapshot
// flows (and the sync set-up), optionally typed twice. An empty entry asks
// again, two different entries say so and ask again; otherwise the text
// comes back exactly as typed. Main thread only.
class BackupPasswordPrompt {
public:
    static constexpr int fieldWidth = 260;
    static constexpr int fieldHeight = 24;

    // None when the user cancels. `activate` brings the application to the
    // front first. The buttons and fields speak the language of `strings`.
    static std::optional<std::string> ask(const Strings& strings, const QString& title, const QString& message,
                                          bool confirming, const std::function<void()>& activate = {});
};

} // namespace pelk
