// Built into every executable of a sanitized build. These options come first;
// ASAN_OPTIONS, parsed after them, can still change each one.
//
// intercept_tls_get_addr=0: the AddressSanitizer runtime of GCC 12 and of
// clang before LLVM 17 takes a dynamic TLS block that starts 16 bytes into a
// page for one of glibc 2.19 to 2.24, which kept a header there, and reads the
// allocator's bytes before the block as its address and size. Whenever a block
// lands there by chance, the leak check at exit scans that made-up range and
// dies ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
// error") after every test has passed. Without the interceptor the leak check
// still finds what dynamic TLS points to, through glibc's thread vector. Can
// go once both compilers bring a runtime with LLVM 17's fix.
#include <sanitizer/asan_interface.h>

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
