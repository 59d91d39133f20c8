/*
 * Drives the capture screen's model reads, one at a time, and turns their progress and outcome
 * into hook calls. Starting a read raises the generation and gives both callbacks that number;
 * stopping raises it again, so a callback with an older number returns at once. An outcome first
 * clears the running read and only then shows a failure or hands over the card.
 */
#include "app/Services/ModelCaptureSession.h"

#include "app/Design/Strings.h"
#include "app/Services/ModelCapture.h"

#include "core/Platform/Unicode.h"

namespace pelk {

ModelCaptureSession::ModelCaptureSession(LanguageModelProvider& provider, const Clock& clock, MainQueue& queue,
                                         const Strings& strings, Hooks hooks)
    : m_provider(provider), m_strings(strings), m_clock(clock), m_queue(queue), m_hooks(std::move(hooks))
{
}

// Destroying `m_read` silences its callbacks and joins the worker, so none of them uses `this`
// afterwards.
ModelCaptureSession::~ModelCaptureSession() = default;

QString ModelCaptureSession::unavailableReason() const
{
    return ModelCapture::unavailableReason(m_strings, m_provider.availability());
}

void ModelCaptureSession::structure(std::string_view capture, bool editingScratch)
{
    if (editingScratch)
        return;
    const std::string note(Unicode::trimmingSpacesAndLineBreaks(capture));
    if (note.empty() || m_read)
        return;
    if (const QString reason = unavailableReason(); !reason.isEmpty()) {
        m_hooks.flash(reason, false);
        return;
    }
    // If this read gets generation 1, a stop makes the current one 2 and its later reports fail
    // the comparison.
    const std::uint64_t generation = ++m_generation;
    m_hooks.readingChanged(true);
    m_hooks.flash(m_strings.say("modelReading"), true);
    m_read = ModelCaptureRead::start(
        m_provider, m_clock, m_queue, m_strings, note,
        [this, generation](std::size_t count) {
            if (generation != m_generation)
                return;
            const QString fields = m_strings.say("fields", Strings::Count{std::int64_t(count)});
            m_hooks.flash(m_strings.say("modelReadingFields", fields), true);
        },
        [this, generation, note](Result<StashCard> outcome) { answered(generation, std::move(outcome), note); });
}

void ModelCaptureSession::answered(std::uint64_t generation, Result<StashCard> outcome, std::string note)
{
    if (generation != m_generation)
        return;
    // Clearing the read first means the hooks below find no read running and may start a new one.
    stop();
    if (!outcome) {
        m_hooks.flash(ModelCapture::reason(m_strings, outcome.error()), false);
        return;
    }
    // The success message is shown only if the hook says it opened the card.
    if (m_hooks.answered(std::move(outcome).value(), note))
        m_hooks.flash(m_strings.say("modelAnswered"), false);
}

void ModelCaptureSession::stop()
{
    // Moves on even when no read is running.
    ++m_generation;
    if (!m_read)
        return;
    // The read is reset before it is destroyed: its destructor waits for the
    // worker, and nothing should see it as running meanwhile.
    std::unique_ptr<ModelCaptureRead> read = std::move(m_read);
    read.reset();
    m_hooks.readingChanged(false);
}

} // namespace pelk
