// A module for the tests of fnd::LoadableModule: its entry counts its calls and always hands out
// the same object.

namespace {

struct Sample {
    int entryCalls { 0 };
};

}

extern "C" __attribute__((visibility("default"))) void* sample_engine_entry()
{
    static Sample sample;
    ++sample.entryCalls;
    return &sample;
}
