#pragma once

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

namespace pelk::test {

// A test that reads texts in a language of its choosing (English unless it
// sets another) and gives the language in force back when it ends.
class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override { legacyStrings().setLanguage(AppLanguage::english); }
    void TearDown() override { legacyStrings().setLanguage(m_before); }

private:
    AppLanguage m_before = legacyStrings().language();
};

} // namespace pelk::test
