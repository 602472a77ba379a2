// Ends as its argument says, with an end armed: "exit" (a library's exit()),
// "nested" (exit() again while the end runs) or "disarmed" (the end let go,
// then a normal return). Writes what ran, in order, to standard output.
#include "OrderlyExit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Stands for a library's global, which must outlive the end.
struct Global
{
    bool alive = true;
    ~Global()
    {
        alive = false;
        say("global destroyed");
    }
} global;

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    OrderlyExit::arm([mode] {
        say(global.alive ? "end, global alive" : "end, global gone");
        if (std::strcmp(mode, "nested") == 0)
            std::exit(4);
    });
    if (std::strcmp(mode, "disarmed") == 0) {
        OrderlyExit::disarm();
        return 0;
    }
    std::exit(3);
}
