/*
 * Posts one task that prints a line and quits the main loop, then returns 0.
 */
#include "platform/dispatch/RunLoop.h"

#include <cstdio>

int main()
{
    auto& loop = dispatch::RunLoop::main();
    loop.post([&loop] {
        std::puts("Cratemill: the application shell is not built yet.");
        std::fflush(stdout);
        loop.quit();
    });
    loop.run();
    return 0;
}
