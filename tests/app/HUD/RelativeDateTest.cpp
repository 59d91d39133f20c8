/*
 * Checks which locale each language setting leads to, how a time difference is worded, and that
 * formatters are shared. Phrases are measured from a fixed `now` passed in by the test, so the
 * results do not depend on the machine's clock.
 */
#include "app/HUD/State/RelativeDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace pelk::relativeDateTest {
namespace {

// A summer noon, far from any change of the clocks.
constexpr Date now{1'752'148'800}; // 2025-07-10 12:00 UTC

// German stands in as the system locale: only `system` may pick it up.
TEST(RelativeDateTest, LanguagesChooseTheirLocaleWhateverTheSystemSays)
{
    const QLocale german(QStringLiteral("de_DE"));
    EXPECT_EQ(RelativeDate::localeTag(AppLanguage::english, german), "en");
    EXPECT_EQ(RelativeDate::localeTag(AppLanguage::traditionalChinese, german), "zh-Hant-TW");
    EXPECT_EQ(RelativeDate::localeTag(AppLanguage::japanese, german), "ja-JP");
    EXPECT_EQ(RelativeDate::localeTag(AppLanguage::system, german), "de-DE");
}

TEST(RelativeDateTest, PhrasesNameTheLargestUnitThatDiffers)
{
    struct Case {
        const char* locale;
        double secondsAgo;
        const char* phrase;
    };
    // Smaller units are dropped, not rounded in: 2 hours and 59 seconds reads "2 hours ago", and
    // 400 days reads "1 year ago". A negative value lies in the future.
    const std::vector<Case> cases = {
        {"en", 3 * 86400, "3 days ago"},      {"en", 86400, "1 day ago"},     {"en", 14 * 86400, "2 weeks ago"},
        {"en", 2 * 3600 + 59, "2 hours ago"}, {"en", 45, "45 seconds ago"},   {"en", 400 * 86400, "1 year ago"},
        {"en", -2 * 3600, "in 2 hours"},      {"ja-JP", 3 * 86400, "3 日前"}, {"zh-Hant-TW", 3 * 86400, "3 天前"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.secondsAgo));
        const RelativeDate dates(c.locale);
        EXPECT_EQ(dates.phrase(now.addingSeconds(-c.secondsAgo), now), QString::fromUtf8(c.phrase));
    }
}

TEST(RelativeDateTest, OneFormatterServesEveryRowOfALanguage)
{
    RelativeDates dates;
    const RelativeDate& japanese = dates.forLanguage(AppLanguage::japanese);
    // Comparing addresses shows that the second call returns the same object and builds no new
    // one.
    EXPECT_EQ(&dates.forLanguage(AppLanguage::japanese), &japanese);
    EXPECT_NE(&dates.forLanguage(AppLanguage::english), &japanese);
}

} // namespace
} // namespace pelk::relativeDateTest
