/*
 * Connects the capture and edit screens to a language model reading the captured text.
 * installModelCapture() picks the provider and builds the session; its hooks pass progress and
 * answers back to the controller's state. It has to run before the queries below that use the
 * session directly.
 */
#include "app/HUD/HUDController.h"

#include "app/HUD/HUDState.h"
#include "app/Platform/Linux/UnavailableLanguageModel.h"
#include "app/Services/ModelCaptureSession.h"

namespace pelk {

void HUDController::installModelCapture()
{
    LanguageModelProvider* provider = m_env.languageModel;
    if (!provider) {
        m_ownLanguageModel = std::make_unique<UnavailableLanguageModel>();
        provider = m_ownLanguageModel.get();
    }
    ModelCaptureSession::Hooks hooks{
        .flash = [this](const QString& text, bool sticky) { flash(text, sticky, flashSeconds); },
        .readingChanged = [this](bool reading) { m_state->setModelReading(reading); },
        .answered =
            [this](StashCard card, const std::string& note) {
                // Leaving the capture screen during a read drops its answer.
                if (m_state->screen() != HUDScreen::capture)
                    return false;
                // Returning true tells the session that the answer was taken.
                editDraft(card, false, note);
                return true;
            },
    };
    m_modelCapture = std::make_unique<ModelCaptureSession>(*provider, m_env.clock, m_env.queue, std::move(hooks));
}

void HUDController::structureCaptureWithModel()
{
    m_modelCapture->structure(m_state->capture().toStdString(), m_state->scratchEdit().has_value());
}

// Does nothing before the session exists or while no read runs.
void HUDController::stopModelRead()
{
    if (m_modelCapture && m_modelCapture->isReading())
        m_modelCapture->stop();
}

bool HUDController::isModelReading() const { return m_modelCapture->isReading(); }

std::uint64_t HUDController::modelReadGeneration() const { return m_modelCapture->generation(); }

QString HUDController::modelUnavailableReason() const { return m_modelCapture->unavailableReason(); }

// Chooses the provider as installModelCapture() does, and answers false when there is none.
bool HUDController::languageModelAvailable() const
{
    const LanguageModelProvider* provider = m_env.languageModel ? m_env.languageModel : m_ownLanguageModel.get();
    return provider && provider->availability() == LanguageModelProvider::Availability::available;
}

} // namespace pelk
