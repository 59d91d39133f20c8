#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace pelk {

// What the first-run walkthrough stores: its step and where its prompt to
// mark a field sensitive stands. Each is stored as its case name, exactly.

// The steps of the walkthrough, in order.
enum class OnboardingStep { showPanel, welcome, drawer, cards, searchAndCopy, createCard, tips, backup, finish, done };

enum class SensitivePromptState { notYet, pending, done };

QString rawValue(OnboardingStep step);
// The step named exactly `text` (letter case counts), or none.
std::optional<OnboardingStep> onboardingStepFromRaw(QStringView text);

QString rawValue(SensitivePromptState state);
std::optional<SensitivePromptState> sensitivePromptStateFromRaw(QStringView text);

} // namespace pelk
