#pragma once

#include <functional>

// A library may end the process with exit() while the program runs: Qt does
// when its display goes away (the X server ends, a remote session drops).
// exit() then destroys the libraries' globals in an order of its own, and the
// plug-ins that still use them (the store's connection to Qt SQL's) crash.
// While armed, such an exit first runs the program's own end on the thread
// that called exit(), where the program's objects still stand: std::exit
// destroys that thread's thread_local objects before any static one.
class OrderlyExit
{
public:
    // Arms the end on the calling thread (the window's), replacing one armed before.
    static void arm(std::function<void()> end);
    // The program ends by itself from here on.
    static void disarm();

    // The status a further exit() gets when one comes while the end runs
    // (an event loop inside it meets the lost display again).
    static constexpr int NestedExitStatus = 1;
};
