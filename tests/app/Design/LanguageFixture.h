#pragma once

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

namespace pelk::test {

// A test that reads texts in a language of its choosing (English unless it
// sets another) and gives the language in force back when it ends.
class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override { strings.setLanguage(AppLanguage::english); }
    void TearDown() override { strings.setLanguage(m_before); }

    // The texts the test hands to what it builds.
    Strings& strings = legacyStrings();

private:
    AppLanguage m_before = strings.language();
};

} // namespace pelk::test
