// The read-only attribute as the owner-write bit.
#include "fileattr.h"

#include <sys/stat.h>

namespace platform {

bool modeIsReadOnly(unsigned mode) { return (mode & S_IWUSR) == 0; }

} // namespace platform
