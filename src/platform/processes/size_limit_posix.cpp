/*
 * Ignores SIGXFSZ, so an oversized write returns EFBIG; the setting is process-wide and survives
 * an exec.
 */
#include "platform/processes/size_limit.h"

#include <csignal>

namespace brennik {

void failWritesPastTheSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace brennik
