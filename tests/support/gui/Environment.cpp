/*
 * Registers a googletest environment that replaces the modal hook with a failing one during the
 * run and keeps the displaced hook for tests that want real boxes.
 */
#include "tests/support/gui/Environment.h"

#include "platform/vcl/gui/Forms.h"

#include <gtest/gtest.h>

namespace {

TModalHook gQtHook;

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The application must exist first, so that the hook SetModalHook hands back is the one it
        // installed.
        app_ = new TApplication();
        gQtHook = SetModalHook([](TModalRequest& r) {
            ADD_FAILURE() << "A modal box nobody answers: " << r.Caption.Str() << ": "
                          << r.Text.Str();
            return r.Kind == mkMessageBox ? MessageBoxDefault(r.Flags) : IDCANCEL;
        });
    }
    void TearDown() override {
        SetModalHook(std::move(gQtHook));
        delete app_;
    }

private:
    TApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

namespace vcltest {

const TModalHook& QtModalHook() {
    return gQtHook;
}

} // namespace vcltest
