// Cost per value of a Signal chain against the same chain written as plain std::function calls:
//   source -> map(v * 3) -> filter(even) -> subscriber adding up what arrives.
// The Signal is a cold one made with Signal::create that sends 10,000 values on subscription
// (the subscription's set-up is spread over them); the reference calls a std::function that
// calls the mapping and the predicate through std::functions and hands on to a std::function
// sink. A second line sends the values through a Subject instead (its subscriber list is read
// on every value) for comparison. The pairs run in turn, many short rounds in one run; times are
// the thread's CPU time, so that a loaded machine taking the processor away does not count.
//
//   build-release/bench/rx/cratemill_signal_bench [rounds]

#include "platform/rx/Signal.h"
#include "platform/rx/Subject.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The calling thread's CPU time.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    }
};

constexpr int ValuesPerSubscription = 10000;
constexpr int Subscriptions = 10;

long long g_sum = 0;

double nanosecondsPerValue(double start, long long values)
{
    return (Clock::now() - start) / static_cast<double>(values);
}

// Built out of line, so that the compiler cannot see through the std::functions.
[[gnu::noinline]] std::function<void(const int&)> functionChain(std::function<int(const int&)> f, std::function<bool(const int&)> p,
    std::function<void(const int&)> sink)
{
    std::function<void(const int&)> filter = [p = std::move(p), sink = std::move(sink)](const int& v) {
        if (p(v))
            sink(v);
    };
    return [f = std::move(f), filter = std::move(filter)](const int& v) { filter(f(v)); };
}

double functionChainRound()
{
    auto head = functionChain([](const int& v) { return v * 3; }, [](const int& v) { return v % 2 == 0; },
        [](const int& v) { g_sum += v; });
    auto start = Clock::now();
    for (int s = 0; s < Subscriptions; ++s)
        for (int i = 0; i < ValuesPerSubscription; ++i)
            head(i);
    return nanosecondsPerValue(start, static_cast<long long>(Subscriptions) * ValuesPerSubscription);
}

double signalChainRound()
{
    auto source = rx::Signal<int>::create([](rx::Subscriber<int> s) {
        for (int i = 0; i < ValuesPerSubscription; ++i)
            s.sendNext(i);
        s.sendCompleted();
        return std::shared_ptr<rx::Disposable>();
    });
    auto chain = source.map([](const int& v) { return v * 3; }).filter([](const int& v) { return v % 2 == 0; });
    auto start = Clock::now();
    for (int s = 0; s < Subscriptions; ++s)
        chain.subscribeNext([](const int& v) { g_sum += v; });
    return nanosecondsPerValue(start, static_cast<long long>(Subscriptions) * ValuesPerSubscription);
}

double subjectChainRound()
{
    auto subject = rx::Subject<int>::create();
    auto d = subject->signal().map([](const int& v) { return v * 3; }).filter([](const int& v) { return v % 2 == 0; }).subscribeNext([](const int& v) {
        g_sum += v;
    });
    auto start = Clock::now();
    for (int s = 0; s < Subscriptions; ++s)
        for (int i = 0; i < ValuesPerSubscription; ++i)
            subject->sendNext(i);
    double ns = nanosecondsPerValue(start, static_cast<long long>(Subscriptions) * ValuesPerSubscription);
    d->dispose();
    return ns;
}

struct Range {
    std::vector<double> values;
    void print(const char* name, const char* unit) const
    {
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  %-46s min %7.2f  median %7.2f  max %7.2f %s\n", name, sorted.front(), sorted[sorted.size() / 2], sorted.back(), unit);
    }
};

}

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
    functionChainRound();
    signalChainRound();
    subjectChainRound();

    Range reference, signal, ratio, subject, subjectRatio;
    for (int round = 0; round < rounds; ++round) {
        double f, s, j;
        if (round % 2 == 0) {
            f = functionChainRound();
            s = signalChainRound();
            j = subjectChainRound();
        } else {
            j = subjectChainRound();
            s = signalChainRound();
            f = functionChainRound();
        }
        reference.values.push_back(f);
        signal.values.push_back(s);
        ratio.values.push_back(s / f);
        subject.values.push_back(j);
        subjectRatio.values.push_back(j / f);
    }
    std::printf("Signal map + filter, per value, %d rounds of %d values (checksum %lld)\n", rounds, Subscriptions * ValuesPerSubscription,
        g_sum % 1000);
    reference.print("std::function chain", "ns/value");
    signal.print("Signal::create -> map -> filter", "ns/value");
    ratio.print("Signal vs std::function chain (goal <= 2)", "x");
    subject.print("Subject -> map -> filter", "ns/value");
    subjectRatio.print("Subject vs std::function chain", "x");
    return 0;
}
