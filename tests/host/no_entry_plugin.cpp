// A shared library that is not a plug-in: it has no acrxEntryPoint.
extern "C" __attribute__((visibility("default"))) int notAnEntryPoint() {
    return 42;
}
