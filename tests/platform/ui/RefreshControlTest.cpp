/*
 * Drives the refresh control with a command whose work is a subject's signal, so the test decides
 * when each execution finishes. Starting to refresh from code only sets the refreshing state. A
 * pull also fires ValueChanged and executes the bound command with the input given to setCommand.
 * While that execution runs, the control is disabled and further pulls start nothing. Completing
 * the subject enables it again.
 */
#include "platform/rx/Command.h"
#include "platform/rx/Subject.h"
#include "platform/ui/RefreshControl.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ui;

namespace {

class RefreshControlTest : public VirtualClockFixture { };

}

TEST_F(RefreshControlTest, APullRunsTheBoundCommandWhileBeginningOnlyShowsTheState)
{
    auto control = RefreshControl::create();
    EXPECT_EQ(control->frame(), gfx::Rect(0, 0, 20, 20));
    int changes = 0;
    control->addTarget([&](Control&) { ++changes; }, ControlEventValueChanged);

    std::vector<int> inputs;
    std::shared_ptr<rx::Subject<int>> work;
    auto command = rx::Command<int, int>::create([&](const int& input) {
        inputs.push_back(input);
        work = rx::Subject<int>::create();
        return work->signal();
    });
    control->setCommand(command, 7);
    // The bound command comes back as a shared_ptr to void, so the check compares it after the
    // same cast.
    EXPECT_EQ(control->refreshCommand(), std::static_pointer_cast<void>(command));

    // Beginning from code shows the state only.
    control->beginRefreshing();
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(inputs.empty());
    control->endRefreshing();
    EXPECT_FALSE(control->isRefreshing());

    // A pull: refreshing, ValueChanged, the Command with its input; disabled while it runs.
    control->pullToRefresh();
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(inputs, (std::vector<int> { 7 }));
    EXPECT_FALSE(control->isEnabled());
    control->endRefreshing();
    // Refreshing has ended, but the command's signal has not completed, so this pull must not
    // execute it.
    control->pullToRefresh();
    EXPECT_EQ(inputs.size(), 1u) << "no second execution while the first runs";
    work->sendCompleted();
    EXPECT_TRUE(control->isEnabled());

    // A pull while refreshing starts nothing; unbound, a pull runs nothing.
    control->pullToRefresh();
    EXPECT_EQ(inputs.size(), 2u);
    control->pullToRefresh();
    EXPECT_EQ(inputs.size(), 2u);
    // Completing the second execution and unbinding with a null command leave pulls that only show
    // the refreshing state.
    work->sendCompleted();
    control->endRefreshing();
    control->setCommand<int, int>(nullptr);
    control->pullToRefresh();
    EXPECT_EQ(inputs.size(), 2u);
    EXPECT_TRUE(control->isRefreshing());
}
