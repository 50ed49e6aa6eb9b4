// Leaks that LeakSanitizer finds inside the ODBC driver manager and the drivers themselves (not
// in our code) when they are loaded into a test process. Only those libraries are named.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "";
}
