#pragma once

// A suite of texts runs each case whose words it checks (TEST_P) in Korean and
// in English, and the others (TEST_F) once, in English; on the light look.

#include "core/Localization.h"
#include "platform/ui/Appearance.h"
#include "support/Speaking.h"
#include "support/gui/Looks.h"

#include <QString>

#include <gtest/gtest.h>

namespace meterix::test {

class BothLanguages : public ::testing::TestWithParam<ResolvedLanguage> {
  protected:
    void SetUp() override {
        Localization::shared(); // made first: making it later resolves the language anew
        test::speak(korean() ? ResolvedLanguage::korean : ResolvedLanguage::english);
        test::showLook(Appearance::Scheme::light);
    }
    void TearDown() override {
        test::speak();
        test::showLook(std::nullopt);
    }
    bool korean() const {
        return ::testing::UnitTest::GetInstance()->current_test_info()->value_param() &&
               GetParam() == ResolvedLanguage::korean;
    }
    QString pick(const char* ko, const char* en) const { return QString::fromUtf8(korean() ? ko : en); }
};

} // namespace meterix::test

// Runs a suite's TEST_P cases in both languages.
#define METERIX_IN_BOTH_LANGUAGES(suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(BothLanguages, suite,                                                           \
                             ::testing::Values(ResolvedLanguage::korean, ResolvedLanguage::english),         \
                             [](const auto& info) {                                                          \
                                 return info.param == ResolvedLanguage::korean ? "Korean" : "English";       \
                             })
