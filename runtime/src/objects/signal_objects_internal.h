// The registration functions of the signal set's files, called by register_signal_objects.
#pragma once

namespace loom::rt::signal {

void register_operator_classes();  // +~ -~ *~ ... mtof~ dbtoa~ ...
void register_clip_class();
void register_line_class();
void register_curve_class();

}  // namespace loom::rt::signal
