/*
 * Joins the editor to the session in which the on-device model structures the captured text. The
 * text goes in from the panel's state, and the session answers through three hooks: a message to
 * flash, whether a read is running, and the finished card, which opens in the editor.
 */
#include "app/HUD/Roles/EditController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Services/ModelCaptureSession.h"

namespace pelk {

void EditController::installModelCapture()
{
    // The hooks hold a bare `this`, which suffices because the controller owns the session through
    // m_modelCapture.
    ModelCaptureSession::Hooks hooks{
        .flash = [this](const QString& text, bool sticky) { m_panel.flash(text, sticky, flashSeconds); },
        .readingChanged = [this](bool reading) { m_state.setModelReading(reading); },
        .answered =
            [this](StashCard card, const std::string& note) {
                // Leaving the capture screen during a read drops its answer.
                if (m_state.screen() != HUDScreen::capture)
                    return false;
                editDraft(card, false, note);
                return true;
            },
    };
    m_modelCapture = std::make_unique<ModelCaptureSession>(m_desktop.languageModel, m_desktop.clock, m_desktop.queue,
                                                           m_desktop.strings, std::move(hooks));
}

void EditController::structureCaptureWithModel()
{
    m_modelCapture->structure(m_state.capture().toStdString(), m_state.scratchEdit().has_value());
}

void EditController::stopModelRead()
{
    // The pointer is tested here only; the other calls in this file dereference it outright and so
    // count on installModelCapture having run in the constructor.
    if (m_modelCapture && m_modelCapture->isReading())
        m_modelCapture->stop();
}

bool EditController::isModelReading() const { return m_modelCapture->isReading(); }

std::uint64_t EditController::modelReadGeneration() const { return m_modelCapture->generation(); }

QString EditController::modelUnavailableReason() const { return m_modelCapture->unavailableReason(); }

bool EditController::languageModelAvailable() const
{
    return m_desktop.languageModel.availability() == LanguageModelProvider::Availability::available;
}

} // namespace pelk
