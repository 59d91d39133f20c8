#pragma once

#include "app/Platform/LanguageModelProvider.h"

#include "core/Model/StashCard.h"
#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pelk {

class Strings;

// One read of a note by the on-device model. A worker walks the model's
// snapshots and reports the field count on the main thread, waiting for
// each report; a watchdog on the main thread gives up when the model is
// silent too long. The first of the two to finish decides, and the other
// is stopped. The provider, clock and queue must outlive the read.
class ModelCaptureRead {
public:
    // The number of fields seen so far: after the first snapshot, then
    // whenever it changes. Main thread.
    using Progress = std::function<void(std::size_t fieldCount)>;
    // The card, or why there is none (a ModelCaptureError, or the model's
    // own error). Main thread, at most once.
    using Done = std::function<void(Result<StashCard>)>;

    // Starts reading; the first look of the watchdog is made at once.
    // `strings` writes the fallback card's field names and outlives the read.
    static std::unique_ptr<ModelCaptureRead> start(LanguageModelProvider& provider, const Clock& clock,
                                                   MainQueue& queue, const Strings& strings, std::string note,
                                                   Progress progress, Done done);
    // Stops the read and waits for its worker.
    ~ModelCaptureRead();

    ModelCaptureRead(const ModelCaptureRead&) = delete;
    ModelCaptureRead& operator=(const ModelCaptureRead&) = delete;

    // Ends the read: the model is cancelled, a waiting report is released,
    // and neither callback is called afterwards. Main thread.
    void stop();

private:
    struct State;

    explicit ModelCaptureRead(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_worker;
};

} // namespace pelk
