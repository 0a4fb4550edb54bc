// The busy pointer's scope guard: the hourglass for the outermost piece of work only, and the
// default pointer again however that work ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/host/scripted_host.h"

namespace oravel {
namespace {

TEST(BusyPointer, NestedWorkShowsTheHourglassOnceAndResetsAtTheOutermostEnd) {
    ScriptedHost host;
    {
        BusyPointer outer(host);
        {
            BusyPointer inner(host);
            EXPECT_EQ(host.CurrentPointer(), Pointer::Hourglass);
        }
        // The outer work is still running.
        EXPECT_EQ(host.CurrentPointer(), Pointer::Hourglass);
    }
    EXPECT_EQ(host.Pointers(), (QList<Pointer>{Pointer::Hourglass, Pointer::Default}));
}

TEST(BusyPointer, AnErrorThatLeavesTheWorkResetsThePointer) {
    ScriptedHost host;
    try {
        BusyPointer busy(host);
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(host.CurrentPointer(), Pointer::Default);
    BusyPointer again(host);
    EXPECT_EQ(host.CurrentPointer(), Pointer::Hourglass);
}

}  // namespace
}  // namespace oravel
