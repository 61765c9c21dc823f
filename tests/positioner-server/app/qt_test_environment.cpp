#include "tests/positioner-server/app/qt_test_environment.h"

#include <gtest/gtest.h>

QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "tovadrex_app_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other statics at exit is not worth the risk.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

namespace {
class CQtEnvironment : public testing::Environment {
public:
    void SetUp() override { TestApplication(); }
};
[[maybe_unused]] testing::Environment* const kQtEnvironment = testing::AddGlobalTestEnvironment(new CQtEnvironment);
} // namespace
