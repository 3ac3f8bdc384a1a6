// Leak checking of this suite. fontconfig keeps a few hundred bytes of its own state that it
// never frees (FcFini does not either), and Mesa's driver loses some of its state when it is
// unloaded with the last GL context; a real X window's start leaves libdbus's connection state
// (SDL opens the session bus). All are suppressed by library (the driver is kept loaded so its
// allocations can be told apart), so a leak in our code still fails the run.
#include "platform/sanitizer_options.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" {
const char* __lsan_default_suppressions();
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libdbus-1.so\n";
}
}

void KeepGlDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/")) {
          // A second reference that is never dropped, and NODELETE for good measure.
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}
