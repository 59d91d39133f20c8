#include "app/Design/Strings.h"
#include "app/Model/CaptureParser.h"
#include "tests/doubles/ManualClock.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>

#include <cstdlib>
#include <string_view>

using namespace pelk;

namespace {

bool holdsBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The note's name comes from the application's texts.
    fuzz::startApplication<QCoreApplication>(argc, argv);
    return 0;
}

// Capture text as the panel commits it: one card, its title from a line
// and every line of a name, a separator and a value a field of its own; the
// drop onto a card reads the same text without a title.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::asText(data, size);
    static const test::ManualClock clock;
    static const Strings strings{AppLanguage::english};
    const StashCard card = CaptureParser::card(strings, text, clock);
    if (card.title.empty() || holdsBreak(card.title))
        std::abort();
    for (const StashField& field : card.fields) {
        if (field.type == FieldType::multilineText)
            continue;
        if (field.name.empty() || field.value.empty() || holdsBreak(field.name) || holdsBreak(field.value))
            std::abort();
        if (CaptureParser::type(field.name, field.value) != field.type)
            std::abort();
    }
    (void)CaptureParser::parse(strings, text, false);
    return 0;
}
