// The registration functions of the signal set's files, called by register_signal_objects.
#pragma once

namespace loom::rt::signal {

// Links the files that define signal classes to the one function that registers them all. A file
// such as sfplay.cpp keeps its record and methods in an unnamed namespace, so its registration
// function is its way in from outside. A new class needs a declaration here, a definition in its
// own file and a call in register_signal_objects; without the call it still links, but its box
// can't be created.
void register_operator_classes();  // +~ -~ *~ ... mtof~ dbtoa~ ...
void register_clip_class();
void register_line_class();
void register_curve_class();
void register_gain_class();
void register_live_gain_class();
void register_meter_class();
void register_peakamp_class();
void register_display_classes();
void register_noise_class();
void register_snapshot_class();
void register_number_class();
void register_send_class();
void register_receive_class();
void register_gate_class();
void register_selector_class();
void register_tapin_class();
void register_tapout_class();
void register_biquad_class();
void register_click_class();
void register_saw_class();
void register_rect_class();
void register_tri_class();
void register_adsr_class();
void register_onepole_class();
void register_lores_class();
void register_reson_class();
void register_svf_class();
void register_slide_class();
void register_rampsmooth_class();
void register_comb_class();
void register_allpass_class();
void register_delay_class();
void register_avg_class();
void register_average_class();
void register_edge_class();
void register_change_class();
void register_sah_class();
void register_thresh_class();
void register_count_class();
void register_pink_class();
void register_train_class();
void register_index_class();
void register_peek_class();
void register_poke_class();
void register_play_class();
void register_groove_class();
void register_record_class();
void register_wave_class();
void register_info_class();
void register_filtergraph_class();
void register_sfplay_class();
// Meant to run once: a second call would build another class and replace the pointer that
// sfrecord_new allocates from.
void register_sfrecord_class();
void register_playlist_class();

}  // namespace loom::rt::signal
