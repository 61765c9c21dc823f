#include "tests/support-qt/qt_test_environment.h"

#include <gtest/gtest.h>

#include <cerrno>

QApplication& TestApplication()
{
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    // Never destroyed: tearing Qt down among the other statics at exit is not worth the risk.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

namespace {
// Made before the first test, so that tests which never ask for it have it too.
class CQtEnvironment : public testing::Environment {
public:
    void SetUp() override { TestApplication(); }
};
[[maybe_unused]] testing::Environment* const kQtEnvironment = testing::AddGlobalTestEnvironment(new CQtEnvironment);
} // namespace
