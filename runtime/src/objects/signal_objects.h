// Max's standard signal objects, built into the runtime.
#pragma once

namespace loom::rt {

// Registers every class of the signal set, once, at boot.
void register_signal_objects();

}  // namespace loom::rt
