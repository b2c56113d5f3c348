// A library for the loading tests: one entry point that answers a number.
extern "C" int TestModuleAnswer() {
    return 42;
}
