#include "OrderlyExit.h"

#include <cstdio>
#include <unistd.h>

namespace {

// A further exit() while the end runs would destroy the globals beneath it:
// it ends the process at once instead.
struct NestedExit
{
    bool armed = false;
    ~NestedExit()
    {
        if (!armed)
            return;
        std::fflush(nullptr);
        ::_exit(OrderlyExit::NestedExitStatus);
    }
};

struct ArmedEnd
{
    std::function<void()> end;
    ~ArmedEnd()
    {
        if (!end)
            return;
        const std::function<void()> run = std::move(end);
        end = nullptr;
        // Made now, it is the first thread_local a further exit() destroys.
        thread_local NestedExit nested;
        nested.armed = true;
        run();
        nested.armed = false;
    }
};

thread_local ArmedEnd armedEnd;

} // namespace

void OrderlyExit::arm(std::function<void()> end)
{
    armedEnd.end = std::move(end);
}

void OrderlyExit::disarm()
{
    armedEnd.end = nullptr;
}
