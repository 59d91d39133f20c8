#pragma once

#include "app/Platform/LanguageModelProvider.h"
#include "app/Services/ModelCaptureRead.h"

#include "core/Model/StashCard.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pelk {

class Strings;

// The capture screen's use of the on-device model: at most one read at a
// time, its progress and outcome in the footer, and a generation that moves
// on whenever a read is stopped or superseded, so nothing a stale read
// reports is ever shown. Main thread.
class ModelCaptureSession {
public:
    struct Hooks {
        // Shows a footer message: sticky, or for the usual 1.4 s.
        std::function<void(const QString& text, bool sticky)> flash;
        // The reading state the capture screen shows (read-only text, no save).
        std::function<void(bool reading)> readingChanged;
        // A read's card, made from the trimmed note: opens it as a draft when
        // the capture screen is still showing and says whether it did.
        std::function<bool(StashCard card, const std::string& note)> answered;
    };

    // `strings` write the footer's messages and outlive the session.
    ModelCaptureSession(LanguageModelProvider& provider, const Clock& clock, MainQueue& queue, const Strings& strings,
                        Hooks hooks);
    ~ModelCaptureSession();

    ModelCaptureSession(const ModelCaptureSession&) = delete;
    ModelCaptureSession& operator=(const ModelCaptureSession&) = delete;

    // Asks the model to structure the capture text. Does nothing while a
    // scratch text is being edited, for a blank capture, or while a read
    // runs; an unavailable model only says why.
    void structure(std::string_view capture, bool editingScratch);
    // Ends a running read, if any: the generation moves on and the reading
    // state clears. Says nothing.
    void stop();

    bool isReading() const { return m_read != nullptr; }
    std::uint64_t generation() const { return m_generation; }
    // Why the model cannot be used now; empty when it can.
    QString unavailableReason() const;

private:
    void answered(std::uint64_t generation, Result<StashCard> outcome, std::string note);

    LanguageModelProvider& m_provider;
    const Strings& m_strings;
    const Clock& m_clock;
    MainQueue& m_queue;
    Hooks m_hooks;
    std::unique_ptr<ModelCaptureRead> m_read;
    std::uint64_t m_generation = 0;
};

} // namespace pelk
