// A module for the tests of fnd::LoadableModule that needs a function no library offers, as a
// module does whose library is missing or too old.

extern "C" void cratemill_function_no_library_has();

extern "C" __attribute__((visibility("default"))) void* broken_engine_entry()
{
    cratemill_function_no_library_has();
    return nullptr;
}
