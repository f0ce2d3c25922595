#pragma once

namespace brennik {

// What the last press on a list picked, and so what the password dialog's Done does: a plain
// file is locked, anything else is unlocked.
enum class Pick { None, PlainFile, SafeListEntry };

}  // namespace brennik
