#pragma once

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

namespace pelk::test {

// A test that reads texts in a language of its choosing: English unless it
// sets another on `strings`, the texts it hands to what it builds.
class LanguageFixture : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

} // namespace pelk::test
