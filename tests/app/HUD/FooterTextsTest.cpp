/*
 * Checks two short texts for the footer: the message for a failed drop, chosen by the number of
 * files, and the label of a scratch item, taken from its value. The label is the first line that
 * isn't empty, cut to 18 visible characters, with a fixed text when no such line exists.
 */
#include "app/HUD/State/FooterTexts.h"

#include "app/Design/Strings.h"

#include "core/Model/StashField.h"

#include <gtest/gtest.h>

namespace pelk::footerTextsTest {
namespace {

class FooterTextsTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

TEST_F(FooterTextsTest, ADropThatFailedIsNamedByItsFiles)
{
    EXPECT_EQ(FooterTexts::dropFailure(strings, 0), strings.say("couldNotSaveDrop"));
    EXPECT_EQ(FooterTexts::dropFailure(strings, 1), strings.say("couldNotSaveFiles.one"));
    EXPECT_EQ(FooterTexts::dropFailure(strings, 2), strings.say("couldNotSaveFiles.other"));
    // If both forms read the same, the checks above couldn't tell a wrong choice from a right one.
    EXPECT_NE(strings.say("couldNotSaveFiles.one"), strings.say("couldNotSaveFiles.other"));
}

TEST_F(FooterTextsTest, AScratchItemIsNamedByItsFirstLine)
{
    struct Case {
        const char* name;
        std::string value;
        QString label;
    };
    const QString text = strings.say("scratchText");
    // 18 characters pass uncut, while 30 become the first 18 and an ellipsis. Besides CR and LF,
    // the vertical tab, form feed, U+0085, U+2028 and U+2029 also end a line.
    const std::vector<Case> cases{
        {"one line", "Gate code", "Gate code"},
        {"leading spaces stay", "\n\n  Gate code 4412\nlocker 7\n", "  Gate code 4412"},
        {"CR LF and paragraph breaks", "\r\n\u2029\u0085\vGate\r\nCode", "Gate"},
        {"18 characters", "abcdefghijklmnopqr", "abcdefghijklmnopqr"},
        {"30 characters", "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqr…"},
        // Characters are what the user sees: "é" written with a combining
        // accent is one.
        {"combining marks",
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
                           "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301")},
        {"empty", "", text},
        {"only line breaks", "\n\r\n\u2028\f", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StashField field;
        field.value = c.value;
        EXPECT_EQ(FooterTexts::scratchLabel(strings, field), c.label);
    }
}

} // namespace
} // namespace pelk::footerTextsTest
