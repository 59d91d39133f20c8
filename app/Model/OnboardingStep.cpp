/*
 * Turns the walkthrough's enum values into the names that are stored, and back, by using each
 * value as an index into a table. A table and its enum must list their cases in the same order.
 */
#include "app/Model/OnboardingStep.h"

#include <array>

namespace pelk {

namespace {

// Case names in declaration order.
constexpr std::array<const char*, 10> stepNames{"showPanel",  "welcome", "drawer", "cards",  "searchAndCopy",
                                                "createCard", "tips",    "backup", "finish", "done"};
constexpr std::array<const char*, 3> promptNames{"notYet", "pending", "done"};

template <class Enum, std::size_t count> QString nameOf(Enum value, const std::array<const char*, count>& names)
{
    // `at` throws `std::out_of_range` for a value past the table's end, such as a new last case
    // without a name.
    return QLatin1String(names.at(static_cast<std::size_t>(value)));
}

template <class Enum, std::size_t count>
std::optional<Enum> named(QStringView text, const std::array<const char*, count>& names)
{
    // The index found is the enum's value: "pending" sits at 1 in `promptNames`, so it becomes
    // `SensitivePromptState::pending`.
    for (std::size_t i = 0; i < count; ++i) {
        if (text == QLatin1String(names[i]))
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

} // namespace

QString rawValue(OnboardingStep step) { return nameOf(step, stepNames); }

std::optional<OnboardingStep> onboardingStepFromRaw(QStringView text) { return named<OnboardingStep>(text, stepNames); }

QString rawValue(SensitivePromptState state) { return nameOf(state, promptNames); }

std::optional<SensitivePromptState> sensitivePromptStateFromRaw(QStringView text)
{
    return named<SensitivePromptState>(text, promptNames);
}

} // namespace pelk
