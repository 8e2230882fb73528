// The registration functions of the signal set's files, called by register_signal_objects.
#pragma once

namespace loom::rt::signal {

void register_operator_classes();  // +~ -~ *~ ... mtof~ dbtoa~ ...
void register_clip_class();
void register_line_class();
void register_curve_class();
void register_gain_class();
void register_live_gain_class();
void register_meter_class();
void register_display_classes();
void register_noise_class();
void register_snapshot_class();
void register_number_class();
void register_send_class();
void register_receive_class();
void register_gate_class();
void register_selector_class();

}  // namespace loom::rt::signal
